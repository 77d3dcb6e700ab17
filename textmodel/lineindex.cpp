// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineindex.h"

#include "background.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

#include <malloc.h>

// The pass on this thread: the live cell table, resolving units on first sight.
class LineIndex::PassSink {
public:
    explicit PassSink(LineIndex &index)
        : m_index(index)
    {
    }
    const char16_t *load(qsizetype from, qsizetype to) { return m_index.m_pass.window.load(from, to); }
    void checkpoint(qsizetype k, qint64 x) { m_index.m_checkX[size_t(k)] = x; }
    void lineEnd(qint64 width, qsizetype nextStart)
    {
        m_index.m_pass.widest = qMax(m_index.m_pass.widest, width);
        m_index.pushLine(nextStart);
    }
    void tab(qsizetype, qint64) {}
    bool cell(const char16_t *s, qsizetype i, qsizetype end, qint32 *advance, int *length)
    {
        *advance = m_index.m_cells.cellAt(s, i, end, length).advance;
        return true;
    }

private:
    LineIndex &m_index;
};

LineIndex::LineIndex(const CellTable &cells)
    : m_cells(cells)
    , m_workers(qMin(8, QThread::idealThreadCount()))
{
    if (m_workers < 2)
        m_workers = 0; // one core: pieces would only wait for this thread
}

LineIndex::~LineIndex()
{
    dropPending();
}

qsizetype LineIndex::segmentOf(qsizetype line) const
{
    return qsizetype(std::upper_bound(m_segmentLine.begin(), m_segmentLine.end(), line) - m_segmentLine.begin()) - 1;
}

qsizetype LineIndex::lineStart(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < lineCount());
    return m_segmentBase[size_t(segmentOf(index))] + qint64(offsetOf(index));
}

qsizetype LineIndex::lineEnd(qsizetype index) const
{
    if (index + 1 >= lineCount())
        return m_pass.state.i; // the document's end, or as far as it is indexed
    const qsizetype next = lineStart(index + 1);
    const bool crLf = next - 2 >= lineStart(index) && linerule::isCrLf(m_probe.at(next - 2), m_probe.at(next - 1));
    return next - (crLf ? 2 : 1);
}

// The segment by its base, then the last of its lines starting at or before
// the position by their offsets.
qsizetype LineIndex::lineAt(qsizetype position) const
{
    const auto segment = std::upper_bound(m_segmentBase.begin(), m_segmentBase.end(), position) - 1;
    const size_t k = size_t(segment - m_segmentBase.begin());
    const quint16 offset = quint16(qMin<qint64>(position - *segment, MaxSegmentUnits - 1));
    qsizetype low = m_segmentLine[k]; // starts at offset 0
    qsizetype high = k + 1 < m_segmentLine.size() ? m_segmentLine[k + 1] : lineCount();
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (offsetOf(middle) <= offset)
            low = middle;
        else
            high = middle;
    }
    return low;
}

QString LineIndex::line(qsizetype index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = lineStart(index);
    return m_document.text(start, lineEnd(index) - start);
}

void LineIndex::replaceDocument(const DocumentBuffer &same)
{
    Q_ASSERT(same.size() == m_document.size());
    dropPending(); // they read the old file, which a save in place has overwritten
    m_document = same;
    m_window.reset(&m_document);
    m_probe.reset(&m_document);
}

void LineIndex::extend(const DocumentBuffer &grown)
{
    Q_ASSERT(grown.size() >= m_document.size());
    const qsizetype oldSize = qsizetype(m_document.size());
    const bool complete = isComplete();
    dropPending(); // the last of them ended at the old end
    m_document = grown;
    m_window.reset(&m_document);
    m_probe.reset(&m_document);
    m_pass.window.reset(&m_document);
    reserveFor(m_document.size());
    m_checkX.resize(size_t(m_document.size() / m_checkpointStep + 1), 0);
    if (complete)
        resumeAtOldEnd(oldSize);
}

// Segments and the last chunk of line starts, reserved for a document of
// this size, as begin() does.
void LineIndex::reserveFor(qint64 size)
{
    const size_t segments = size_t(size / m_segmentUnits + 1);
    m_segmentBase.reserve(segments);
    m_segmentLine.reserve(segments);
    if (!m_offsets.empty())
        m_offsets.back().reserve(size_t(ChunkLines));
}

// The pass stopped at the old end with nothing after it: the last unit
// there, a CR or a high surrogate, may now pair with the first new one.
void LineIndex::resumeAtOldEnd(qsizetype oldSize)
{
    if (oldSize == 0 || oldSize >= m_document.size())
        return;
    const char16_t last = m_probe.at(oldSize - 1);
    const char16_t next = m_probe.at(oldSize);
    if (linerule::isCrLf(last, next) && lineStart(lineCount() - 1) == oldSize) {
        // The CR ended the line alone, which the LF now ends with it; the pen
        // stays 0 into the next line, as at a checkpoint the pass passed.
        popLine();
        pushLine(oldSize + 1);
        setPassAt(oldSize + 1, 0);
    } else if (QChar::isHighSurrogate(last) && QChar::isLowSurrogate(next)) {
        int length = 1;
        const qint64 alone = m_cells.cellAt(&last, 0, 1, &length).advance;
        setPassAt(oldSize - 1, m_pass.state.x - alone); // the pair is measured as one cell
    }
}

void LineIndex::popLine()
{
    --m_lineCount;
    m_offsets.back().pop_back();
    if (m_offsets.back().empty())
        m_offsets.pop_back();
    if (m_segmentLine.back() == m_lineCount) {
        m_segmentLine.pop_back();
        m_segmentBase.pop_back();
    }
}

void LineIndex::pushLine(qsizetype start)
{
    if (m_segmentBase.empty() || start - m_segmentBase.back() >= m_segmentUnits) {
        m_segmentBase.push_back(start);
        m_segmentLine.push_back(lineCount());
    }
    if (m_offsets.empty() || qsizetype(m_offsets.back().size()) >= ChunkLines) {
        m_offsets.emplace_back();
        m_offsets.back().reserve(size_t(ChunkLines));
    }
    m_offsets.back().push_back(quint16(start - m_segmentBase.back()));
    ++m_lineCount;
}

void LineIndex::build(const DocumentBuffer &document)
{
    begin(document);
    indexMore(qint64(m_document.size()));
}

void LineIndex::begin(const DocumentBuffer &document)
{
    dropPending();
    m_document = document;
    m_window.reset(&m_document);
    m_probe.reset(&m_document);
    // The old tables go aside: freeing a large index takes milliseconds the
    // first screen of the new document should not wait for.
    Retired &retired = m_retired.emplace_back();
    retired.large = memoryUsage() >= ReleaseBytes;
    retired.segmentBase.swap(m_segmentBase);
    retired.segmentLine.swap(m_segmentLine);
    retired.offsets.swap(m_offsets);
    retired.checkX.swap(m_checkX);
    // Segment bases lie at least m_segmentUnits apart, from 0 to the end.
    const size_t segments = size_t(m_document.size() / m_segmentUnits + 1);
    m_segmentBase.reserve(segments);
    m_segmentLine.reserve(segments);
    m_lineCount = 0;
    m_checkX.assign(size_t(m_document.size() / m_checkpointStep + 1), 0);
    m_pass = Pass{};
    m_pass.window.reset(&m_document);
    m_maxWidth = 0;
    pushLine(0);
}

void LineIndex::releaseRetired()
{
    const bool large = std::any_of(m_retired.begin(), m_retired.end(), [](const Retired &r) { return r.large; });
    m_retired.clear();
    // The chunks of a large index lie among other allocations on the heap,
    // where freeing them keeps their pages: they go back to the system here.
    if (large)
        malloc_trim(0);
}

indexscan::Grid LineIndex::grid() const
{
    return {qsizetype(m_document.size()), qsizetype(m_checkX.size()), m_checkpointStep, m_cells.tabWidth(),
            m_cells.advances()};
}

void LineIndex::advanceTo(qsizetype target)
{
    PassSink sink(*this);
    (void)indexscan::scan(sink, grid(), m_pass.state, target);
}

void LineIndex::setPassAt(qsizetype i, qint64 x)
{
    m_pass.state = indexscan::State::at(grid(), i, x);
}

// One pass over the document, resumed where the last call stopped: line
// starts, the pen position every checkpoint step, and the widest line. The
// pieces ahead are on worker threads meanwhile; this thread joins them in
// order and indexes the stretches between them and what they leave.
bool LineIndex::indexMore(qint64 units)
{
    const qsizetype n = qsizetype(m_document.size());
    const qsizetype target = qsizetype(qMin<qint64>(n, m_pass.state.i + qMax<qint64>(1, units)));
    // A short step (the first screen's) is done sooner alone than with
    // workers starting beside it.
    const bool withWorkers = units >= m_pieceUnits;
    if (withWorkers)
        dispatchPieces();
    while (m_pass.state.i < target) {
        if (!m_pending.empty() && m_pending.front().nominalStart <= m_pass.state.i) {
            std::future<IndexPiece> pending = std::move(m_pending.front().piece);
            m_pending.pop_front();
            try {
                mergePiece(pending.get());
            } catch (const std::bad_alloc &) {
                advanceTo(target); // a worker ran out of memory: this thread goes on alone
            }
            if (withWorkers)
                dispatchPieces();
        } else {
            advanceTo(m_pending.empty() ? target : qMin(target, m_pending.front().nominalStart));
        }
    }
    m_maxWidth = qMax(m_pass.widest, m_pass.state.x);
    if (isComplete()) {
        m_offsets.back().shrink_to_fit();
        m_pass.window.reset(nullptr);
    }
    return isComplete();
}

// A piece joins the pass where the pass has got to its start: its relative
// pen positions take the pen the pass arrives with, this thread indexes from
// a tab before its first line end to that line end, and from where the piece
// stopped to its end.
void LineIndex::mergePiece(const IndexPiece &piece)
{
    if (m_pass.state.i != piece.start) { // not where the piece begins: index it here
        advanceTo(piece.nominalEnd);
        return;
    }
    const qint64 arriving = m_pass.state.x;
    for (const auto &[k, x] : piece.relativeChecks)
        m_checkX[size_t(k)] = arriving + x;
    if (piece.taintAt >= 0) {
        setPassAt(piece.taintAt, arriving + piece.taintX);
        if (piece.firstLineStart < 0) {
            advanceTo(piece.nominalEnd);
            return;
        }
        advanceTo(piece.firstLineStart);
    } else if (piece.firstLineStart < 0) {
        setPassAt(piece.stoppedAt, arriving + piece.x);
        advanceTo(piece.nominalEnd);
        return;
    } else {
        m_pass.widest = qMax(m_pass.widest, arriving + piece.prefixWidth);
        pushLine(piece.firstLineStart);
    }
    for (const quint32 offset : piece.lineStarts)
        pushLine(piece.nominalStart + qsizetype(offset));
    std::copy(piece.bodyChecks.begin(), piece.bodyChecks.end(), m_checkX.begin() + piece.firstBodyCheck);
    m_pass.widest = qMax(m_pass.widest, piece.bodyWidest);
    setPassAt(piece.stoppedAt, piece.x);
    advanceTo(piece.nominalEnd);
}

// Keeps two pieces a worker handed out ahead of the pass.
void LineIndex::dispatchPieces()
{
    const qsizetype n = qsizetype(m_document.size());
    if (m_workers == 0)
        return;
    m_nextPiece = qMax(m_nextPiece, m_pass.state.i / m_pieceUnits + 1);
    while (qsizetype(m_pending.size()) < 2 * m_workers && m_nextPiece * m_pieceUnits < n) {
        if (!m_snapshot || m_snapshotGeneration != m_cells.generation()) {
            auto cells = std::make_shared<IndexPiece::Cells>();
            cells->advance.assign(m_cells.advances(), m_cells.advances() + 0x10000);
            cells->tabWidth = m_cells.tabWidth();
            cells->boxAdvance = m_cells.boxAdvance();
            m_snapshot = std::move(cells);
            m_snapshotGeneration = m_cells.generation();
        }
        if (!m_pool) {
            m_pool = std::make_unique<QThreadPool>();
            m_pool->setMaxThreadCount(m_workers);
        }
        const qsizetype start = m_nextPiece * m_pieceUnits;
        const qsizetype end = qMin(n, start + m_pieceUnits);
        m_pending.push_back({start, quorvale::runInBackground(*m_pool,
            [document = m_document, cells = m_snapshot, grid = grid(), start, end, cancel = m_cancel]() mutable {
                IndexPiece piece = IndexPiece::make(document, *cells, grid, start, end, cancel);
                document.clear(); // let go of the text as soon as the piece is made
                cells.reset();
                return piece;
            })});
        ++m_nextPiece;
    }
}

// Pieces of a pass given up are never joined; their workers stop within
// 64 Ki units. For a text in memory they are waited for, since the caller may
// be about to change it in place, which must not copy it.
void LineIndex::dropPending()
{
    m_cancel.cancel();
    m_cancel = CancelToken();
    m_pending.clear();
    m_nextPiece = 0;
    if (m_pool && !m_document.isInFile())
        m_pool->waitForDone();
}

void LineIndex::scanStart(qsizetype line, qsizetype position, qsizetype *start, qint64 *x) const
{
    const qsizetype lineBegin = lineStart(line);
    const qsizetype k = position / m_checkpointStep;
    const qsizetype checkpoint = k * m_checkpointStep;
    if (checkpoint <= lineBegin) {
        *start = lineBegin;
        *x = 0;
        return;
    }
    *start = checkpoint;
    *x = m_checkX[size_t(k)];
    if (checkpoint < m_document.size() && QChar::isLowSurrogate(m_probe.at(checkpoint))
        && QChar::isHighSurrogate(m_probe.at(checkpoint - 1))) {
        const char16_t pair[2] = {m_probe.at(checkpoint - 1), m_probe.at(checkpoint)};
        int length = 2;
        *start = checkpoint - 1;
        *x -= m_cells.cellAt(pair, 0, 2, &length).advance;
    }
}

qint64 LineIndex::xAt(qsizetype line, qsizetype position) const
{
    const qsizetype end = lineEnd(line);
    position = qBound(lineStart(line), position, end);
    qsizetype p = 0;
    qint64 x = 0;
    scanStart(line, position, &p, &x);
    return walk(p, x, end, [position](const CellStep &step) { return step.position < position; }).x;
}

qsizetype LineIndex::positionAtX(qsizetype line, qint64 x, bool nearest, qint64 *cellX) const
{
    const qsizetype begin = lineStart(line);
    const qsizetype end = lineEnd(line);
    // Checkpoints inside the line: find the last one at or before x.
    qsizetype p = begin;
    qint64 pen = 0;
    const qsizetype kFirst = begin / m_checkpointStep + 1;
    const qsizetype kLast = end / m_checkpointStep;
    if (kFirst <= kLast) {
        const auto first = m_checkX.begin() + kFirst;
        const auto found = std::upper_bound(first, m_checkX.begin() + kLast + 1, x);
        if (found != first)
            scanStart(line, (kFirst + (found - first) - 1) * m_checkpointStep, &p, &pen);
    }
    WalkEnd stop = walk(p, pen, end, [x](const CellStep &step) { return step.x + step.width <= x; });
    const CellStep &cell = stop.refused;
    if (nearest && cell.length > 0 && x - stop.x >= (cell.width + 1) / 2) {
        stop.x += cell.width;
        stop.position += cell.length;
    }
    if (cellX)
        *cellX = stop.x;
    return stop.position;
}

qsizetype LineIndex::memoryUsage() const
{
    qsizetype offsets = qsizetype(m_offsets.capacity() * sizeof(std::vector<quint16>));
    for (const std::vector<quint16> &chunk : m_offsets)
        offsets += qsizetype(chunk.capacity() * sizeof(quint16));
    return offsets + qsizetype(m_segmentBase.capacity() * sizeof(qint64) + m_segmentLine.capacity() * sizeof(qsizetype)
                               + m_checkX.capacity() * sizeof(qint64));
}
