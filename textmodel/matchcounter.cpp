// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchcounter.h"

#include "background.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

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
    if (!isFinal()) {
        start(finder, std::move(text));
        return;
    }
    dropFrom(from);
    begin(finder, std::move(text), from);
}

void MatchCounter::begin(const Finder &finder, std::shared_ptr<const Finder::Text> text, qsizetype from)
{
    if (!finder.isSearchable())
        return;
    m_counting = true;
    m_outcome = {};
    m_work = quorvale::runInBackground(m_pool, [this, run = m_run, finder, text = std::move(text), from,
                                                cancel = m_cancel, interval = m_interval] {
        count(this, run, finder, text, from, cancel, interval);
    });
}

// Forgets the matches starting at or after position.
void MatchCounter::dropFrom(qsizetype position)
{
    qsizetype keep = firstEndingAfter(position);
    if (keep < m_count && at(keep).position < position)
        ++keep; // it straddles position: not one a line start can split
    m_count = keep;
    m_chunks.resize(size_t((keep + ChunkSize - 1) / ChunkSize));
    if (!m_chunks.empty()) {
        m_chunks.back().resize(size_t(keep - (qsizetype(m_chunks.size()) - 1) * ChunkSize));
        m_chunks.back().reserve(size_t(ChunkSize));
    }
}

void MatchCounter::stop()
{
    m_cancel.cancel();
    m_cancel = CancelToken();
    ++m_run;
    m_counting = false;
    m_outcome = {};
    m_chunks.clear();
    m_count = 0;
}

// On the count's thread: scans the text from `from`, handing a batch over every
// interval and the rest at the end, unless cancelled.
void MatchCounter::count(MatchCounter *counter, quint64 run, Finder finder, std::shared_ptr<const Finder::Text> text,
                         qsizetype from, CancelToken cancel, int interval)
{
    finder.setPattern(finder.pattern(), finder.options()); // compiled anew: no PCRE2 state shared
    auto batch = std::make_shared<Batch>();
    batch->run = run;
    QElapsedTimer clock;
    clock.start();
    qint64 due = interval;
    const auto handOver = [&] {
        QMetaObject::invokeMethod(counter, [counter, batch] { counter->take(*batch); }, Qt::QueuedConnection);
        batch = std::make_shared<Batch>();
        batch->run = run;
    };
    const Finder::Outcome outcome = finder.scan(
        *text, from, text->size(),
        [&](const Finder::Match &match) {
            batch->matches.push_back({match.position, match.length});
            if (batch->matches.size() % 1024 == 0 && clock.elapsed() >= due) {
                handOver();
                due = clock.elapsed() + interval;
            }
            return !cancel.isCancelled();
        },
        cancel);
    if (cancel.isCancelled())
        return;
    batch->last = true;
    batch->outcome = outcome;
    handOver();
}

void MatchCounter::take(const Batch &batch)
{
    if (batch.run != m_run)
        return;
    for (const Stored &match : batch.matches) {
        if (m_chunks.empty() || m_chunks.back().size() == size_t(ChunkSize)) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(size_t(ChunkSize));
        }
        m_chunks.back().push_back(match);
    }
    m_count += qsizetype(batch.matches.size());
    if (batch.last) {
        m_counting = false;
        m_outcome = batch.outcome;
        if (!m_chunks.empty())
            m_chunks.back().shrink_to_fit();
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

// The first match counted that ends after position: matches do not
// overlap, so their ends rise as their starts do.
qsizetype MatchCounter::firstEndingAfter(qsizetype position) const
{
    qsizetype low = 0;
    qsizetype high = m_count;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (at(middle).position + at(middle).length <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

qsizetype MatchCounter::indexOf(qsizetype position) const
{
    const qsizetype index = firstEndingAfter(position);
    return index < m_count && at(index).position == position ? index : -1;
}

void MatchCounter::forEachIn(qsizetype from, qsizetype to,
                             const std::function<void(const Finder::Match &)> &visit) const
{
    for (qsizetype i = firstEndingAfter(from); i < m_count && at(i).position < to; ++i)
        visit({at(i).position, at(i).length});
}

qsizetype MatchCounter::memoryUsage() const
{
    qsizetype bytes = qsizetype(m_chunks.capacity() * sizeof(std::vector<Stored>));
    for (const std::vector<Stored> &chunk : m_chunks)
        bytes += qsizetype(chunk.capacity() * sizeof(Stored));
    return bytes;
}
