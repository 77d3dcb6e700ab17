// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"
#include "uniquefd.h"

#include <QMutex>
#include <QString>

#include <memory>
#include <vector>

// A UNICODE file open for reading, by its descriptor: its units as stored,
// read with pread through a small cache of blocks. Not mapped: a file cut
// short under a mapping kills the program, a short read here is only a
// failure. The size is the one found at the open; the descriptor keeps the
// opened file readable when its name is replaced.
class UnicodeFile {
public:
    static constexpr qsizetype DefaultBlockUnits = qsizetype(1) << 16; // 128 KiB
    static constexpr qsizetype DefaultCachedBlocks = 32;
    static constexpr qsizetype DirectUnits = 16; // shorter reads of a block not cached skip the cache

    // Opens a regular file without blocking (a FIFO or device is refused).
    // A leading FF FE is not part of the text; an odd last byte is dropped.
    static Result<std::shared_ptr<UnicodeFile>> open(const QString &path,
                                                     qsizetype blockUnits = DefaultBlockUnits,
                                                     qsizetype cachedBlocks = DefaultCachedBlocks);
    ~UnicodeFile();
    UnicodeFile(const UnicodeFile &) = delete;
    UnicodeFile &operator=(const UnicodeFile &) = delete;

    const QString &path() const { return m_path; }
    qint64 size() const { return m_size; } // units
    qsizetype blockUnits() const { return m_blockUnits; }

    // Copies units [at, at + n) as stored into out. A read the file cannot
    // give (it shrank, the disk failed) fills the rest with 0 and fails.
    Result<void> read(qint64 at, char16_t *out, qsizetype n) const;
    // The reason of the last read that failed, from any thread, for whoever
    // watches the file without making the reads; empty while none has failed.
    QString failure() const;
    // Whether the file was cut, grown or written to, or its name now names
    // another file, since the open.
    bool changedOnDisk() const;
    // Whether path names the file this one reads (the same inode).
    bool isFileAt(const QString &path) const;

    qsizetype memoryUsage() const; // bytes the cache holds

private:
    struct Block {
        qint64 index = -1;
        quint64 lastUse = 0;
        std::vector<char16_t> units;
    };

    struct Identity {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 bytes = 0;
        qint64 modifiedNs = 0;
        friend bool operator==(const Identity &, const Identity &) = default;
    };

    UnicodeFile(const QString &path, UniqueFd fd, Identity identity, qint64 firstUnit, qint64 size,
                qsizetype blockUnits, qsizetype cachedBlocks);
    int readFromFile(qint64 at, char16_t *out, qsizetype n) const;
    const Error &noteFailure(int error) const;
    const Block *block(qint64 index) const; // nullptr when it cannot be read

    QString m_path;
    UniqueFd m_fd;
    Identity m_identity; // at the open
    qint64 m_firstUnit = 0; // 1 when the file starts with FF FE
    qint64 m_size = 0;
    qsizetype m_blockUnits;
    qsizetype m_cachedBlocks;
    mutable QMutex m_mutex; // the cache and the failure; reads of the file itself run unlocked
    mutable std::vector<Block> m_blocks;
    mutable quint64 m_uses = 0;
    mutable Error m_failure; // of the last read that failed
};
