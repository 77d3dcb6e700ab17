// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodedocument.h"

#include <QSaveFile>
#include <QSysInfo>
#include <QtEndian>

#include <vector>

UnicodeDocument::UnicodeDocument(std::shared_ptr<const UnicodeFile> file)
    : m_file(std::move(file))
{
}

bool UnicodeDocument::read(qint64 at, char16_t *out, qsizetype n) const
{
    Q_ASSERT(at >= 0 && n >= 0 && at + n <= size());
    if (n == 0)
        return true;
    const bool ok = m_file->read(at, out, n);
    m_transform.apply(out, out, n, at);
    return ok;
}

QString UnicodeDocument::text(qint64 at, qsizetype n) const
{
    if (n <= 0)
        return QString();
    QString result(n, Qt::Uninitialized);
    (void)read(at, reinterpret_cast<char16_t *>(result.data()), n);
    return result;
}

Result<void> WriteUnicodeFile(const QString &path, const UnicodeDocument &document)
{
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return Error{path, path.isEmpty() ? QStringLiteral("no file name given") : file.errorString()};
    static constexpr char bom[2] = {'\xFF', '\xFE'};
    bool written = file.write(bom, 2) == 2;
    constexpr qsizetype block = qsizetype(1) << 16;
    std::vector<char16_t> units(static_cast<size_t>(block));
    for (qint64 at = 0; written && at < document.size(); at += block) {
        const qsizetype count = qsizetype(std::min<qint64>(block, document.size() - at));
        if (!document.read(at, units.data(), count)) {
            file.cancelWriting();
            return Error{document.file()->path(), document.file()->failure()};
        }
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            qToLittleEndian<char16_t>(units.data(), count, units.data());
        written = file.write(reinterpret_cast<const char *>(units.data()), count * 2) == count * 2;
    }
    if (!written) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error{path, reason};
    }
    if (!file.commit())
        return Error{path, file.errorString()};
    return {};
}
