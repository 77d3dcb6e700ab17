// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"

#include "systemerror.h"
#include "translate.h"

#include <QByteArrayView>
#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace regularfile {

namespace {

using quorvale::systemError;
using quorvale::tr;

// Opens files and judges them by the descriptor obtained, not by a second look at the path. The
// QFile overload and readSmall both start from open(path) and pass its error on. readSmall then
// compares the size fstat gave, reads through readAll, and checks UTF-8 last, over the complete
// bytes.
Error tooLarge(const QString &path, qint64 maxBytes)
{
    return Error{path, tr("is larger than %1 bytes, more than such a file holds").arg(maxBytes), ErrorKind::TooLarge};
}

// Reads fd to its end into bytes, which holds one byte more than the most
// taken: filling it means the file is too large.
Result<QByteArray> readAll(int fd, const QString &path, qint64 maxBytes)
{
    // With maxBytes 10 the buffer holds 11: a 10-byte file leaves room for one more read, which
    // returns 0 and ends the loop, while an 11th byte trips the limit. The spare byte also keeps
    // read from being asked for 0 bytes, whose result of 0 would look like the end of the file.
    QByteArray bytes(qsizetype(maxBytes) + 1, Qt::Uninitialized);
    qsizetype length = 0;
    for (;;) {
        const ssize_t got = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
        // A signal arrived before any data was read, so length is unchanged and the same read is
        // repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return systemError(path, errno);
        if (got == 0)
            break;
        length += got;
        if (length > maxBytes)
            return tooLarge(path, maxBytes);
    }
    bytes.truncate(length);
    return bytes;
}

} // namespace

Result<Opened> open(const QString &path)
{
    Opened file;
    file.fd.reset(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // The new file held no descriptor, so reset closed nothing and errno is still the one ::open
    // set.
    if (!file.fd || ::fstat(file.fd.get(), &file.status) != 0)
        return systemError(path, errno);
    if (S_ISDIR(file.status.st_mode))
        return Error{path, tr("is a folder, not a file"), ErrorKind::NotRegular};
    if (!S_ISREG(file.status.st_mode))
        return Error{path, tr("is not a regular file"), ErrorKind::NotRegular};
    return file;
}

Result<void> open(QFile &file, const QString &path)
{
    Result<Opened> opened = open(path);
    if (!opened)
        return opened.error();
    UniqueFd fd = std::move(opened).value().fd;
    // Until this succeeds fd remains the owner and closes the descriptor on the error return;
    // without the release afterwards it would be closed twice.
    if (!file.open(fd.get(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return Error{path, file.errorString()};
    (void)fd.release(); // file has it now
    return {};
}

Result<SmallFile> readSmall(const QString &path, const SmallRead &how)
{
    const Result<Opened> opened = open(path);
    if (!opened)
        return opened.error();
    // Refuses a file already too large before a buffer is allocated, and applies even when no
    // bytes are wanted; growth after the open is caught in readAll.
    if (opened.value().status.st_size > how.maxBytes)
        return tooLarge(path, how.maxBytes);
    SmallFile contents;
    contents.mode = opened.value().status.st_mode;
    contents.status = opened.value().status;
    if (!how.bytes)
        return contents;
    Result<QByteArray> bytes = readAll(opened.value().fd.get(), path, how.maxBytes);
    if (!bytes)
        return bytes.error();
    contents.bytes = std::move(bytes).value();
    if (how.utf8 && !QByteArrayView(contents.bytes).isValidUtf8())
        return Error{path, tr("is not UTF-8 text"), ErrorKind::Invalid};
    return contents;
}

} // namespace regularfile
