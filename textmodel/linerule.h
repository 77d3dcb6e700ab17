// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Where a line ends and where a tab moves the pen: the one rule of the line
// index, the view and the printer. Lines end at LF, CR LF and a lone CR (a CR
// right before an LF ends the line together with it); no other unit ends a
// line, not FF, VT, NEL, U+2028 or U+2029. Tabs stop every TabStopSpaces
// space widths from the line's start. All of it inline for the index's loop.
namespace linerule {

inline constexpr int TabStopSpaces = 8;

constexpr bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// Whether before and after, in this order, make one line end of two units.
constexpr bool isCrLf(char16_t before, char16_t after)
{
    return before == u'\r' && after == u'\n';
}

// Units of the line end that begins with c; next is the unit after it, 0 at
// the document's end.
constexpr int lineEndLength(char16_t c, char16_t next)
{
    return isCrLf(c, next) ? 2 : 1;
}

constexpr bool isTab(char16_t c)
{
    return c == u'\t';
}

// Pen positions from the line's start, in any unit a space width is in.
constexpr qint64 tabWidth(qint64 spaceWidth)
{
    return TabStopSpaces * spaceWidth;
}

// The pen after a tab at x >= 0: the next stop right of it.
constexpr qint64 tabStop(qint64 x, qint64 tabWidth)
{
    return (x / tabWidth + 1) * tabWidth;
}

} // namespace linerule
