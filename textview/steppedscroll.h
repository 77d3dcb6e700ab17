// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// A scroll range of any size on a QScrollBar, whose range is an int: past
// `limit` the bar moves in steps of `factor` units (lines, rows or pixels),
// and its maximum maps to the exact end even when the factor does not
// divide the range, so the end is always reachable.
namespace steppedscroll {

inline qint64 factor(qint64 maximum, qint64 limit)
{
    return maximum > limit ? (maximum + limit - 1) / limit : 1;
}

inline int barMaximum(qint64 maximum, qint64 factor)
{
    return int((maximum + factor - 1) / factor);
}

inline int barValue(qint64 value, qint64 maximum, qint64 factor)
{
    return value == maximum ? barMaximum(maximum, factor) : int(value / factor);
}

// The units a bar's value stands for, clamped to the end.
inline qint64 valueOf(int barValue, qint64 maximum, qint64 factor)
{
    return qMin<qint64>(maximum, barValue * factor);
}

inline int barStep(qint64 units, qint64 factor)
{
    return int(qMax<qint64>(1, units / factor));
}

} // namespace steppedscroll
