// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "celltable.h"
#include "linerule.h"

#include <algorithm>

// The loop of the line index's pass, shared by the pass on the window's
// thread and the pieces indexed on worker threads, so both meet the same
// units in the same steps: a unit, a surrogate pair or a CR LF at a time.
namespace indexscan {

// What the pass needs of the document and the cells.
struct Grid {
    qsizetype size = 0;       // units of the document
    qsizetype checkCount = 0; // pen checkpoints, one every `step` units
    qsizetype step = 1;
    qint64 tabWidth = 1;
    const qint32 *advance = nullptr; // CellTable::advances()
};

// Where a pass has got to: the next unit, the next checkpoint not yet
// recorded and its position, and the pen before unit i. Checkpoint k holds
// the pen at the first step boundary at or after k * step, so every
// checkpoint at or before i is recorded.
struct State {
    qsizetype i = 0;
    qsizetype k = 0;
    qsizetype next = 0;
    qint64 x = 0;

    // The state at i with pen x, the checkpoints up to i recorded.
    static State at(const Grid &grid, qsizetype i, qint64 x)
    {
        const qsizetype k = std::min(grid.checkCount, i / grid.step + 1);
        return {i, k, k * grid.step, x};
    }
};

// Goes on from state to `stop` (or one unit past it, when a pair or a CR LF
// crosses it). The sink takes what the pass finds:
//   const char16_t *load(qsizetype from, qsizetype to)  units [from, to)
//   void checkpoint(qsizetype k, qint64 x)
//   void lineEnd(qint64 width, qsizetype nextStart)
//   void tab(qsizetype at, qint64 x)                     before the tab's step
//   bool cell(const char16_t *s, qsizetype i, qsizetype end, qint32 *advance, int *length)
//                                for a unit the advances do not give; false
//                                stops the pass before it.
// Most stretches of 16 units take the first branch: 16 table loads, a sum
// and one test; from a stretch holding a line end, a tab or a unit without a
// plain advance, the units up to that one go one by one. Returns false when
// the sink stopped it.
template <typename Sink>
bool scan(Sink &sink, const Grid &grid, State &state, qsizetype stop)
{
    constexpr int Stretch = 16;
    const qint32 *advance = grid.advance;
    qint64 x = state.x;
    qsizetype i = state.i;
    for (;;) {
        while (state.k < grid.checkCount && state.next <= i) {
            sink.checkpoint(state.k++, x);
            state.next += grid.step;
        }
        if (i >= stop)
            break;
        const qsizetype limit = std::min({grid.size, state.next, stop});
        const qsizetype loaded = std::min(grid.size, limit + 1); // CR LF or a pair may cross the limit
        const qsizetype base = i;
        const char16_t *s = sink.load(base, loaded);
        while (i < limit) {
            if (i + Stretch <= limit) {
                const char16_t *u = s + (i - base);
                qint64 sum = 0;
                qint32 marks = 0; // negative when a unit has no plain advance
                for (int j = 0; j < Stretch; ++j) {
                    const qint32 a = advance[u[j]];
                    sum += a;
                    marks |= a;
                }
                if (marks >= 0) {
                    x += sum;
                    i += Stretch;
                    continue;
                }
            }
            const qsizetype stretchEnd = std::min(limit, i + Stretch);
            while (i < stretchEnd) {
                const char16_t c = s[i - base];
                const qint32 a = advance[c];
                if (a >= 0) {
                    x += a;
                    ++i;
                    continue;
                }
                if (a == CellTable::LineEndUnit) {
                    const qint64 width = x;
                    x = 0;
                    i += linerule::lineEndLength(c, i + 1 < grid.size ? s[i + 1 - base] : u'\0');
                    sink.lineEnd(width, i);
                } else if (a == CellTable::TabUnit) {
                    sink.tab(i, x);
                    x = linerule::tabStop(x, grid.tabWidth);
                    ++i;
                } else {
                    qint32 cellAdvance = 0;
                    int length = 1;
                    if (!sink.cell(s, i - base, loaded - base, &cellAdvance, &length)) {
                        state.i = i;
                        state.x = x;
                        return false;
                    }
                    x += cellAdvance;
                    i += length;
                }
                break; // stretches again after the unit that stopped one
            }
        }
    }
    state.i = i;
    state.x = x;
    return true;
}

} // namespace indexscan
