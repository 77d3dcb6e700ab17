// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodedocument.h"

UnicodeDocument::UnicodeDocument(std::shared_ptr<const UnicodeFile> file, UnitTransform transform)
    : m_file(std::move(file))
    , m_transform(std::move(transform))
{
}

Result<void> UnicodeDocument::read(qint64 at, char16_t *out, qsizetype n) const
{
    Q_ASSERT(at >= 0 && n >= 0 && at + n <= size());
    if (n == 0)
        return {};
    Result<void> read = m_file->read(at, out, n);
    m_transform.apply(out, out, n, at);
    return read;
}

QString UnicodeDocument::text(qint64 at, qsizetype n) const
{
    if (n <= 0)
        return QString();
    QString result(n, Qt::Uninitialized);
    (void)read(at, reinterpret_cast<char16_t *>(result.data()), n);
    return result;
}
