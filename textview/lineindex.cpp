// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineindex.h"

#include "celltable.h"

#include <algorithm>

LineIndex::LineIndex(const CellTable &cells)
    : m_cells(cells)
{
}

qsizetype LineIndex::lineStart(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < lineCount());
    qsizetype high = 0;
    if (!m_lineHigh.empty())
        high = std::upper_bound(m_lineHigh.begin(), m_lineHigh.end(), index) - m_lineHigh.begin();
    return qsizetype(m_lineLow[size_t(index)]) + (high << 32);
}

qsizetype LineIndex::lineEnd(qsizetype index) const
{
    if (index + 1 >= lineCount())
        return m_text.size();
    const qsizetype next = lineStart(index + 1);
    const char16_t *s = m_text.utf16();
    if (s[next - 1] == u'\n' && next - 2 >= lineStart(index) && s[next - 2] == u'\r')
        return next - 2;
    return next - 1;
}

qsizetype LineIndex::lineAt(qsizetype position) const
{
    qsizetype lo = 0;
    qsizetype hi = lineCount() - 1;
    while (lo < hi) {
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (lineStart(mid) <= position)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QStringView LineIndex::line(qsizetype index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = lineStart(index);
    return m_text.sliced(start, lineEnd(index) - start);
}

// One pass over the text: line starts, the pen position every
// CheckpointStep units, and the widest line. Most units take the first
// branch: a table load and an add.
void LineIndex::build(QStringView text)
{
    m_text = text;
    m_lineLow.clear();
    m_lineHigh.clear();
    const qsizetype n = m_text.size();
    const char16_t *s = m_text.utf16();
    m_checkX.assign(size_t(n / CheckpointStep + 1), 0);

    auto pushLine = [this](qsizetype start) {
        while ((start >> 32) > qsizetype(m_lineHigh.size()))
            m_lineHigh.push_back(lineCount());
        m_lineLow.push_back(quint32(start));
    };
    pushLine(0);

    const qint32 *advance = m_cells.advances();
    const qsizetype checkCount = qsizetype(m_checkX.size());
    qint64 x = 0;
    qint64 widest = 0;
    qsizetype i = 0;
    qsizetype k = 0;
    qsizetype next = 0; // position of checkpoint k
    for (;;) {
        // A surrogate pair or CR LF may step over a checkpoint; it then
        // records the pen after the pair (scanStart() steps back over it).
        while (k < checkCount && next <= i) {
            m_checkX[size_t(k++)] = x;
            next += CheckpointStep;
        }
        if (i >= n)
            break;
        const qsizetype limit = qMin(n, next);
        while (i < limit) {
            const qint32 a = advance[s[i]];
            if (a >= 0) {
                x += a;
                ++i;
                continue;
            }
            if (a == CellTable::LineEndUnit) {
                widest = qMax(widest, x);
                x = 0;
                i += (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ? 2 : 1;
                pushLine(i);
            } else if (a == CellTable::TabUnit) {
                x = m_cells.nextTabStop(x);
                ++i;
            } else {
                int length = 1;
                x += m_cells.cellAt(s, i, n, &length).advance; // resolves the unit on first sight
                i += length;
            }
        }
    }
    m_maxWidth = qMax(widest, x);
    m_lineLow.shrink_to_fit();
}

void LineIndex::scanStart(qsizetype line, qsizetype position, qsizetype *start, qint64 *x) const
{
    const qsizetype lineBegin = lineStart(line);
    const qsizetype k = position / CheckpointStep;
    const qsizetype checkpoint = k * CheckpointStep;
    if (checkpoint <= lineBegin) {
        *start = lineBegin;
        *x = 0;
        return;
    }
    *start = checkpoint;
    *x = m_checkX[size_t(k)];
    const char16_t *s = m_text.utf16();
    if (checkpoint < m_text.size() && QChar::isLowSurrogate(s[checkpoint])
        && QChar::isHighSurrogate(s[checkpoint - 1])) {
        int length = 2;
        *start = checkpoint - 1;
        *x -= m_cells.cellAt(s, checkpoint - 1, m_text.size(), &length).advance;
    }
}

qint64 LineIndex::xAt(qsizetype line, qsizetype position) const
{
    const qsizetype end = lineEnd(line);
    position = qBound(lineStart(line), position, end);
    qsizetype p = 0;
    qint64 x = 0;
    scanStart(line, position, &p, &x);
    const char16_t *s = m_text.utf16();
    while (p < position) {
        int length = 1;
        x = s[p] == u'\t' ? m_cells.nextTabStop(x) : x + m_cells.cellAt(s, p, end, &length).advance;
        p += length;
    }
    return x;
}

qsizetype LineIndex::positionAtX(qsizetype line, qint64 x, bool nearest, qint64 *cellX) const
{
    const qsizetype begin = lineStart(line);
    const qsizetype end = lineEnd(line);
    // Checkpoints inside the line: find the last one at or before x.
    qsizetype p = begin;
    qint64 pen = 0;
    const qsizetype kFirst = begin / CheckpointStep + 1;
    const qsizetype kLast = end / CheckpointStep;
    if (kFirst <= kLast) {
        const auto first = m_checkX.begin() + kFirst;
        const auto found = std::upper_bound(first, m_checkX.begin() + kLast + 1, x);
        if (found != first)
            scanStart(line, (kFirst + (found - first) - 1) * CheckpointStep, &p, &pen);
    }
    const char16_t *s = m_text.utf16();
    while (p < end) {
        int length = 1;
        const qint64 width =
            s[p] == u'\t' ? m_cells.nextTabStop(pen) - pen : m_cells.cellAt(s, p, end, &length).advance;
        if (pen + width > x) {
            if (nearest && x - pen >= (width + 1) / 2) {
                pen += width;
                p += length;
            }
            break;
        }
        pen += width;
        p += length;
    }
    if (cellX)
        *cellX = pen;
    return p;
}

qsizetype LineIndex::memoryUsage() const
{
    return qsizetype(m_lineLow.capacity() * sizeof(quint32) + m_lineHigh.capacity() * sizeof(qsizetype)
                     + m_checkX.capacity() * sizeof(qint64));
}
