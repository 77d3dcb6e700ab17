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

// Collects match positions in slices run from a zero-interval timer, so that the event loop gets
// its turn in between. start() drops the earlier result and arms the timer, slice() searches for a
// limited time and reports progress, and finish() does what is left in one go. m_position carries
// the resume point from one slice to the next.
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
    // Only the address is kept, so lines must stay alive and in place while the timer runs.
    m_lines = &lines;
    if (m_finder.isSearchable())
        m_timer.start();
}

void MatchCounter::stop()
{
    m_timer.stop();
    m_matches.clear();
    m_matches.shrink_to_fit();
    m_position = 0;
}

qsizetype MatchCounter::indexOf(qsizetype line, qsizetype column) const
{
    const Position key{line, column};
    const auto less = [](const Position &a, const Position &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    };
    // The binary search needs m_matches sorted by line, then column; step() only appends, going
    // forward through the document.
    const auto found = std::lower_bound(m_matches.begin(), m_matches.end(), key, less);
    if (found == m_matches.end() || found->line != line || found->column != column)
        return -1;
    return qsizetype(found - m_matches.begin());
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
            m_matches.push_back({match.line, match.column});
            // A match running past the stride moves the resume point to its own end, so the next
            // stride starts clear of it: with to at 1000, a match at 995 of length 10 gives 1005.
            next = qMax(to, m_lines->lineStart(match.line) + match.column + match.length);
            return true;
        });
        m_position = next;
        // The clock is read after a whole stride, so each call advances at least one stride and
        // may overrun its budget.
        if (clock.nsecsElapsed() >= budget)
            return m_position < size;
    }
    return false;
}

void MatchCounter::slice()
{
    if (!step(qint64(m_sliceTime) * 1'000'000))
        m_timer.stop();
    Q_EMIT progressed();
}

void MatchCounter::finish()
{
    // An idle timer means the count is done, stopped or never began, so no further signal is sent.
    if (!m_timer.isActive())
        return;
    step(std::numeric_limits<qint64>::max());
    m_timer.stop();
    Q_EMIT progressed();
}
