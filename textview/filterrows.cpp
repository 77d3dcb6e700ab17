// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filterrows.h"

#include "linefilter.h"
#include "marks.h"

#include <algorithm>

// Merges a filter's matching lines and the marked lines into one ordered run of rows, storing only
// the marks the filter lacks. update() must run after either source changes, because the lookups
// combine the filter's present lines with the rows stored then. Both stored lists must ascend, as
// they are searched by halving.
void FilterRows::update()
{
    m_extraLines.clear();
    m_extraRows.clear();
    if (!m_marks)
        return;
    for (const qsizetype line : m_marks->lines()) {
        const qsizetype found = m_filter ? m_filter->indexAtOrAfter(line) : 0;
        if (found < filterCount() && m_filter->lineAt(found) == line)
            continue; // a matching line, shown once
        // Before it: the filter's lines above it and the marks kept so far.
        m_extraRows.push_back(found + qsizetype(m_extraLines.size()));
        m_extraLines.push_back(line);
    }
}

qsizetype FilterRows::filterCount() const
{
    return m_filter ? m_filter->count() : 0;
}

qsizetype FilterRows::count() const
{
    return filterCount() + qsizetype(m_extraLines.size());
}

qsizetype FilterRows::lineAt(qsizetype row) const
{
    const auto extra = std::lower_bound(m_extraRows.cbegin(), m_extraRows.cend(), row);
    if (extra != m_extraRows.cend() && *extra == row)
        return m_extraLines[size_t(extra - m_extraRows.cbegin())];
    // The row must be below count(): without a filter, each such row is an extra and returns
    // above.
    return m_filter->lineAt(row - (extra - m_extraRows.cbegin()));
}

qsizetype FilterRows::rowAtOrAfter(qsizetype line) const
{
    const qsizetype matches = m_filter ? m_filter->indexAtOrAfter(line) : 0;
    const auto extras = std::lower_bound(m_extraLines.cbegin(), m_extraLines.cend(), line) - m_extraLines.cbegin();
    return matches + extras;
}

qsizetype FilterRows::nearestRow(qsizetype line) const
{
    const qsizetype rows = count();
    if (rows == 0)
        return -1;
    const qsizetype after = rowAtOrAfter(line);
    if (after == rows)
        return rows - 1;
    if (after == 0 || lineAt(after) == line)
        return after;
    return line - lineAt(after - 1) <= lineAt(after) - line ? after - 1 : after;
}
