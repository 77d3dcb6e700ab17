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
    m_line = -1;
    m_lineEnd = 0;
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
    bool added = false;
    // Matches do not overlap: those ending after the last one taken begin after it.
    counter.forEachIn(m_next - m_base, indexed - m_base, [&](const Finder::Match &match) {
        const qsizetype position = m_base + match.position;
        if (m_line < 0 || position >= m_lineEnd) {
            m_line = view.lineAt(position);
            m_lineEnd = m_line + 1 < view.lineCount() ? view.lineStart(m_line + 1) : indexed;
            m_ticks.add(m_line);
            added = true;
        }
        m_next = position + match.length;
        ++m_taken;
    });
    return added;
}
