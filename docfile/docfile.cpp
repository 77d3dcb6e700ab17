// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "docfile.h"
#include "translate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QSysInfo>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

using quorvale::tr;

// Creates an empty file where nothing exists yet; O_EXCL semantics, so an
// existing file (or one that appears meanwhile) is never truncated.
Result<void> createIfMissing(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(path))
        return Error{path, file.errorString()};
    return {};
}

// Reads the whole file from byte 0 straight into the text, then drops a
// leading mark: removing the first unit of a QString only moves its start,
// and a read that begins at byte 2 takes about 1.4 times as long.
Result<QString> readUnicode(QFile &file)
{
    QString text(file.size() / 2, Qt::Uninitialized);
    char *bytes = reinterpret_cast<char *>(text.data());
    const qint64 wanted = qint64(text.size()) * 2;
    qint64 filled = 0;
    while (filled < wanted) {
        const qint64 got = file.read(bytes + filled, wanted - filled);
        if (got < 0)
            return Error{file.fileName(), file.errorString()};
        if (got == 0)
            break; // the file shrank while we read it: keep what is there
        filled += got;
    }
    if (filled < wanted)
        text.truncate(filled / 2);
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        auto *units16 = reinterpret_cast<char16_t *>(text.data());
        qFromLittleEndian<char16_t>(units16, text.size(), units16);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// codePage has passed isKnownCodePage().
Result<QString> readAscii(QFile &file, const QString &codePage)
{
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Error{file.fileName(), file.errorString()};
    return QString(decoder.decode(bytes));
}

} // namespace

bool isKnownCodePage(const QString &codePage)
{
    if (codePage.isEmpty())
        return false;
    QStringDecoder decoder(codePage.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return false;
    // Single-byte means every byte gives exactly one unit, whatever follows it.
    // Every byte alone is not enough: UTF-8 and ISO-2022-JP turn each of the
    // 256 bytes in a row into one unit too. Every ordered pair of bytes catches
    // lead and trail bytes and shift sequences.
    QByteArray pairs(2 * 256 * 256, Qt::Uninitialized);
    for (int at = 0, lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            pairs[at++] = char(lead);
            pairs[at++] = char(trail);
        }
    }
    return QString(decoder.decode(pairs)).size() == pairs.size();
}

Result<QString> ReadTextFile(const QString &path, Encoding encoding, const QString &codePage)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given")};
    // A bad setting is found before anything is created on disk.
    if (encoding == Encoding::Ascii && !isKnownCodePage(codePage))
        return Error{path, tr("unknown or not single-byte code page \"%1\"").arg(codePage)};
    if (auto created = createIfMissing(path); !created)
        return created.error();
    if (QFileInfo(path).isDir())
        return Error{path, tr("is a folder, not a file")};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Error{path, file.errorString()};
    return encoding == Encoding::Unicode ? readUnicode(file) : readAscii(file, codePage);
}

Result<UnicodeDocument> OpenUnicodeDocument(const QString &path)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given")};
    if (auto created = createIfMissing(path); !created)
        return created.error();
    Result<std::shared_ptr<UnicodeFile>> opened = UnicodeFile::open(path);
    if (!opened)
        return opened.error();
    return UnicodeDocument(std::move(opened).value());
}

Result<void> WriteUnicodeFile(const QString &path, QStringView text)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given")};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{path, file.errorString()};

    static constexpr char bom[2] = {'\xFF', '\xFE'};
    bool written = file.write(bom, 2) == 2;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        const qint64 bytes = text.size() * 2;
        written = written && file.write(reinterpret_cast<const char *>(text.utf16()), bytes) == bytes;
    } else {
        constexpr qsizetype chunk = 1 << 16;
        char16_t swapped[chunk];
        for (qsizetype at = 0; written && at < text.size(); at += chunk) {
            const qsizetype count = std::min(chunk, text.size() - at);
            qToLittleEndian<char16_t>(text.utf16() + at, count, swapped);
            written = file.write(reinterpret_cast<const char *>(swapped), count * 2) == count * 2;
        }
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

Result<qint64> FileSize(const QString &path)
{
    // std::filesystem keeps the system's reason (ENOENT, ENOTDIR, EACCES, ...).
    const std::filesystem::path native(QFile::encodeName(path).toStdString());
    std::error_code error;
    const auto status = std::filesystem::status(native, error);
    if (error)
        return Error{path, QString::fromStdString(error.message())};
    if (std::filesystem::is_directory(status))
        return Error{path, tr("is a folder, not a file")};
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    if (error)
        return Error{path, QString::fromStdString(error.message())};
    return qint64(size);
}
