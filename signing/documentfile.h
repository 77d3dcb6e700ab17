// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "result.h"
#include "uniquefd.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// A document opened once for a signature or a check: every byte of it is read
// through this one descriptor with pread, so a name swapped for another file
// (or a FIFO) during the work changes nothing, and a file cut short gives an
// answer instead of a bus error.
class DocumentFile {
public:
    // Large enough that the read calls cost nothing beside the hash; small
    // enough that a stop is seen within a millisecond or two.
    static constexpr qint64 blockSize = 1 << 20;

    // How a read of the size seen at the open ended.
    enum class End {
        Whole,    // size() bytes, and the file ends there
        CutShort, // the file ended before size(): it was truncated meanwhile
        Grew,     // the file goes on past size(): it was written to meanwhile
    };
    using Consumer = std::function<void(QByteArrayView block)>;

    // Opens path without blocking; a folder, FIFO or device is refused
    // (NotRegular), a missing file reads "no such file" (NotFound).
    static Result<DocumentFile> open(const QString &path);

    const QString &path() const { return m_path; }
    qint64 size() const { return m_size; } // as fstat gave it at the open

    // Hands the file's bytes to took a block at a time, from one buffer.
    // Before every block it gives up once cancel is cancelled (Cancelled).
    Result<End> stream(const CancelToken &cancel, const Consumer &took) const;
    // The same for the bytes from from up to to (at most size()); the end
    // says whether the file ends at to, before it, or goes on past it.
    Result<End> streamRange(qint64 from, qint64 to, const CancelToken &cancel, const Consumer &took) const;
    // Reads the file whole into into, which holds size() bytes; stops as stream() does.
    Result<End> readInto(char *into, const CancelToken &cancel) const;

private:
    DocumentFile(UniqueFd fd, const QString &path, qint64 size);
    // The loop of all three over [from, to): a block goes to where(offset),
    // then to took when set.
    Result<End> readBlocks(qint64 from, qint64 to, const CancelToken &cancel,
                           const std::function<char *(qint64 offset)> &where, const Consumer &took) const;
    // Reads length bytes at offset into into, fewer only at the end of the file.
    Result<qint64> readAt(char *into, qint64 length, qint64 offset) const;

    UniqueFd m_fd;
    QString m_path;
    qint64 m_size = 0;
};
