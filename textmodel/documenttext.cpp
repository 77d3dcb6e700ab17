// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documenttext.h"

DocumentText::DocumentText(DocumentBuffer document, qsizetype from)
    : m_document(std::move(document))
    , m_from(qBound<qsizetype>(0, from, qsizetype(m_document.size())))
{
}

qsizetype DocumentText::size() const
{
    return qsizetype(m_document.size()) - m_from;
}

QStringView DocumentText::read(qsizetype from, qsizetype to) const
{
    from += m_from;
    to += m_from;
    // A text in memory stays where it is: no copy.
    if (const char16_t *memory = m_document.memoryUnits())
        return QStringView(memory + from, to - from);
    // A file's units go into one buffer used again and again, so no page of
    // it is new.
    const qsizetype n = to - from;
    if (m_buffer.capacity() < n)
        m_buffer = QString(n, Qt::Uninitialized);
    m_buffer.resize(n);
    (void)m_document.read(from, reinterpret_cast<char16_t *>(m_buffer.data()), n);
    return m_buffer;
}
