// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "systemerror.h"

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Checks made before a document file is read or written.
namespace filechecks {

// A name the system holds in bytes that are not valid UTF-8 reaches the
// program with U+FFFD in it; writing that name back would make another file.
Result<void> checkNameUsable(const QString &path);
// The same for a name the program was given as bytes (a command-line
// argument): refused, in the same words, when they are not valid UTF-8.
Result<void> checkNameBytes(QByteArrayView native);

// Whether a and b name one file: the same device and inode where both exist,
// else the same path once links and the folders' own names are resolved.
bool sameFile(const QString &a, const QString &b);

// Whether bytes more bytes can be had from memory (RAM and swap, and the
// process's address-space limit).
bool fitsInMemory(qint64 bytes);
qint64 memoryLimit();

// What a save is about to replace.
struct WriteTarget {
    bool exists = false;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    qint64 size = 0;
};

// Refuses folders, devices, FIFOs, sockets and links into /proc (/dev/stdout
// and the like name another process's open file, not a file to replace).
Result<WriteTarget> inspectWriteTarget(const QString &path);

using quorvale::systemReason;

// The file a chain of symbolic links at path names (path itself when it is no
// link), as an absolute path; a save writes there, so the link stays a link.
QString linkTarget(const QString &path);

} // namespace filechecks
