// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lineindex.h"

#include <algorithm>

#include <malloc.h>

LineIndex::LineIndex(const CellTable &cells)
    : m_cells(cells)
{
}

qsizetype LineIndex::segmentOf(qsizetype line) const
{
    return qsizetype(std::upper_bound(m_segmentLine.begin(), m_segmentLine.end(), line) - m_segmentLine.begin()) - 1;
}

qsizetype LineIndex::lineStart(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < lineCount());
    return m_segmentBase[size_t(segmentOf(index))] + qint64(offsetOf(index));
}

qsizetype LineIndex::lineEnd(qsizetype index) const
{
    if (index + 1 >= lineCount())
        return m_pass.i; // the document's end, or as far as it is indexed
    const qsizetype next = lineStart(index + 1);
    if (m_probe.at(next - 1) == u'\n' && next - 2 >= lineStart(index) && m_probe.at(next - 2) == u'\r')
        return next - 2;
    return next - 1;
}

// The segment by its base, then the last of its lines starting at or before
// the position by their offsets.
qsizetype LineIndex::lineAt(qsizetype position) const
{
    const auto segment = std::upper_bound(m_segmentBase.begin(), m_segmentBase.end(), position) - 1;
    const size_t k = size_t(segment - m_segmentBase.begin());
    const quint16 offset = quint16(qMin<qint64>(position - *segment, MaxSegmentUnits - 1));
    qsizetype low = m_segmentLine[k]; // starts at offset 0
    qsizetype high = k + 1 < m_segmentLine.size() ? m_segmentLine[k + 1] : lineCount();
    while (high - low > 1) {
        const qsizetype middle = low + (high - low) / 2;
        if (offsetOf(middle) <= offset)
            low = middle;
        else
            high = middle;
    }
    return low;
}

QString LineIndex::line(qsizetype index) const
{
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = lineStart(index);
    return m_document.text(start, lineEnd(index) - start);
}

void LineIndex::replaceDocument(const DocumentBuffer &same)
{
    Q_ASSERT(same.size() == m_document.size());
    m_document = same;
    m_window.reset(&m_document);
    m_probe.reset(&m_document);
}

void LineIndex::pushLine(qsizetype start)
{
    if (m_segmentBase.empty() || start - m_segmentBase.back() >= m_segmentUnits) {
        m_segmentBase.push_back(start);
        m_segmentLine.push_back(lineCount());
    }
    if (m_offsets.empty() || qsizetype(m_offsets.back().size()) >= ChunkLines) {
        m_offsets.emplace_back();
        m_offsets.back().reserve(size_t(ChunkLines));
    }
    m_offsets.back().push_back(quint16(start - m_segmentBase.back()));
    ++m_lineCount;
}

void LineIndex::build(const DocumentBuffer &document)
{
    begin(document);
    indexMore(qint64(m_document.size()));
}

void LineIndex::begin(const DocumentBuffer &document)
{
    m_document = document;
    m_window.reset(&m_document);
    m_probe.reset(&m_document);
    const bool large = memoryUsage() >= ReleaseBytes;
    // Segment bases lie at least m_segmentUnits apart, from 0 to the end.
    const size_t segments = size_t(m_document.size() / m_segmentUnits + 1);
    m_segmentBase = std::vector<qint64>();
    m_segmentBase.reserve(segments);
    m_segmentLine = std::vector<qsizetype>();
    m_segmentLine.reserve(segments);
    m_offsets = std::vector<std::vector<quint16>>();
    m_lineCount = 0;
    m_checkX = std::vector<qint64>(size_t(m_document.size() / CheckpointStep + 1), 0);
    // The chunks of a large index lie among other allocations on the heap,
    // where freeing them keeps their pages: they go back to the system here.
    if (large)
        malloc_trim(0);
    m_pass = Pass{};
    m_pass.window.reset(&m_document);
    m_maxWidth = 0;
    pushLine(0);
}

// One unit (or a CR LF, or a surrogate pair) of the pass at i.
inline void LineIndex::indexUnit(const char16_t *s, qsizetype base, qsizetype loaded, qsizetype n, qsizetype &i, qint64 &x)
{
    const qint32 a = m_cells.advances()[s[i - base]];
    if (a >= 0) {
        x += a;
        ++i;
    } else if (a == CellTable::LineEndUnit) {
        m_pass.widest = qMax(m_pass.widest, x);
        x = 0;
        i += (s[i - base] == u'\r' && i + 1 < n && s[i + 1 - base] == u'\n') ? 2 : 1;
        pushLine(i);
    } else if (a == CellTable::TabUnit) {
        x = m_cells.nextTabStop(x);
        ++i;
    } else {
        int length = 1;
        x += m_cells.cellAt(s, i - base, loaded - base, &length).advance; // resolves on first sight
        i += length;
    }
}

// One pass over the document, a chunk at a time, resumed where the last call
// stopped: line starts, the pen position every CheckpointStep units, and the
// widest line. Most stretches of 16 units take the first branch: 16 table
// loads, a sum and one test; from a stretch holding a line end, a tab or a
// unit not yet measured, the units up to that one go one by one.
bool LineIndex::indexMore(qint64 units)
{
    const qsizetype n = qsizetype(m_document.size());
    const qint32 *advance = m_cells.advances();
    const qsizetype checkCount = qsizetype(m_checkX.size());
    Pass &pass = m_pass;
    const qsizetype stop = qsizetype(qMin<qint64>(n, pass.i + qMax<qint64>(1, units)));
    qint64 x = pass.x;
    qsizetype i = pass.i;
    for (;;) {
        // A surrogate pair or CR LF may step over a checkpoint; it then
        // records the pen after the pair (scanStart() steps back over it).
        while (pass.k < checkCount && pass.next <= i) {
            m_checkX[size_t(pass.k++)] = x;
            pass.next += CheckpointStep;
        }
        if (i >= stop)
            break;
        const qsizetype limit = qMin(n, pass.next);
        const qsizetype loaded = qMin(n, limit + 1); // CR LF or a pair may cross the limit
        const qsizetype base = i;
        const char16_t *s = pass.window.load(base, loaded);
        while (i < limit) {
            if (i + Stretch <= limit) {
                const char16_t *u = s + (i - base);
                qint64 sum = 0;
                qint32 marks = 0; // negative when a unit has no plain advance
                for (int j = 0; j < Stretch; ++j) {
                    const qint32 a = advance[u[j]];
                    sum += a;
                    marks |= a;
                }
                if (marks >= 0) {
                    x += sum;
                    i += Stretch;
                    continue;
                }
            }
            // Unit by unit up to and through the first unit that stopped the
            // stretch, then stretches again.
            const qsizetype stretchEnd = qMin(limit, i + Stretch);
            while (i < stretchEnd) {
                const bool plain = advance[s[i - base]] >= 0;
                indexUnit(s, base, loaded, n, i, x);
                if (!plain)
                    break;
            }
        }
    }
    pass.x = x;
    pass.i = i;
    m_maxWidth = qMax(pass.widest, x);
    if (isComplete()) {
        m_offsets.back().shrink_to_fit();
        pass.window.reset(nullptr);
    }
    return isComplete();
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
    if (checkpoint < m_document.size() && QChar::isLowSurrogate(m_probe.at(checkpoint))
        && QChar::isHighSurrogate(m_probe.at(checkpoint - 1))) {
        const char16_t pair[2] = {m_probe.at(checkpoint - 1), m_probe.at(checkpoint)};
        int length = 2;
        *start = checkpoint - 1;
        *x -= m_cells.cellAt(pair, 0, 2, &length).advance;
    }
}

qint64 LineIndex::xAt(qsizetype line, qsizetype position) const
{
    const qsizetype end = lineEnd(line);
    position = qBound(lineStart(line), position, end);
    qsizetype p = 0;
    qint64 x = 0;
    scanStart(line, position, &p, &x);
    return walk(p, x, end, [position](const CellStep &step) { return step.position < position; }).x;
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
    WalkEnd stop = walk(p, pen, end, [x](const CellStep &step) { return step.x + step.width <= x; });
    const CellStep &cell = stop.refused;
    if (nearest && cell.length > 0 && x - stop.x >= (cell.width + 1) / 2) {
        stop.x += cell.width;
        stop.position += cell.length;
    }
    if (cellX)
        *cellX = stop.x;
    return stop.position;
}

qsizetype LineIndex::memoryUsage() const
{
    qsizetype offsets = qsizetype(m_offsets.capacity() * sizeof(std::vector<quint16>));
    for (const std::vector<quint16> &chunk : m_offsets)
        offsets += qsizetype(chunk.capacity() * sizeof(quint16));
    return offsets + qsizetype(m_segmentBase.capacity() * sizeof(qint64) + m_segmentLine.capacity() * sizeof(qsizetype)
                               + m_checkX.capacity() * sizeof(qint64));
}
