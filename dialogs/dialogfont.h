// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>

// The About and Help dialogs' text face. Where Comic Sans MS is not
// installed, fontconfig would substitute a calligraphic script; a plain sans
// face reads better, so it comes next.
inline QFont dialogTextFont(qreal pointSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}
