// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filechecks.h"
#include "result.h"

#include <QString>
#include <QStringView>

#include <functional>

class QIODevice;

// The two ways a UNICODE file is written.
namespace unicodewriter {

// Writes all size bytes of data, writing on after a short write, so that the
// write that fails sets the system's reason: a file device reports a short
// write as "Unknown error", and so does a buffered one once the disk is full.
bool writeAll(QIODevice &file, const char *data, qint64 size);

// The units a save writes: a text in memory, or `size` units handed out a
// block at a time by read (a failure: they could not be read, and why).
// A reader of the very file a save writes over in place is switched by
// readFromCopy to the copy of it kept first.
struct UnitSource {
    QStringView text;
    qint64 size = 0;
    std::function<Result<void>(qint64 at, char16_t *out, qsizetype n)> read;
    std::function<Result<void>(const QString &copyPath)> readFromCopy;

    qint64 units() const { return read ? size : text.size(); }
};

// Through a temporary file renamed over the old one, keeping its owner,
// group and mode. Falls back to writeInPlace where the folder takes no new
// file but the file itself is writable, or where the owner cannot be kept.
Result<void> writeAtomically(const QString &path, const UnitSource &source, const filechecks::WriteTarget &target);

// Over the existing file itself, so every hard link, the owner and the mode
// stay. A copy of the old contents is taken first; if the write fails, it
// is put back.
Result<void> writeInPlace(const QString &path, const UnitSource &source, const filechecks::WriteTarget &target);

} // namespace unicodewriter
