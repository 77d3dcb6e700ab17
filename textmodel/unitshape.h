// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

// What a code point shows as, on screen and on paper alike. Units that would
// draw nothing or merge with their neighbour (C1 controls, noncharacters,
// marks, format and separator characters, unassigned values, surrogates)
// get a stand-in: the view draws a hex box, the printer U+FFFD. C0 controls
// and DEL show their control picture where the fonts have it. Tabs and line
// ends are the caller's business.
struct UnitShape {
    enum class Kind { Itself, ControlPicture, StandIn };
    Kind kind = Kind::Itself;
    char32_t shown = 0; // what to draw for Itself and ControlPicture

    static UnitShape of(char32_t ucs)
    {
        if (ucs < 0x20)
            return {Kind::ControlPicture, 0x2400 + ucs};
        if (ucs == 0x7F)
            return {Kind::ControlPicture, 0x2421};
        const QChar::Category category = QChar::category(ucs);
        const bool invisible = (ucs >= 0x80 && ucs <= 0x9F) || QChar::isNonCharacter(ucs)
            || category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
            || category == QChar::Other_Format || category == QChar::Other_NotAssigned
            || category == QChar::Other_Surrogate || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
        if (invisible)
            return {Kind::StandIn, 0};
        return {Kind::Itself, ucs};
    }
};
