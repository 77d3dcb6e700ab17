// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentappender.h"

#include "filechecks.h"
#include "systemerror.h"
#include "translate.h"

#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quorvale::systemError;
using quorvale::tr;

// Units encrypted and written at a time, so a large text is not copied whole.
constexpr qsizetype chunkUnits = 64 * 1024;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why a file of this kind takes no append; nothing for a regular file.
std::optional<Error> refusal(const QString &path, mode_t mode)
{
    if (S_ISDIR(mode))
        return Error{path, tr("is a folder, not a file"), ErrorKind::NotRegular};
    if (!S_ISREG(mode))
        return Error{path, tr("is not a regular file"), ErrorKind::NotRegular};
    return std::nullopt;
}

Error notADocument(const QString &path, const QString &reason)
{
    return Error{path, tr("is not a UNICODE document: %1").arg(reason), ErrorKind::Invalid};
}

Result<void> writeAllAt(int fd, const char *data, qsizetype size, qint64 at, const QString &path)
{
    while (size > 0) {
        const ssize_t written = ::pwrite(fd, data, size_t(size), off_t(at));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return systemError(path, written < 0 ? errno : EIO);
        data += written;
        size -= written;
        at += written;
    }
    return {};
}

} // namespace

DocumentAppender::DocumentAppender(const QString &path, QStringView key)
    : m_path(path)
{
    m_cipher.encrypt(key);
}

Result<DocumentAppender> DocumentAppender::open(const QString &path, QStringView key)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given")};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    DocumentAppender appender(path, key);
    if (auto found = appender.follow(); !found)
        return found.error();
    if (appender.m_file) {
        if (auto bytes = appender.documentBytes(); !bytes)
            return bytes.error();
    }
    return appender;
}

Result<void> DocumentAppender::append(QStringView text)
{
    if (auto found = follow(); !found)
        return found;
    bool created = false;
    if (!m_file) {
        auto made = create();
        if (!made)
            return made.error();
        created = made.value();
    }
    if (auto locked = lock(); !locked) {
        if (created)
            rollBack(0, created);
        return locked;
    }
    const auto unlock = qScopeGuard([this] { ::flock(m_file.get(), LOCK_UN); });

    const Result<qint64> bytes = documentBytes();
    if (!bytes)
        return bytes.error();
    if (text.isEmpty() && bytes.value() > 0)
        return {};
    Result<void> done = writeAt(bytes.value(), text);
    if (done && ::fdatasync(m_file.get()) != 0)
        done = systemError(m_path, errno);
    if (!done)
        rollBack(bytes.value(), created);
    return done;
}

// Waits while another append holds the file.
Result<void> DocumentAppender::lock() const
{
    while (::flock(m_file.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return systemError(m_path, errno);
    }
    return {};
}

// Opens the file the name names now, unless it is the one open already; with
// nothing at the name, none stays open.
Result<void> DocumentAppender::follow()
{
    const QByteArray native = QFile::encodeName(m_path);
    struct stat named {};
    if (::stat(native.constData(), &named) != 0) {
        if (errno != ENOENT)
            return systemError(m_path, errno);
        m_file.reset();
        return {};
    }
    struct stat opened {};
    if (m_file && ::fstat(m_file.get(), &opened) == 0 && sameFile(opened, named))
        return {};
    // Looked at before it is opened, so a device is never opened; and again
    // once it is, in case another file took the name meanwhile.
    if (const auto why = refusal(m_path, named.st_mode))
        return *why;
    UniqueFd file(::open(native.constData(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file)
        return systemError(m_path, errno);
    if (::fstat(file.get(), &opened) != 0)
        return systemError(m_path, errno);
    if (const auto why = refusal(m_path, opened.st_mode))
        return *why;
    m_file = std::move(file);
    return {};
}

// Creates the document where nothing is (through a link, where it points).
// False when another program was first and the name now names its file.
Result<bool> DocumentAppender::create()
{
    const QByteArray target = QFile::encodeName(filechecks::linkTarget(m_path));
    const int fd = ::open(target.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        m_file.reset(fd);
        return true;
    }
    if (errno != EEXIST)
        return systemError(m_path, errno);
    if (auto found = follow(); !found)
        return found.error();
    if (!m_file)
        return systemError(m_path, EEXIST);
    return false;
}

// The open document's length in bytes, once it is found to be a document:
// nothing at all, or FF FE and whole units.
Result<qint64> DocumentAppender::documentBytes() const
{
    struct stat info {};
    if (::fstat(m_file.get(), &info) != 0)
        return systemError(m_path, errno);
    const qint64 bytes = info.st_size;
    if (bytes % 2 != 0)
        return notADocument(m_path, tr("its length (%1 bytes) is odd").arg(bytes));
    if (bytes == 0)
        return bytes;
    char mark[2] = {};
    const ssize_t got = ::pread(m_file.get(), mark, sizeof mark, 0);
    if (got < 0)
        return systemError(m_path, errno);
    if (got != 2 || mark[0] != '\xFF' || mark[1] != '\xFE')
        return notADocument(m_path, tr("it does not begin with the byte-order mark FF FE"));
    return bytes;
}

// The mark where the file is empty, then text encrypted from the unit the
// document ends at.
Result<void> DocumentAppender::writeAt(qint64 bytes, QStringView text) const
{
    qint64 at = bytes;
    if (at == 0) {
        if (auto mark = writeAllAt(m_file.get(), "\xFF\xFE", 2, 0, m_path); !mark)
            return mark;
        at = 2;
    }
    std::vector<char16_t> units(size_t(std::min(chunkUnits, text.size())));
    for (qsizetype done = 0; done < text.size(); done += chunkUnits) {
        const qsizetype count = std::min(chunkUnits, text.size() - done);
        // The mark is no unit: byte at is unit (at - 2) / 2 of the text.
        m_cipher.apply(text.utf16() + done, units.data(), count, (at - 2) / 2);
        qToLittleEndian<char16_t>(units.data(), count, units.data());
        const auto written = writeAllAt(m_file.get(), reinterpret_cast<const char *>(units.data()), count * 2, at, m_path);
        if (!written)
            return written;
        at += count * 2;
    }
    return {};
}

// Puts the file back as the append found it: cut to its old length, and
// removed when the append created it.
void DocumentAppender::rollBack(qint64 bytes, bool created)
{
    if (created) {
        const QByteArray target = QFile::encodeName(filechecks::linkTarget(m_path));
        struct stat named {};
        struct stat opened {};
        if (::stat(target.constData(), &named) == 0 && ::fstat(m_file.get(), &opened) == 0 && sameFile(named, opened))
            ::unlink(target.constData());
    }
    if (::ftruncate(m_file.get(), off_t(bytes)) == 0)
        ::fdatasync(m_file.get());
}

