// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineticks.h"

void LineTicks::clear()
{
    m_span = 1;
    m_buckets.clear();
}

void LineTicks::add(qsizetype line)
{
    if (line < 0)
        return;
    while (line / m_span >= Buckets)
        coarsen();
    const size_t k = size_t(line / m_span);
    if (k >= m_buckets.size())
        m_buckets.resize(k + 1);
    Bucket &bucket = m_buckets[k];
    bucket.first = bucket.first < 0 ? line : qMin(bucket.first, line);
    bucket.last = qMax(bucket.last, line);
}

// Buckets twice as wide: each pair of buckets becomes one.
void LineTicks::coarsen()
{
    for (size_t k = 0; k < m_buckets.size(); k += 2) {
        Bucket merged = m_buckets[k];
        if (k + 1 < m_buckets.size() && m_buckets[k + 1].first >= 0) {
            const Bucket &next = m_buckets[k + 1];
            merged.first = merged.first < 0 ? next.first : merged.first;
            merged.last = next.last;
        }
        m_buckets[k / 2] = merged;
    }
    m_buckets.resize((m_buckets.size() + 1) / 2);
    m_span *= 2;
}

qsizetype LineTicks::rowOf(qsizetype line, qsizetype rows, qsizetype lineCount)
{
    if (lineCount <= 0 || rows <= 0)
        return 0;
    // Lines under 2^40 times rows under 2^20 stay well inside 64 bits.
    return qBound<qsizetype>(0, qBound<qsizetype>(0, line, lineCount) * rows / lineCount, rows - 1);
}

qsizetype LineTicks::lineAtRow(qsizetype row, qsizetype rows, qsizetype lineCount)
{
    if (lineCount <= 0 || rows <= 0)
        return 0;
    const qsizetype scaled = qBound<qsizetype>(0, row, rows - 1) * lineCount;
    qsizetype line = qsizetype((scaled + rows - 1) / rows); // the first line whose row is at or past row
    if (line >= lineCount || rowOf(line, rows, lineCount) > row)
        --line; // fewer lines than rows: the line whose share holds the row
    return qBound<qsizetype>(0, line, lineCount - 1);
}

void LineTicks::markRows(std::vector<bool> &rows, qsizetype lineCount) const
{
    const qsizetype count = qsizetype(rows.size());
    for (const Bucket &bucket : m_buckets) {
        if (bucket.first < 0 || bucket.first >= lineCount)
            continue;
        rows[size_t(rowOf(bucket.first, count, lineCount))] = true;
        rows[size_t(rowOf(qMin(bucket.last, lineCount - 1), count, lineCount))] = true;
    }
}
