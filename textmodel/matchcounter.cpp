// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchcounter.h"

#include "background.h"
#include "lineends.h"
#include "linerule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <new>

// What the count's thread hands over: matches in order, and with the last
// batch how the count ended.
struct MatchCounter::Batch {
    quint64 run = 0;
    std::vector<Stored> matches;
    bool last = false;
    Finder::Outcome outcome;
};

MatchCounter::MatchCounter(QObject *parent)
    : QObject(parent)
{
    // A count given up goes on to its next match check before it ends; the
    // next one waits for it, so two never read at once.
    m_pool.setMaxThreadCount(1);
}

MatchCounter::~MatchCounter()
{
    m_cancel.cancel();
    m_pool.waitForDone();
}

void MatchCounter::start(const Finder &finder, std::shared_ptr<const Finder::Text> text)
{
    stop();
    begin(finder, std::move(text), 0);
}

void MatchCounter::extend(const Finder &finder, std::shared_ptr<const Finder::Text> text, qsizetype from)
{
    if (!isFinal() || m_store.keptBefore() < from) {
        start(finder, std::move(text));
        return;
    }
    // Every match is kept: those from `from` on are counted again.
    qsizetype keep = m_store.firstEndingAfter(from);
    if (keep < m_store.size() && m_store.at(keep).position < from)
        ++keep; // it straddles from: not one a line start can split
    m_store.truncate(keep);
    m_count = keep;
    begin(finder, std::move(text), from);
}

void MatchCounter::begin(const Finder &finder, std::shared_ptr<const Finder::Text> text, qsizetype from)
{
    m_finder = finder;
    if (!finder.isSearchable())
        return;
    m_counting = true;
    m_outcome = {};
    m_work = quorvale::runInBackground(m_pool, [this, run = m_run, finder, text = std::move(text), from,
                                                cancel = m_cancel, interval = m_interval] {
        count(this, run, finder, text, from, cancel, interval);
    });
}

void MatchCounter::stop()
{
    m_cancel.cancel();
    m_cancel = CancelToken();
    ++m_run;
    m_counting = false;
    m_outcome = {};
    m_store.clear();
    m_count = 0;
}

namespace {

// Units a count reads at a time; its whole lines are matched in pieces on
// several threads.
constexpr qsizetype ChunkUnits = qsizetype(4) << 20;
// Units below which a piece is not worth a thread of its own.
constexpr qsizetype MinPieceUnits = qsizetype(64) << 10;

// The end of the first line end at or after from (a CR LF whole), or -1;
// only line ends followed by a unit of units count, so no CR LF is cut.
qsizetype firstLineEnd(QStringView units, qsizetype from)
{
    const qsizetype at = units.size() < 2 ? -1 : lineends::next(units.first(units.size() - 1), from);
    return at < 0 ? -1 : at + linerule::lineEndLength(units[at].unicode(), units[at + 1].unicode());
}

// The end of the last line end in units that is followed by a unit, or -1.
qsizetype lastLineEnd(QStringView units)
{
    const qsizetype after = units.size() < 2 ? -1 : lineends::startAfter(units, 0, units.size() - 1);
    return after < 0 ? -1 : after - 1 + linerule::lineEndLength(units[after - 1].unicode(), units[after].unicode());
}

int pieceThreads()
{
    return qBound(1, QThread::idealThreadCount() - 1, 8);
}

} // namespace

// What the count's thread has counted and not handed over yet: handed over
// every interval, and the rest at the end.
class MatchCounter::Counting {
public:
    Counting(MatchCounter *counter, quint64 run, int interval)
        : m_counter(counter)
        , m_run(run)
        , m_interval(interval)
    {
        m_clock.start();
        renew();
    }
    void add(const Finder::Match &match)
    {
        m_batch->matches.push_back({match.position, match.length});
        if (m_batch->matches.size() % 1024 == 0)
            handOverWhenDue();
    }
    void add(const std::vector<Stored> &matches)
    {
        m_batch->matches.insert(m_batch->matches.end(), matches.begin(), matches.end());
        handOverWhenDue();
    }
    void finish(Finder::Outcome outcome)
    {
        m_batch->last = true;
        m_batch->outcome = outcome;
        handOver();
    }

private:
    void renew()
    {
        m_batch = std::make_shared<Batch>();
        m_batch->run = m_run;
    }
    void handOverWhenDue()
    {
        if (m_clock.elapsed() < m_due)
            return;
        handOver();
        m_due = m_clock.elapsed() + m_interval;
    }
    void handOver()
    {
        QMetaObject::invokeMethod(
            m_counter, [counter = m_counter, batch = m_batch] { counter->take(*batch); }, Qt::QueuedConnection);
        renew();
    }

    MatchCounter *m_counter;
    quint64 m_run;
    int m_interval;
    QElapsedTimer m_clock;
    qint64 m_due = 0;
    std::shared_ptr<Batch> m_batch;
};

// Finders of one pattern, each compiled on its own, that match the pieces
// of a chunk at once.
class MatchCounter::Pieces {
public:
    Pieces(const Finder &finder, const CancelToken &cancel)
        : m_cancel(cancel)
    {
        const int threads = pieceThreads();
        m_pool.setMaxThreadCount(qMax(1, threads - 1)); // the count's own thread works too
        m_finders.assign(size_t(threads), finder);
        for (Finder &each : m_finders)
            each.setPattern(each.pattern(), each.options());
    }

    // Matches units, whole lines from document position base: their matches
    // go to counting in order, up to the first piece that did not complete.
    Finder::Outcome scan(QStringView units, qsizetype base, Counting &counting)
    {
        const std::vector<qsizetype> bounds = split(units);
        const size_t pieces = bounds.size() - 1;
        if (pieces == 1) // matched here, handed over as found
            return scanPiece(0, units, base, [&counting](const Finder::Match &match) { counting.add(match); });
        m_results.resize(qMax(m_results.size(), pieces));
        // Each worker (this thread is one) takes the next piece left, with a
        // finder of its own: one held up by other programs holds up no other.
        std::atomic<size_t> next{0};
        const auto work = [&](size_t worker) {
            for (size_t i = next++; i < pieces; i = next++) {
                Result &result = m_results[i];
                result.matches.clear();
                const QStringView piece = units.sliced(bounds[i], bounds[i + 1] - bounds[i]);
                result.outcome = scanPiece(worker, piece, base + bounds[i], [&result](const Finder::Match &match) {
                    result.matches.push_back({match.position, match.length});
                });
            }
        };
        std::vector<std::future<void>> helpers;
        for (size_t worker = 1; worker < qMin(pieces, m_finders.size()); ++worker)
            helpers.push_back(quorvale::runInBackground(m_pool, [&work, worker] { work(worker); }));
        try {
            work(0);
        } catch (...) {
            waitFor(helpers);
            throw;
        }
        waitFor(helpers);
        for (std::future<void> &each : helpers)
            each.get(); // a helper's failure to allocate, here
        for (size_t i = 0; i < pieces; ++i) {
            counting.add(m_results[i].matches);
            if (m_results[i].outcome.end != Finder::End::Complete)
                return m_results[i].outcome;
        }
        return {};
    }

private:
    struct Result {
        std::vector<Stored> matches;
        Finder::Outcome outcome;
    };

    static void waitFor(std::vector<std::future<void>> &helpers)
    {
        for (std::future<void> &each : helpers)
            each.wait();
    }

    template <typename Take>
    Finder::Outcome scanPiece(size_t i, QStringView units, qsizetype base, Take take) const
    {
        // Whole lines, so its finder sees every line as one search over the
        // whole document does.
        const Finder::ViewText piece(units);
        Finder::Outcome outcome = m_finders[i].scan(
            piece, 0, piece.size(),
            [&](const Finder::Match &match) {
                take({base + match.position, match.length});
                return !m_cancel.isCancelled();
            },
            m_cancel);
        if (outcome.at >= 0)
            outcome.at += base;
        return outcome;
    }

    // Where the pieces of units begin and end: at line starts, about as long
    // as each other, none shorter than is worth a thread, up to four a worker.
    std::vector<qsizetype> split(QStringView units) const
    {
        const qsizetype n = qBound<qsizetype>(1, units.size() / MinPieceUnits, 4 * qsizetype(m_finders.size()));
        std::vector<qsizetype> bounds{0};
        for (qsizetype i = 1; i < n; ++i) {
            const qsizetype at = firstLineEnd(units, qMax(bounds.back(), units.size() * i / n));
            if (at < 0)
                break;
            if (at < units.size())
                bounds.push_back(at);
        }
        bounds.push_back(units.size());
        return bounds;
    }

    CancelToken m_cancel;
    std::vector<Finder> m_finders;
    std::vector<Result> m_results;
    QThreadPool m_pool;
};

// On the count's thread: reads the text a chunk at a time; the whole lines
// of a chunk are matched in pieces on several threads and taken in order,
// and a line longer than a chunk is matched here alone. Memory that runs
// out for the matches in hand ends the count given up where it was.
void MatchCounter::count(MatchCounter *counter, quint64 run, Finder finder, std::shared_ptr<const Finder::Text> text,
                         qsizetype from, CancelToken cancel, int interval)
{
    finder.setPattern(finder.pattern(), finder.options()); // compiled anew: no PCRE2 state shared
    Counting counting(counter, run, interval);
    qsizetype pos = from;
    Finder::Outcome outcome;
    try {
        outcome = countFrom(pos, finder, *text, cancel, counting);
    } catch (const std::bad_alloc &) {
        outcome = {Finder::End::TooCostly, pos};
    }
    if (!cancel.isCancelled())
        counting.finish(outcome);
}

Finder::Outcome MatchCounter::countFrom(qsizetype &pos, const Finder &finder, const Finder::Text &text,
                                        const CancelToken &cancel, Counting &counting)
{
    Pieces pieces(finder, cancel);
    const qsizetype size = text.size();
    Finder::Outcome outcome;
    bool atLineStart = true;
    while (pos < size && outcome.end == Finder::End::Complete && !cancel.isCancelled()) {
        const qsizetype end = qMin(size, pos + ChunkUnits);
        const QStringView units = text.read(pos, end);
        const qsizetype lines = end == size ? units.size() : lastLineEnd(units);
        if (atLineStart && lines > 0) {
            outcome = pieces.scan(units.first(lines), pos, counting);
            pos += lines;
            continue;
        }
        // Up to the end of the line that goes on from before, or of the chunk.
        const qsizetype first = end == size ? units.size() : firstLineEnd(units, 0);
        const qsizetype stop = first > 0 ? pos + first : end;
        qsizetype lastEnd = pos;
        outcome = finder.scan(
            text, pos, stop,
            [&](const Finder::Match &match) {
                counting.add(match);
                lastEnd = match.end();
                return !cancel.isCancelled();
            },
            cancel);
        atLineStart = first > 0;
        pos = qMax(stop, lastEnd);
    }
    return outcome;
}

void MatchCounter::take(const Batch &batch)
{
    if (batch.run != m_run)
        return;
    for (const Stored &match : batch.matches) {
        if (!m_store.append({match.position, match.length}))
            break; // refused: so are all after it
    }
    m_count += qsizetype(batch.matches.size());
    if (batch.last) {
        m_counting = false;
        m_outcome = batch.outcome;
        m_store.squeeze();
    }
    if (!batch.matches.empty())
        Q_EMIT counted(batch.matches.front().position, batch.matches.back().position + 1);
    Q_EMIT progressed();
}

void MatchCounter::finish()
{
    if (!m_counting)
        return;
    m_work.wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

qsizetype MatchCounter::indexOf(qsizetype position) const
{
    const qsizetype index = m_store.firstEndingAfter(position);
    return index < m_store.size() && m_store.at(index).position == position ? index : -1;
}

void MatchCounter::forEachIn(qsizetype from, qsizetype to,
                             const std::function<void(const Finder::Match &)> &visit) const
{
    for (qsizetype i = m_store.firstEndingAfter(from); i < m_store.size(); ++i) {
        const Finder::Match match = m_store.at(i);
        if (match.position >= to)
            break;
        visit(match);
    }
}

qsizetype MatchCounter::memoryUsage() const
{
    return m_store.memoryUsage();
}
