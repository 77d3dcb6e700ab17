// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "smallfile.h"

#include "fileaccess.h"
#include "pendingfile.h"
#include "regularfile.h"
#include "translate.h"

#include <QFileInfo>

#include <sodium.h>

using quorvale::tr;

namespace smallfile {
namespace {

// Why a file others may read or change is not used as guard's key; empty when it is used.
QString keyRefusal(const QString &path, const struct stat &status, Guard guard)
{
    if (guard == Guard::SecretKey && (fileaccess::readableByOthers(status) || fileaccess::writableByOthers(status)))
        return tr("can be read or changed by users other than its owner, so the secret key is not used. "
                  "Make it private: chmod 600 %1")
            .arg(path);
    // Reading by others is no reason to refuse a public key: mode 0644, which readByAll sets,
    // passes here but is refused for a secret key above.
    if (guard == Guard::PublicKey && fileaccess::writableByOthers(status))
        return tr("can be changed by users other than its owner, so the public key is not used. "
                  "Make it writable by its owner only: chmod go-w %1")
            .arg(path);
    return QString();
}

// Gives read and readKey the same size limit and error wording. The file status stays with the
// bytes because readKey judges the mode from it.
Result<regularfile::SmallFile> readWhole(const QString &path)
{
    Result<regularfile::SmallFile> read = regularfile::readSmall(path, {.maxBytes = maximumSize});
    if (read)
        return read;
    // Only the reason is reworded for these two kinds; the kind itself is kept, so callers can
    // still tell a missing file from other failures.
    Error error = read.error();
    if (error.kind == ErrorKind::NotFound)
        error.reason = tr("no such file");
    else if (error.kind == ErrorKind::TooLarge)
        error.reason = tr("is too large (%1 bytes) for a key or signature file").arg(QFileInfo(path).size());
    return error;
}

} // namespace

// Drops the file status, so no permissions are tested here; key files go through readKey for that.
Result<QByteArray> read(const QString &path)
{
    Result<regularfile::SmallFile> read = readWhole(path);
    if (!read)
        return read.error();
    return std::move(read).value().bytes;
}

Result<QByteArray> readKey(const QString &path, Guard guard)
{
    Result<regularfile::SmallFile> read = readWhole(path);
    if (!read)
        return read.error();
    regularfile::SmallFile file = std::move(read).value();
    // The mode comes from the status returned with the bytes, not from a second look at path, so
    // it belongs to the file that was read even if path has been replaced since.
    if (const QString refusal = keyRefusal(path, file.status, guard); !refusal.isEmpty()) {
        // The refused bytes may be a secret key, so they are wiped before the buffer is released;
        // the compiler does not drop sodium_memzero as it may a plain memset.
        sodium_memzero(file.bytes.data(), size_t(file.bytes.size()));
        return Error{path, refusal, ErrorKind::Permission};
    }
    return std::move(file.bytes);
}

Result<void> write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    Result<PendingFile> pending = PendingFile::write(path, bytes, permissions);
    if (!pending)
        return pending.error();
    // Until commit the file at path is the old one, so the early return above leaves it in place.
    return std::move(pending).value().commit();
}

} // namespace smallfile
