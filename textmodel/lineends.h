// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linerule.h"

#include <QStringView>

// Where the next or the last line end (a unit linerule says ends a line) is
// in a run of units: a block at a time, both kinds in one pass, written so
// the compiler vectorises the test.
namespace lineends {

inline constexpr qsizetype Block = 32;

// Whether one of n units is a line end.
inline bool any(const char16_t *units, qsizetype n)
{
    unsigned found = 0;
    for (qsizetype k = 0; k < n; ++k)
        found |= unsigned(units[k] == u'\n') | unsigned(units[k] == u'\r');
    return found != 0;
}

// The first line end at or after from, or -1.
inline qsizetype next(QStringView view, qsizetype from)
{
    const auto *units = reinterpret_cast<const char16_t *>(view.utf16());
    qsizetype i = from;
    while (i + Block <= view.size() && !any(units + i, Block))
        i += Block;
    for (; i < view.size(); ++i) {
        if (linerule::isLineEnd(units[i]))
            return i;
    }
    return -1;
}

// The unit after the last line end in [from, before), or -1 if none is there.
inline qsizetype startAfter(QStringView view, qsizetype from, qsizetype before)
{
    const auto *units = reinterpret_cast<const char16_t *>(view.utf16());
    qsizetype i = before;
    while (i - Block >= from && !any(units + i - Block, Block))
        i -= Block;
    for (; i > from; --i) {
        if (linerule::isLineEnd(units[i - 1]))
            return i;
    }
    return -1;
}

} // namespace lineends
