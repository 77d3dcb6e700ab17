// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodewriter.h"
#include "translate.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSysInfo>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace unicodewriter {
namespace {

using quorvale::tr;

// A source's units, read a block at a time, low byte first.
bool writeRead(QIODevice &file, const UnitSource &source, Error *failure)
{
    constexpr qsizetype chunk = 1 << 20; // 2 MiB a read and a write
    std::vector<char16_t> units(static_cast<size_t>(chunk));
    for (qint64 at = 0; at < source.size; at += chunk) {
        const qsizetype count = qsizetype(std::min<qint64>(chunk, source.size - at));
        if (Result<void> read = source.read(at, units.data(), count); !read) {
            *failure = read.error();
            return false;
        }
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            qToLittleEndian<char16_t>(units.data(), count, units.data());
        if (!writeAll(file, reinterpret_cast<const char *>(units.data()), count * 2))
            return false;
    }
    return true;
}

// FF FE, then every unit low byte first, to an unbuffered device. *failure
// gets the error when the units could not be read (else the file's is it).
bool writeUnits(QIODevice &file, const UnitSource &source, Error *failure)
{
    static constexpr char bom[2] = {'\xFF', '\xFE'};
    if (!writeAll(file, bom, 2))
        return false;
    if (source.read)
        return writeRead(file, source, failure);
    const QStringView text = source.text;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
        return writeAll(file, reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    } else {
        constexpr qsizetype chunk = 1 << 16;
        static char16_t swapped[chunk];
        for (qsizetype at = 0; at < text.size(); at += chunk) {
            const qsizetype count = std::min(chunk, text.size() - at);
            qToLittleEndian<char16_t>(text.utf16() + at, count, swapped);
            if (!writeAll(file, reinterpret_cast<const char *>(swapped), count * 2))
                return false;
        }
        return true;
    }
}

// Why writeUnits() failed: the units could not be read (failure, of its
// kind), or else the file could not be written.
Error readOrWriteError(const QString &path, const Error &failure, const QIODevice &file)
{
    if (failure.reason.isEmpty())
        return Error{path, file.errorString()};
    return Error{path, failure.reason, failure.kind};
}

// Gives the new file the old one's owner, group and mode. False when the
// owner cannot be kept (only root may give a file away).
bool keepOwnership(int fd, const filechecks::WriteTarget &target)
{
    if (!target.exists)
        return true;
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return false;
    if ((now.st_uid != target.owner || now.st_gid != target.group) && ::fchown(fd, target.owner, target.group) != 0)
        return false;
    return ::fchmod(fd, target.mode & 07777) == 0;
}

bool copyContents(QFile &from, QFile &to, qint64 size)
{
    QByteArray block(qsizetype(std::min<qint64>(std::max<qint64>(size, 1), 1 << 20)), Qt::Uninitialized);
    if (!from.seek(0) || !to.seek(0))
        return false;
    for (qint64 left = size; left > 0;) {
        const qint64 got = from.read(block.data(), std::min<qint64>(left, block.size()));
        if (got <= 0 || !writeAll(to, block.constData(), got))
            return false;
        left -= got;
    }
    return to.resize(size) && to.flush();
}

} // namespace

bool writeAll(QIODevice &file, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 written = file.write(data, size);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

Result<void> writeAtomically(const QString &path, const UnitSource &source, const filechecks::WriteTarget &target)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A folder that takes no new file may still hold a writable file.
        if (target.exists && ::access(QFile::encodeName(path).constData(), W_OK) == 0)
            return writeInPlace(path, source, target);
        return Error{path, file.errorString()};
    }
    if (!keepOwnership(file.handle(), target)) {
        file.cancelWriting();
        return writeInPlace(path, source, target);
    }
    Error failure;
    if (!writeUnits(file, source, &failure)) {
        const Error error = readOrWriteError(path, failure, file);
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return Error{path, file.errorString()};
    return {};
}

Result<void> writeInPlace(const QString &path, const UnitSource &source, const filechecks::WriteTarget &target)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return Error{path, file.errorString()};

    QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("quorvale-old-XXXXXX")));
    if (!copy.open() || !copyContents(file, copy, target.size))
        return Error{path, tr("no copy of the old file could be kept in %1 before writing over it "
                              "(%2); nothing was changed")
                               .arg(QDir::tempPath(), copy.errorString())};

    // A document read from this very file reads the copy from now on.
    if (source.readFromCopy) {
        if (Result<void> switched = source.readFromCopy(copy.fileName()); !switched) {
            if (switched.error().kind == ErrorKind::Changed)
                return Error{path, switched.error().reason, ErrorKind::Changed};
            return Error{path, tr("the copy of the old file in %1 could not be read; nothing was changed")
                                   .arg(QDir::tempPath())};
        }
    }

    // On disk before the copy goes, as QSaveFile's commit has it.
    Error error;
    Error failure;
    if (file.seek(0) && writeUnits(file, source, &failure) && file.resize(2 + source.units() * 2)) {
        if (::fsync(file.handle()) == 0)
            return {};
        error = Error{path, filechecks::systemReason(errno)};
    } else {
        error = readOrWriteError(path, failure, file);
    }
    if (copyContents(copy, file, target.size))
        return error;
    copy.setAutoRemove(false);
    return Error{path, tr("%1; the old contents could not be put back and are kept in %2")
                           .arg(error.reason, copy.fileName())};
}

} // namespace unicodewriter
