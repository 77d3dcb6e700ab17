// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "uniquefd.h"

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

class QFile;

// Reading regular files without ever blocking on anything else: a FIFO
// without a writer, a terminal or a device that never ends.
namespace regularfile {

// A regular file open for reading, and what fstat told of it after the open.
struct Opened {
    UniqueFd fd;
    struct stat status {};
};

// Opens path for reading (O_NONBLOCK, O_NOCTTY, O_CLOEXEC), then refuses what
// the descriptor shows is no regular file, so a name swapped for a FIFO after
// any earlier check is refused too: "is a folder, not a file" or "is not a
// regular file", of kind NotRegular. A failed open gives the system's reason.
Result<Opened> open(const QString &path);
// The same, into file (read only, unbuffered), which closes it from then on.
Result<void> open(QFile &file, const QString &path);

// How readSmall reads.
struct SmallRead {
    qint64 maxBytes = 0; // a larger file is refused (TooLarge), also one that grows past it while read
    bool utf8 = false;   // bytes that are not UTF-8 are refused (Invalid)
    bool bytes = true;   // false: the file is only opened and checked, not read
};

struct SmallFile {
    QByteArray bytes;
    mode_t mode = 0;        // at the open
    struct stat status {}; // fstat of the descriptor read, at the open
};

// Reads a small regular file whole, after the checks of open(). The bytes go
// straight from the descriptor into one buffer, so no copy of a secret key
// lingers in a stream's buffer.
Result<SmallFile> readSmall(const QString &path, const SmallRead &how);

} // namespace regularfile
