// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "passwordcharstyle.h"

// Answers two style hints itself and passes the others to QProxyStyle, whose base, none being
// given here, is the application's style.
PasswordCharStyle::PasswordCharStyle(QChar mask) : m_mask(mask)
{
}

int PasswordCharStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                                 QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        return m_mask.unicode();
    case SH_LineEdit_PasswordMaskDelay:
        // No delay: a typed character is masked at once.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}
