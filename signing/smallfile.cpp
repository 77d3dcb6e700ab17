// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallfile.h"

#include "pendingfile.h"
#include "regularfile.h"
#include "translate.h"

#include <QFileInfo>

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
    Result<PendingFile> pending = PendingFile::write(path, bytes, permissions);
    if (!pending)
        return pending.error();
    return std::move(pending).value().commit();
}

} // namespace smallfile
