// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

// The application's style, except that password entries show every character
// as the given mask character, and never the last typed one for a moment.
// QLineEdit takes its mask character only from the style.
class PasswordCharStyle : public QProxyStyle {
public:
    explicit PasswordCharStyle(QChar mask);

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

private:
    QChar m_mask;
};
