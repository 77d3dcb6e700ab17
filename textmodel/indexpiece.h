// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentbuffer.h"
#include "indexscan.h"

#include <memory>
#include <utility>
#include <vector>

// One piece of the line index's pass, made on a worker thread from a
// snapshot of the cells: units [nominalStart, nominalEnd) of the document,
// from the first step boundary at or after nominalStart, without knowing the
// pen at its start. Everything after the piece's first line end is exact;
// before it, pen positions are from the piece's start (the window's thread
// adds the pen it arrives with), up to the first tab, whose stop depends on
// that pen. A unit whose cell is not in the snapshot (not measured yet, or a
// surrogate pair) stops the piece there; the window's thread goes on from it.
struct IndexPiece {
    // The cells as far as they are measured, read by the workers.
    struct Cells {
        std::vector<qint32> advance;
        qint64 tabWidth = 1;
        qint32 boxAdvance = 0;
    };

    qsizetype nominalStart = 0;
    qsizetype nominalEnd = 0;
    qsizetype start = 0;     // nominalStart, or one past it after a pair or CR LF across it
    qsizetype stoppedAt = 0; // where the pass ended: nominalEnd (or one past), or a unit the snapshot lacks
    qint64 x = 0;            // pen at stoppedAt: from the start while firstLineStart < 0
    // Before the first line end: checkpoints with the pen from the start.
    std::vector<std::pair<qsizetype, qint64>> relativeChecks;
    qsizetype taintAt = -1; // the first tab before the first line end
    qint64 taintX = 0;      // pen before it, from the start
    qsizetype firstLineStart = -1;
    qint64 prefixWidth = 0; // pen at the first line end, from the start
    // After it, exact.
    std::vector<quint32> lineStarts;   // after firstLineStart, from nominalStart
    qsizetype firstBodyCheck = 0;
    std::vector<qint64> bodyChecks;    // checkpoints firstBodyCheck, firstBodyCheck + 1, ...
    qint64 bodyWidest = 0;             // of the lines ended after firstLineStart

    // Indexes [nominalStart, nominalEnd) of document, 0 < nominalStart and
    // nominalEnd - nominalStart < 2^31; gives up soon after cancel is set
    // (the piece is then of no use).
    static IndexPiece make(const DocumentBuffer &document, const Cells &cells, indexscan::Grid grid,
                           qsizetype nominalStart, qsizetype nominalEnd, const CancelToken &cancel);
};
