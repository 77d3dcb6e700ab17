// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pendingfile.h"

#include "filechecks.h"
#include "translate.h"
#include "unicodewriter.h"

#include <QSaveFile>

#include <cerrno>

#include <unistd.h>

using quorvale::tr;

PendingFile::PendingFile(std::unique_ptr<QSaveFile> file, const QString &path)
    : m_file(std::move(file))
    , m_path(path)
{
}
PendingFile::PendingFile(PendingFile &&) noexcept = default;
PendingFile &PendingFile::operator=(PendingFile &&) noexcept = default;
// An uncommitted QSaveFile removes its temporary file as it goes.
PendingFile::~PendingFile() = default;

Result<PendingFile> PendingFile::write(const QString &path, const QByteArray &bytes,
                                       QFileDevice::Permissions permissions)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    // A folder, a device or a FIFO is not replaced by a regular file.
    if (auto target = filechecks::inspectWriteTarget(path); !target)
        return target.error();
    auto file = std::make_unique<QSaveFile>(path);
    // Unbuffered, so a full disk fails the write itself, with the system's reason.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error{path, file->errorString()};
    // The temporary file gets the final permissions before any byte is in it.
    if (!file->setPermissions(permissions) || !unicodewriter::writeAll(*file, bytes.constData(), bytes.size()))
        return Error{path, file->errorString()};
    // On disk before it replaces anything: commit() does not report a failed sync.
    if (::fsync(file->handle()) != 0)
        return Error{path, filechecks::systemReason(errno)};
    return PendingFile(std::move(file), path);
}

Result<void> PendingFile::commit()
{
    if (!m_file)
        return Error{m_path, tr("written already")};
    const bool committed = m_file->commit();
    const QString reason = m_file->errorString();
    m_file.reset();
    if (!committed)
        return Error{m_path, reason};
    return {};
}
