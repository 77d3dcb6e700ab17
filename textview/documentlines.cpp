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
    // The units stay where the view keeps them: no copy.
    const QStringView units = m_index.text().sliced(m_index.lineStart(line) + from, to - from);
    return QString::fromRawData(reinterpret_cast<const QChar *>(units.utf16()), units.size());
}
