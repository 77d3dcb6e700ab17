// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentlines.h"

#include "lineindex.h"

DocumentLines::DocumentLines(const LineIndex &index)
    : m_index(index)
{
}

qsizetype DocumentLines::lineCount() const
{
    return m_index.lineCount();
}

qsizetype DocumentLines::lineLength(qsizetype line) const
{
    return m_index.lineEnd(line) - m_index.lineStart(line);
}

QString DocumentLines::text(qsizetype line, qsizetype from, qsizetype to) const
{
    return units(lineStart(line) + from, lineStart(line) + to);
}

// While a document in a file is still being indexed, as far as the index has
// got: the lines found so far.
qsizetype DocumentLines::size() const
{
    return m_index.indexedUnits();
}

qsizetype DocumentLines::lineStart(qsizetype line) const
{
    return qsizetype(m_index.lineStart(line));
}

qsizetype DocumentLines::lineAt(qsizetype position) const
{
    return m_index.lineAt(position);
}

QString DocumentLines::units(qsizetype from, qsizetype to) const
{
    const DocumentBuffer &document = m_index.document();
    // A text in memory stays where it is: no copy.
    if (const char16_t *memory = document.memoryUnits())
        return QString::fromRawData(reinterpret_cast<const QChar *>(memory + from), to - from);
    // A file's units go into one buffer used again and again: the finder lets
    // go of a window before it asks for the next, so the buffer is not shared
    // then and no page of it is new.
    const qsizetype n = to - from;
    if (m_buffer.capacity() < n)
        m_buffer = QString(n, Qt::Uninitialized);
    m_buffer.resize(n);
    (void)document.read(from, reinterpret_cast<char16_t *>(m_buffer.data()), n);
    return m_buffer;
}
