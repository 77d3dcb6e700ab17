// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentlines.h"

#include "lineindex.h"

// Answers for lines by number, turning a range within a line into a position in the index's
// document.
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
    const DocumentBuffer &document = m_index.document();
    // A line starting at 100, asked from 5 to 9, gives 4 units at 105. The uncopied string must
    // not outlive the document's buffer.
    const qint64 at = m_index.lineStart(line) + from;
    // A text in memory stays where it is: no copy.
    if (const char16_t *units = document.memoryUnits())
        return QString::fromRawData(reinterpret_cast<const QChar *>(units + at), to - from);
    return document.text(at, to - from);
}
