// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentbuffer.h"

#include <algorithm>
#include <vector>

// A stretch of a document's units at hand: a pointer into the document's own
// buffer when it is in memory, otherwise units read (and transformed) into a
// buffer of the window's own: from a multiple of readAhead, readAhead units
// and one more (a CR LF or a surrogate pair may cross the edge), so a pass
// over the document reads each block once and straight from the file.
class UnitWindow {
public:
    explicit UnitWindow(qsizetype readAhead)
        : m_readAhead(readAhead)
    {
    }

    // Forgets what was read; the document must outlive the next reset.
    void reset(const DocumentBuffer *document)
    {
        m_document = document;
        m_memory = document ? document->memoryUnits() : nullptr;
        m_units.clear();
        m_start = 0;
    }

    // Units [from, to) of the document, to <= its size; valid until the next
    // load or reset.
    const char16_t *load(qint64 from, qint64 to)
    {
        if (m_memory)
            return m_memory + from;
        if (from < m_start || to > m_start + qint64(m_units.size())) {
            const qint64 start = from - from % m_readAhead;
            const qint64 end = std::min(m_document->size(), std::max(to, start + m_readAhead + 1));
            m_units.resize(size_t(end - start));
            (void)m_document->read(start, m_units.data(), qsizetype(end - start));
            m_start = start;
        }
        return m_units.data() + (from - m_start);
    }

    // One unit; a miss reads around it, as neighbours are asked next.
    char16_t at(qint64 position)
    {
        if (m_memory)
            return m_memory[position];
        if (position < m_start || position >= m_start + qint64(m_units.size()))
            load(std::max<qint64>(0, position - m_readAhead / 2), position + 1);
        return m_units[size_t(position - m_start)];
    }

private:
    qsizetype m_readAhead;
    const DocumentBuffer *m_document = nullptr;
    const char16_t *m_memory = nullptr;
    qint64 m_start = 0;
    std::vector<char16_t> m_units;
};
