// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallfile.h"

#include "filechecks.h"
#include "translate.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

using quorvale::tr;

namespace smallfile {

Result<QByteArray> read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Error{path, tr("no such file")};
    if (info.isDir())
        return Error{path, tr("is a folder, not a file")};
    if (!info.isFile())
        return Error{path, tr("is not a regular file")};
    if (info.size() > maximumSize)
        return Error{path, tr("is too large (%1 bytes) for a key or signature file").arg(info.size())};
    // Opened without blocking and checked again on the descriptor, so a file
    // swapped for a FIFO since the checks above cannot hold the program up.
    // Unbuffered: an unencrypted secret key must not linger in QFile's buffer.
    const Result<int> descriptor = filechecks::openRegularForReading(path);
    if (!descriptor)
        return descriptor.error();
    QFile file;
    if (!file.open(descriptor.value(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor.value());
        return Error{path, file.errorString()};
    }
    QByteArray bytes = file.read(maximumSize + 1);
    if (file.error() != QFileDevice::NoError)
        return Error{path, file.errorString()};
    if (bytes.size() > maximumSize)
        return Error{path, tr("is too large for a key or signature file")};
    return bytes;
}

Result<void> write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    // A folder, a device or a FIFO is not replaced by a regular file.
    if (auto target = filechecks::inspectWriteTarget(path); !target)
        return target.error();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{path, file.errorString()};
    // The temporary file gets the final permissions before any byte is in it.
    if (!file.setPermissions(permissions) || file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error{path, reason};
    }
    if (!file.commit())
        return Error{path, file.errorString()};
    return {};
}

} // namespace smallfile
