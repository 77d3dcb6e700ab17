// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "celltable.h"
#include "documentbuffer.h"
#include "indexpiece.h"
#include "indexscan.h"
#include "linerule.h"
#include "unitwindow.h"

#include <QString>

#include <deque>
#include <future>
#include <memory>
#include <vector>

class QThreadPool;

// Where the lines of a document start, and where each unit of a line sits.
//
// Lines end as linerule.h says. build() makes one pass over the
// document, block by block, that records where each line starts (2 bytes a
// line: a 16-bit offset from its segment's 64-bit base, a new segment once a
// line starts 2^16 units or more past the base) and the pen position every
// checkpoint step (4096 units; 8 bytes), so the width of the widest line is
// exact and any point of a line of millions of units is found by a binary
// search and a scan of at most a step. Widths come from the cell table; pen
// positions are in 1/64 pixel from the line's start. Only the units a
// question needs are read from the document.
//
// Past the first piece, the pass runs on worker threads a piece (1 Mi units)
// at a time, several pieces ahead, and the pieces are joined in order on the
// caller's thread (IndexPiece), with the same result as one pass.
class LineIndex {
public:
    static constexpr qsizetype DefaultCheckpointStep = 4096;
    static constexpr qint64 MaxSegmentUnits = qint64(1) << 16;
    static constexpr qsizetype DefaultPieceUnits = qsizetype(1) << 20;

    explicit LineIndex(const CellTable &cells);
    ~LineIndex();
    LineIndex(const LineIndex &) = delete;
    LineIndex &operator=(const LineIndex &) = delete;

    // Indexes a snapshot of the document. Build again after the cells' font
    // changes.
    void build(const DocumentBuffer &document);
    // The same in steps: begin() indexes nothing yet, each indexMore() about
    // `units` more units; it returns true once the whole document is indexed.
    // Until then the lines are those found so far, the last one ending where
    // the index has got to.
    void begin(const DocumentBuffer &document);
    // Frees the tables of the documents indexed before begin(), which keeps
    // them until this is called (after the new first screen is shown).
    void releaseRetired();
    bool indexMore(qint64 units);
    bool isComplete() const { return m_pass.state.i >= m_document.size(); }
    qsizetype indexedUnits() const { return m_pass.state.i; }
    const DocumentBuffer &document() const { return m_document; }
    // Reads from now on from `same`, which holds the units indexed (the file
    // a save wrote them to); the index stays.
    void replaceDocument(const DocumentBuffer &same);
    // Goes on to the end of `grown`, which holds the units indexed and more
    // after them (the file grown in place): the lines found so far stay, the
    // last one going on where the new units continue it (a CR at the old end
    // and an LF after it end one line, a high surrogate there and a low one
    // after it are one cell), and indexMore() indexes the new units as
    // build() would have, pieces on the workers.
    void extend(const DocumentBuffer &grown);
    // Units a segment may span before the next one begins (2^16; tests make
    // it small to cross the boundary). Takes effect at the next build().
    void setSegmentUnits(qint64 units) { m_segmentUnits = qBound<qint64>(1, units, MaxSegmentUnits); }
    // Tests make these small so that every boundary is crossed; they take
    // effect at the next begin(). With 0 worker threads the whole pass runs
    // on the caller's thread.
    void setCheckpointStep(qsizetype units) { m_checkpointStep = qMax<qsizetype>(1, units); }
    void setPieceUnits(qsizetype units) { m_pieceUnits = qBound<qsizetype>(1, units, qsizetype(1) << 30); }
    void setWorkerThreads(int threads) { m_workers = qMax(0, threads); }

    qsizetype lineCount() const { return m_lineCount; }
    QString line(qsizetype index) const; // without its line end
    qsizetype lineStart(qsizetype index) const;
    qsizetype lineEnd(qsizetype index) const; // where its line end (if any) begins
    qsizetype lineAt(qsizetype position) const;
    char16_t unitAt(qsizetype position) const { return m_probe.at(position); }

    qint64 maxWidth() const { return m_maxWidth; } // widest line, 1/64 px
    qint64 xAt(qsizetype line, qsizetype position) const;
    // The position in `line` at pen x: the nearest cell boundary, or with
    // nearest false the start of the cell containing x. *cellX gets the pen
    // x of that position.
    qsizetype positionAtX(qsizetype line, qint64 x, bool nearest, qint64 *cellX = nullptr) const;

    // One cell of a line as walk() meets it.
    struct CellStep {
        qsizetype position = 0;
        int length = 1; // units: 2 for a surrogate pair
        qint64 x = 0;   // pen before the cell
        qint64 width = 0;
        char16_t unit = 0; // the cell's first unit
        bool tab = false;
        CellTable::Cell cell; // unless a tab
    };
    struct WalkEnd {
        qsizetype position = 0;
        qint64 x = 0;
        CellStep refused; // the cell take() refused, length 0 when none
    };
    // Goes over the cells from `from` (pen x) to `end` (a line end at most),
    // while take(step) says to go on past the cell.
    template <typename Take>
    WalkEnd walk(qsizetype from, qint64 x, qsizetype end, Take take) const;

    qsizetype memoryUsage() const; // bytes, growing with the document

private:
    static constexpr qsizetype WalkChunk = 4096;
    static constexpr qsizetype BuildChunk = qsizetype(1) << 16; // units read at a time by indexMore()
    static constexpr qsizetype ChunkLines = qsizetype(1) << 15;  // line offsets a chunk holds
    static constexpr qsizetype ReleaseBytes = qsizetype(1) << 22; // an index this large is handed back to the system

    // Where the pass over the document has got to.
    struct Pass {
        indexscan::State state;
        qint64 widest = 0; // of the lines ended so far
        UnitWindow window{BuildChunk};
    };
    // The tables of an earlier document, kept until releaseRetired().
    struct Retired {
        bool large = false; // its pages go back to the system when freed
        std::vector<qint64> segmentBase;
        std::vector<qsizetype> segmentLine;
        std::vector<std::vector<quint16>> offsets;
        std::vector<qint64> checkX;
    };
    // A piece on its way from a worker.
    struct Pending {
        qsizetype nominalStart = 0;
        std::future<IndexPiece> piece;
    };
    class PassSink;

    // Pen start for a scan of line `line` reaching `position`: the last
    // checkpoint at or before it, or the line start.
    void scanStart(qsizetype line, qsizetype position, qsizetype *start, qint64 *x) const;
    void pushLine(qsizetype start);
    void popLine();
    void reserveFor(qint64 size);
    void resumeAtOldEnd(qsizetype oldSize);
    qsizetype segmentOf(qsizetype line) const;
    quint16 offsetOf(qsizetype line) const
    {
        return m_offsets[size_t(line / ChunkLines)][size_t(line % ChunkLines)];
    }
    indexscan::Grid grid() const;
    void advanceTo(qsizetype target); // on this thread
    void setPassAt(qsizetype i, qint64 x);
    void mergePiece(const IndexPiece &piece);
    void dispatchPieces();
    void dropPending();

    const CellTable &m_cells;
    DocumentBuffer m_document;
    qint64 m_segmentUnits = MaxSegmentUnits;
    // Reserved for as many segments as the document can have, so they never move.
    std::vector<qint64> m_segmentBase;       // first unit of each segment's first line
    std::vector<qsizetype> m_segmentLine;    // each segment's first line
    // Each line's first unit, from its segment's base, in chunks of ChunkLines
    // reserved at their full size: growing the index never copies a line.
    std::vector<std::vector<quint16>> m_offsets;
    qsizetype m_lineCount = 0;
    std::vector<qint64> m_checkX;            // pen x before unit k * m_checkpointStep, in its line
    std::vector<Retired> m_retired;
    qint64 m_maxWidth = 0;
    qsizetype m_checkpointStep = DefaultCheckpointStep;
    Pass m_pass;
    // Pieces: the next to hand out, those handed out in order, the cells the
    // workers read (copied again once more cells are measured), and the flag
    // that tells workers of a pass given up to stop.
    qsizetype m_pieceUnits = DefaultPieceUnits;
    int m_workers;
    qsizetype m_nextPiece = 0;
    std::deque<Pending> m_pending;
    std::shared_ptr<const IndexPiece::Cells> m_snapshot;
    quint64 m_snapshotGeneration = 0;
    CancelToken m_cancel;
    std::unique_ptr<QThreadPool> m_pool;
    mutable UnitWindow m_window{WalkChunk}; // walks
    mutable UnitWindow m_probe{256};            // single units
};

template <typename Take>
LineIndex::WalkEnd LineIndex::walk(qsizetype p, qint64 x, qsizetype end, Take take) const
{
    while (p < end) {
        const qsizetype chunkEnd = qMin(end, p + WalkChunk);
        const qsizetype loaded = qMin(end, chunkEnd + 1); // a pair may cross chunkEnd
        const qsizetype base = p;
        const char16_t *s = m_window.load(base, loaded);
        while (p < chunkEnd) {
            CellStep step;
            step.position = p;
            step.x = x;
            step.unit = s[p - base];
            step.tab = linerule::isTab(step.unit);
            if (step.tab) {
                step.width = m_cells.nextTabStop(x) - x;
            } else {
                step.cell = m_cells.cellAt(s, p - base, loaded - base, &step.length);
                step.width = step.cell.advance;
            }
            if (!take(step))
                return {p, x, step};
            x += step.width;
            p += step.length;
        }
    }
    return {p, x, CellStep{p, 0, x, 0, 0, false, {}}};
}
