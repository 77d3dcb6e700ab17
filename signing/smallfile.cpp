// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallfile.h"

#include "filechecks.h"
#include "regularfile.h"
#include "translate.h"

#include <QFileInfo>
#include <QSaveFile>

using quorvale::tr;

namespace smallfile {

Result<QByteArray> read(const QString &path)
{
    Result<regularfile::SmallFile> read = regularfile::readSmall(path, {.maxBytes = maximumSize});
    if (read)
        return std::move(read).value().bytes;
    Error error = read.error();
    if (error.kind == ErrorKind::NotFound)
        error.reason = tr("no such file");
    else if (error.kind == ErrorKind::TooLarge)
        error.reason = tr("is too large (%1 bytes) for a key or signature file").arg(QFileInfo(path).size());
    return error;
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
