// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodedocument.h"

// Stored units are fetched from the file into the caller's buffer and transformed there in place,
// by their position in the document; the two text methods build on that read and differ in what
// they make of a failure.
UnicodeDocument::UnicodeDocument(std::shared_ptr<const UnicodeFile> file, UnitTransform transform)
    : m_file(std::move(file))
    , m_transform(std::move(transform))
{
}

Result<void> UnicodeDocument::read(qint64 at, char16_t *out, qsizetype n, qsizetype *good) const
{
    Q_ASSERT(at >= 0 && n >= 0 && at + n <= size());
    qsizetype read = 0;
    // A document without a file has size 0, so n must be 0 there and m_file is not dereferenced.
    Result<void> outcome = n == 0 ? Result<void>() : m_file->read(at, out, n, &read);
    // Only units read as opened are transformed: 0 units after a failure stay 0.
    m_transform.apply(out, out, read, at);
    if (good)
        *good = read;
    return outcome;
}

QString UnicodeDocument::text(qint64 at, qsizetype n) const
{
    if (n <= 0)
        return QString();
    QString result(n, Qt::Uninitialized);
    qsizetype good = 0;
    if (!read(at, reinterpret_cast<char16_t *>(result.data()), n, &good))
        result.truncate(good);
    return result;
}

Result<QString> UnicodeDocument::readText(qint64 at, qsizetype n) const
{
    if (n <= 0)
        return QString();
    QString result(n, Qt::Uninitialized);
    // The local result named read hides the method, hence this->.
    if (Result<void> read = this->read(at, reinterpret_cast<char16_t *>(result.data()), n); !read)
        return read.error();
    return result;
}
