// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "linefilter.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <numeric>

LineFilter::LineFilter(QObject *parent)
    : QObject(parent)
    , m_pool(std::make_unique<QThreadPool>())
{
    // A core is left to the window's thread, so its events are not kept waiting.
    setWorkerThreads(QThread::idealThreadCount() - 1);
    m_reportTimer.setSingleShot(true);
    connect(&m_reportTimer, &QTimer::timeout, this, [this] { report(true); });
    m_joinTimer.setSingleShot(true);
    m_joinTimer.setInterval(0);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] { joinReady(m_run); });
}

LineFilter::~LineFilter()
{
    // Workers tell this object when a piece is done: none may be left.
    m_cancel.cancel();
    m_pool->clear();
    m_pool->waitForDone();
}

void LineFilter::setWorkerThreads(int threads)
{
    m_workers = qMax(1, threads);
    m_pool->setMaxThreadCount(m_workers);
}

void LineFilter::start(const Pattern &pattern, const DocumentBuffer &document)
{
    dropPending();
    m_reportTimer.stop();
    m_pattern = pattern;
    m_document = document;
    m_failed = false;
    m_final = false;
    m_costlyLine = -1;
    clearLines();
    m_joined = 0;
    m_joinedLine = 0;
    m_joinedLineStart = 0;
    m_decided = 0;
    m_lineCount = 0;
    Finder finder;
    finder.setPattern(pattern.text, pattern.options);
    m_error = finder.errorString();
    if (pattern.text.isEmpty() || !m_error.isEmpty()) {
        end(true);
        return;
    }
    m_search = std::make_shared<const FilterSearch>(finder);
    m_running = true;
    m_reported = false;
    m_reportedCount = 0;
    begin(0);
}

void LineFilter::extend(const DocumentBuffer &grown)
{
    const bool going = m_running || m_final;
    const bool empty = m_pattern.text.isEmpty() || !m_error.isEmpty();
    dropPending();
    m_document = grown;
    if (!going || empty) {
        m_running = false;
        return;
    }
    if (grown.size() < m_joinedLineStart) { // not grown after all: all of it again
        start(m_pattern, grown);
        return;
    }
    // The line the join had got to may go on in the grown part, and whether
    // it matches with it.
    takeBackFrom(m_joinedLine);
    m_decided = qMin(m_decided, m_joinedLine);
    m_joined = m_joinedLineStart;
    m_final = false;
    m_running = true;
    begin(m_joined);
}

void LineFilter::stop()
{
    dropPending();
    // The caller may be about to change a text in memory in place, which
    // must not copy it: no worker may still hold it.
    if (!m_document.isInFile())
        m_pool->waitForDone();
    m_document = {};
    m_running = false;
    m_reportTimer.stop();
}

void LineFilter::begin(qsizetype from)
{
    m_next = from;
    dispatch();
    if (m_pending.empty())
        joinReady(m_run);
}

// Keeps two pieces a worker ahead of the join.
void LineFilter::dispatch()
{
    const qsizetype size = qsizetype(m_document.size());
    while (qsizetype(m_pending.size()) < 2 * m_workers && m_next < size) {
        const qsizetype start = m_next;
        // The first piece is short, so the first screen of lines comes soon.
        const qsizetype units = m_pending.empty() && start == m_joined ? qMin(m_pieceUnits, FirstPieceUnits)
                                                                       : m_pieceUnits;
        const qsizetype stop = qMin(size, start + units);
        auto promise = std::make_shared<std::promise<FilterPiece>>();
        m_pending.push_back({start, promise->get_future()});
        m_pool->start(
            [this, promise, run = m_run, search = m_search, document = m_document, start, stop, cancel = m_cancel] {
                try {
                    promise->set_value(FilterPiece::make(*search, document, start, stop, cancel));
                } catch (...) {
                    promise->set_exception(std::current_exception()); // out of memory: the join says so
                }
                QMetaObject::invokeMethod(
                    this, [this, run] { joinReady(run); }, Qt::QueuedConnection);
            });
        m_next = stop;
    }
}

void LineFilter::joinReady(quint64 run)
{
    if (run != m_run || !m_running || m_joinTimer.isActive())
        return;
    try {
        joinDone();
    } catch (const std::bad_alloc &) {
        // The lines found so far stay; the pane says why no more come.
        m_failed = true;
        m_error = QCoreApplication::translate("LineFilter", "There is not enough memory to filter the lines.");
        end(false);
    }
}

// Joins the pieces done, in order, then hands out more, or ends.
void LineFilter::joinDone()
{
    QElapsedTimer slice;
    slice.start();
    bool joined = false;
    while (!m_pending.empty()
           && m_pending.front().piece.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        if (joined && slice.elapsed() >= JoinSlice) {
            // The rest once the window's own events are handled.
            m_joinTimer.start();
            break;
        }
        std::future<FilterPiece> ready = std::move(m_pending.front().piece);
        m_pending.pop_front();
        if (!join(ready.get())) {
            end(false);
            return;
        }
        joined = true;
    }
    dispatch();
    if (m_pending.empty() && m_joined >= qsizetype(m_document.size())) {
        decideUpTo(m_joinedLine + 1);
        m_lineCount = m_joinedLine + 1;
        end(true);
        return;
    }
    if (joined)
        report(false);
}

// Numbers the piece's lines on from the ends before it; false when the
// filter ends with it (given up as too costly).
bool LineFilter::join(const FilterPiece &piece)
{
    Q_ASSERT(piece.start == m_joined);
    const bool costly = piece.outcome == Finder::End::TooCostly;
    // Lines before the one it gave up in; one its match was in the piece
    // before already taken.
    auto first = piece.lines.begin();
    auto last = costly ? std::lower_bound(first, piece.lines.end(), piece.costlyLine) : piece.lines.end();
    while (first != last && m_joinedLine + *first < m_decided)
        ++first;
    if (m_pattern.invert) {
        for (; first != last; ++first) {
            appendRange(m_decided, m_joinedLine + *first);
            m_decided = m_joinedLine + *first + 1;
        }
    } else if (first != last) {
        appendLines(m_joinedLine, first, last);
        m_decided = m_joinedLine + *(last - 1) + 1;
    }
    if (costly) {
        m_costlyLine = qsizetype(m_joinedLine + piece.costlyLine);
        decideUpTo(m_costlyLine);
        return false;
    }
    m_joined = piece.end;
    m_joinedLine += piece.lineEnds;
    if (piece.lastLineStart >= 0)
        m_joinedLineStart = piece.lastLineStart;
    // Lines before the one holding the join's end lie in joined pieces only.
    decideUpTo(m_joinedLine);
    return true;
}

void LineFilter::decideUpTo(qint64 line)
{
    if (line <= m_decided)
        return;
    if (m_pattern.invert)
        appendRange(m_decided, line);
    m_decided = line;
}

// The chunk that line, after the last one found, goes into.
LineFilter::Chunk &LineFilter::roomFor(qint64 line)
{
    if (m_chunks.empty() || qsizetype(m_chunks.back().offsets.size()) >= ChunkLines
        || line - m_chunks.back().base >= MaxOffset) {
        if (!m_chunks.empty())
            m_chunks.back().offsets.shrink_to_fit();
        m_chunks.push_back({line, m_count, {}});
    }
    return m_chunks.back();
}

void LineFilter::append(qint64 line)
{
    Chunk &chunk = roomFor(line);
    chunk.offsets.push_back(quint16(line - chunk.base));
    ++m_count;
}

// Lines base + *i, ascending, a chunk's worth at a time.
void LineFilter::appendLines(qint64 base, std::vector<quint32>::const_iterator first,
                             std::vector<quint32>::const_iterator last)
{
    while (first != last) {
        Chunk &chunk = roomFor(base + *first);
        const qint64 end = chunk.base + MaxOffset; // the first line it cannot hold
        qsizetype room = ChunkLines - qsizetype(chunk.offsets.size());
        for (; first != last && room > 0 && base + *first < end; ++first, --room)
            chunk.offsets.push_back(quint16(base + *first - chunk.base));
        m_count = chunk.first + qsizetype(chunk.offsets.size());
    }
}

// Lines [from, to), a chunk's worth at a time.
void LineFilter::appendRange(qint64 from, qint64 to)
{
    while (from < to) {
        Chunk &chunk = roomFor(from);
        const qsizetype size = qsizetype(chunk.offsets.size());
        const qint64 n = std::min({to - from, qint64(ChunkLines - size), chunk.base + MaxOffset - from});
        chunk.offsets.resize(size_t(size + n));
        std::iota(chunk.offsets.begin() + size, chunk.offsets.end(), quint16(from - chunk.base));
        m_count += qsizetype(n);
        from += n;
    }
}

// Forgets the lines found from `line` on.
void LineFilter::takeBackFrom(qint64 line)
{
    while (!m_chunks.empty()) {
        Chunk &chunk = m_chunks.back();
        while (!chunk.offsets.empty() && chunk.base + chunk.offsets.back() >= line) {
            chunk.offsets.pop_back();
            --m_count;
        }
        if (!chunk.offsets.empty())
            return;
        m_chunks.pop_back();
    }
}

void LineFilter::end(bool final)
{
    dropPending();
    m_document = {}; // a text in memory is not held: extend() gives it again
    m_running = false;
    m_final = final && !m_failed;
    report(true);
}

// progressed(): now, the first time, once a screenful is found, or once
// ReportInterval has passed since the last time.
void LineFilter::report(bool now)
{
    const bool screenful = m_reportedCount < ScreenLines && m_count >= ScreenLines;
    const bool due = now || !m_reported || screenful || m_sinceReport.elapsed() >= ReportInterval;
    if (!due) {
        if (!m_reportTimer.isActive())
            m_reportTimer.start(int(qMax<qint64>(1, ReportInterval - m_sinceReport.elapsed())));
        return;
    }
    m_reportTimer.stop();
    m_reported = true;
    m_reportedCount = m_count;
    m_sinceReport.restart();
    Q_EMIT progressed();
}

// Pieces of a run given up are never joined; their workers stop at their
// next check (an expression's match may take PCRE2's limit first), not
// waited for.
void LineFilter::dropPending()
{
    m_joinTimer.stop();
    m_cancel.cancel();
    m_cancel = CancelToken();
    ++m_run;
    m_pending.clear();
    m_pool->clear();
}

void LineFilter::clearLines()
{
    m_chunks = {};
    m_count = 0;
}

void LineFilter::finish()
{
    while (m_running) {
        if (!m_pending.empty())
            m_pending.front().piece.wait();
        m_joinTimer.stop();
        joinReady(m_run);
    }
}

qsizetype LineFilter::chunkOf(qsizetype index) const
{
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), index,
                                        [](qsizetype i, const Chunk &chunk) { return i < chunk.first; });
    return qsizetype(after - m_chunks.begin()) - 1;
}

qsizetype LineFilter::lineAt(qsizetype i) const
{
    Q_ASSERT(i >= 0 && i < m_count);
    const Chunk &chunk = m_chunks[size_t(chunkOf(i))];
    return qsizetype(chunk.base + chunk.offsets[size_t(i - chunk.first)]);
}

qsizetype LineFilter::indexAtOrAfter(qsizetype line) const
{
    // The first chunk whose last line is at or after `line`, then within it.
    const auto chunk = std::partition_point(m_chunks.begin(), m_chunks.end(),
                                            [line](const Chunk &c) { return c.base + c.offsets.back() < line; });
    if (chunk == m_chunks.end())
        return m_count;
    if (line <= chunk->base)
        return chunk->first;
    const auto offset = std::lower_bound(chunk->offsets.begin(), chunk->offsets.end(), quint16(line - chunk->base));
    return chunk->first + qsizetype(offset - chunk->offsets.begin());
}

qsizetype LineFilter::memoryUsage() const
{
    qsizetype bytes = qsizetype(m_chunks.capacity() * sizeof(Chunk));
    for (const Chunk &chunk : m_chunks)
        bytes += qsizetype(chunk.offsets.capacity() * sizeof(quint16));
    return bytes;
}
