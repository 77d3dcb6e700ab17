// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchticks.h"

#include "matchcounter.h"
#include "textview.h"

void MatchTicks::reset()
{
    m_ticks.clear();
    m_base = 0;
    m_next = 0;
    m_taken = 0;
    m_last = -1;
    m_bucketEnd = 0;
}

void MatchTicks::rebase()
{
    m_base = m_next;
    m_taken = 0;
}

bool MatchTicks::take(const MatchCounter &counter, const TextView &view)
{
    const qsizetype indexed = view.indexedUnits();
    if (m_next >= indexed)
        return false;
    const qsizetype before = m_taken;
    // Matches do not overlap: those ending after the last one taken begin after it.
    counter.forEachIn(m_next - m_base, indexed - m_base, [&](const Finder::Match &match) {
        const qsizetype position = m_base + match.position;
        if (m_last >= 0 && position < m_bucketEnd) {
            m_last = position;
        } else {
            close(view);
            open(position, view);
        }
        m_next = position + match.length;
        ++m_taken;
    });
    // The open bucket's last line so far shows now; a later one may follow.
    if (m_last >= 0)
        m_ticks.add(view.lineAt(m_last));
    return m_taken > before;
}

// A bucket's first line, and where its lines end.
void MatchTicks::open(qsizetype position, const TextView &view)
{
    const qsizetype line = view.lineAt(position);
    m_ticks.add(line);
    const qsizetype span = m_ticks.linesPerBucket();
    const qsizetype next = (line / span + 1) * span;
    m_bucketEnd = next < view.lineCount() ? view.lineStart(next) : view.indexedUnits();
    m_last = position;
}

void MatchTicks::close(const TextView &view)
{
    if (m_last >= 0)
        m_ticks.add(view.lineAt(m_last));
    m_last = -1;
}
