// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentbuffer.h"

#include "cipher.h"
#include "translate.h"

#include <algorithm>

// Hands out a document's units and applies the cipher to them, each call going to the text in
// memory or to the file-backed document as m_inFile says. The in-memory branches cannot fail and
// do not check the range, so at and n must lie inside the text.
Result<void> DocumentBuffer::read(qint64 at, char16_t *out, qsizetype n, qsizetype *good) const
{
    if (m_inFile)
        return m_document.read(at, out, n, good);
    std::copy_n(memoryUnits() + at, n, out);
    if (good)
        *good = n;
    return {};
}

Result<QString> DocumentBuffer::readText(qint64 at, qsizetype n) const
{
    if (m_inFile)
        return m_document.readText(at, n);
    return text(at, n);
}

Result<void> DocumentBuffer::checkReadable() const
{
    // A text in memory counts all its units as readable and returns here, so the error below,
    // which needs m_document.file(), is built only for a document in a file.
    if (readableUnits() >= size())
        return {};
    return Error{m_document.file()->path(), quorvale::tr("the file changed on disk after it was opened"),
                 ErrorKind::Changed};
}

QString DocumentBuffer::text(qint64 at, qsizetype n) const
{
    if (m_inFile)
        return m_document.text(at, n);
    if (at == 0 && n == m_text.size())
        return m_text; // shared, not copied
    return m_text.sliced(qsizetype(at), n);
}

QString DocumentBuffer::text() const
{
    return m_inFile ? m_document.text() : m_text;
}

void DocumentBuffer::encrypt(QStringView key)
{
    if (m_inFile)
        m_document.encrypt(key);
    else
        EncryptInPlace(m_text, key);
}

void DocumentBuffer::decrypt(QStringView key)
{
    if (m_inFile)
        m_document.decrypt(key);
    else
        DecryptInPlace(m_text, key);
}
