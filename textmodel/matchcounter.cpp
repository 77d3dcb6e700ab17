// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchcounter.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>

namespace {

// Units searched between two looks at the clock.
constexpr qsizetype Stride = qsizetype(1) << 20;

} // namespace

MatchCounter::MatchCounter(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &MatchCounter::slice);
}

void MatchCounter::start(const Finder &finder, const Finder::Lines &lines)
{
    stop();
    m_finder = finder;
    m_lines = &lines;
    if (m_finder.isSearchable())
        m_timer.start();
}

void MatchCounter::stop()
{
    m_timer.stop();
    m_chunks.clear();
    m_count = 0;
    m_position = 0;
}

qsizetype MatchCounter::indexOf(qsizetype line, qsizetype column) const
{
    const Position key{line, column};
    const auto less = [](const Position &a, const Position &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    // The last chunk starting at or before the key, then within it.
    const auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), key,
                                        [&less](const Position &p, const std::vector<Position> &chunk) {
                                            return less(p, chunk.front());
                                        });
    if (after == m_chunks.begin())
        return -1;
    const std::vector<Position> &chunk = *(after - 1);
    const auto found = std::lower_bound(chunk.begin(), chunk.end(), key, less);
    if (found == chunk.end() || found->line != line || found->column != column)
        return -1;
    return qsizetype(after - 1 - m_chunks.begin()) * qsizetype(ChunkSize) + qsizetype(found - chunk.begin());
}

qsizetype MatchCounter::memoryUsage() const
{
    qsizetype bytes = qsizetype(m_chunks.capacity() * sizeof(std::vector<Position>));
    for (const std::vector<Position> &chunk : m_chunks)
        bytes += qsizetype(chunk.capacity() * sizeof(Position));
    return bytes;
}

// Counts on until the budget is spent; false once every line is done.
bool MatchCounter::step(qint64 budget)
{
    QElapsedTimer clock;
    clock.start();
    const qsizetype size = m_lines->size();
    while (m_position < size) {
        const qsizetype to = m_position + Stride;
        qsizetype next = to;
        m_finder.scan(*m_lines, m_position, to, [this, to, &next](const Finder::Match &match) {
            if (m_chunks.empty() || m_chunks.back().size() == ChunkSize) {
                m_chunks.emplace_back();
                m_chunks.back().reserve(ChunkSize);
            }
            m_chunks.back().push_back({match.line, match.column});
            ++m_count;
            next = qMax(to, m_lines->lineStart(match.line) + match.column + match.length);
            return true;
        });
        m_position = next;
        if (clock.nsecsElapsed() >= budget)
            return m_position < size;
    }
    return false;
}

void MatchCounter::slice()
{
    if (!step(qint64(m_sliceTime) * 1'000'000))
        finished();
    Q_EMIT progressed();
}

void MatchCounter::finished()
{
    m_timer.stop();
    if (!m_chunks.empty())
        m_chunks.back().shrink_to_fit();
}

void MatchCounter::finish()
{
    if (!m_timer.isActive())
        return;
    step(std::numeric_limits<qint64>::max());
    finished();
    Q_EMIT progressed();
}
