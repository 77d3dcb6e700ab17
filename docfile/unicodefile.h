// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "result.h"
#include "uniquefd.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

// How the file on disk differs from the one opened, as far as is known.
enum class FileChange {
    None,      // as opened (its status may have changed, with every block found as first read)
    Touched,   // its status changed at the opened size: only a read of every block tells a write from a chmod
    Grew,      // longer, with every block read again so far as first read
    CutShort,  // shorter: the blocks from the one holding its new end on are gone
    Rewritten, // a block no longer reads as first read, or was first read only after a change
    Replaced,  // its name names another file now; the one opened still reads as opened
    Deleted,   // its name names nothing now; the same
};

// A UNICODE file open for reading, by its descriptor: its units as stored,
// read with pread through a small cache of blocks. Not mapped: a file cut
// short under a mapping kills the program, a short read here is only a
// failure. The size is the one found at the open; the descriptor keeps the
// opened file readable when its name is replaced.
//
// One version or none: a block's XXH3 fingerprint (8 bytes) is taken when it
// is first read from disk, while the file's size and status times are still
// those of the open, or moved by a growth alone (a log appended to while its
// open's index runs); a later read of it from disk once they have moved must
// match it. A block that cannot be read so (cut short, written over, first
// read after another change) is never given out: reads from its start on fail
// with ErrorKind::Changed, and readableUnits() stops there for good.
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
    // The copy of this file at copyPath (a save in place keeps one), read as
    // this file is: its blocks must match this file's fingerprints, and one
    // this file has not read yet is taken only while this file is unchanged.
    Result<std::shared_ptr<UnicodeFile>> openCopy(const QString &copyPath) const;
    // This file at the size it has grown to, when it only grew: the old last
    // block still as first read, the new units after the old end. The new
    // one reads through a duplicate of the descriptor, shares the path and
    // inode, and keeps the full blocks' fingerprints (the last partial
    // block's is taken again, longer), comparing every later read of those
    // blocks with them, so a growth costs what its new units cost and a
    // write over an older block is found where it is read; this one is left
    // as it was. Fails
    // (ErrorKind::Changed) when the file did not only grow; nullptr while it
    // grew by less than a unit, a writer goes on writing as the new units are
    // read, or a block was never read yet (the open's index still runs).
    Result<std::shared_ptr<UnicodeFile>> grown(const CancelToken &cancel = {}) const;
    ~UnicodeFile();
    UnicodeFile(const UnicodeFile &) = delete;
    UnicodeFile &operator=(const UnicodeFile &) = delete;

    const QString &path() const { return m_path; }
    qint64 size() const { return m_size; } // units, at the open
    qsizetype blockUnits() const { return m_blockUnits; }
    // Units from the start that still read as they were first read: size()
    // until a read or inspect() finds otherwise. It never grows.
    qint64 readableUnits() const { return m_readable.load(std::memory_order_acquire); }

    // Copies units [at, at + n) as first read into out. Where a block cannot
    // be read so, the read stops at its start: *good (when given) gets the
    // units copied, the rest of out is 0, and the error says why.
    Result<void> read(qint64 at, char16_t *out, qsizetype n, qsizetype *good = nullptr) const;
    // Reads every block from disk and compares it with what was first read,
    // until one differs or cancel is cancelled: after a change of status,
    // whether the units changed too.
    Result<void> verify(const CancelToken &cancel = {}) const;
    // What differs now from the file opened, by its status, its name and what
    // the reads found. A file found shorter stops readableUnits() at once.
    FileChange inspect() const;
    // Fails (ErrorKind::Changed) unless path names this file still as opened:
    // its size, and every block as first read (read again if its status moved).
    Result<void> checkStillAt(const QString &path) const;

    // The last read that failed, from any thread, for whoever watches the
    // file without making the reads; an empty reason while none has failed.
    Error lastFailure() const;
    QString failure() const { return lastFailure().reason; }
    // Whether path names the file this one reads (the same inode).
    bool isFileAt(const QString &path) const;

    qsizetype memoryUsage() const; // bytes the cache and the fingerprints hold

private:
    struct Block {
        qint64 index = -1;
        quint64 lastUse = 0;
        bool afterGrowth = false; // loaded once the file was seen grown
        std::vector<char16_t> units;
    };

    // What fstat tells of a file: its inode, and what a write or chmod moves.
    struct Status {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 bytes = 0;
        qint64 changedNs = 0;
        qint64 modifiedNs = 0;
        friend bool operator==(const Status &, const Status &) = default;
    };

    enum class Refusal { ShortRead, Mismatch, Unverifiable, System };
    enum class Move { None, Grew, Other }; // of the status since the open

    // One a block, 0 until the block is first read; shared with a copy.
    using Fingerprints = std::vector<std::atomic<quint64>>;

    UnicodeFile(const QString &path, UniqueFd fd, const Status &status, qint64 firstUnit, qint64 size,
                qsizetype blockUnits, qsizetype cachedBlocks);
    qint64 blockCount() const { return (m_size + m_blockUnits - 1) / m_blockUnits; }
    qsizetype blockLength(qint64 index) const;
    Result<void> readPart(qint64 index, qsizetype offset, char16_t *out, qsizetype count) const;
    Result<void> readBlock(qint64 index, char16_t *out) const;
    Result<void> verifyBlocks(qint64 first, qint64 end, const CancelToken &cancel) const;
    Result<void> readFew(qint64 index, qsizetype offset, char16_t *out, qsizetype count) const;
    qsizetype readFromFile(qint64 at, char16_t *out, qsizetype n, int *error) const;
    Result<void> accept(qint64 index, const char16_t *units, qsizetype length) const;
    Error refuse(qint64 index, Refusal why, int error = 0) const;
    void stopAt(qint64 units, const Error &why) const;
    Error stopped() const;
    bool statusMoved() const;
    Move moveSinceOpen() const;
    void noteSize(qint64 bytes) const;
    Result<std::shared_ptr<UnicodeFile>> grownAt(const Status &status, const CancelToken &cancel) const;
    bool everyBlockPrinted() const;
    const Block *load(qint64 index, Error *failure) const; // the caller holds m_mutex

    QString m_path;
    UniqueFd m_fd;
    Status m_opened;
    qint64 m_firstUnit = 0; // 1 when the file starts with FF FE
    qint64 m_size = 0;
    qsizetype m_blockUnits;
    qsizetype m_cachedBlocks;
    std::shared_ptr<Fingerprints> m_prints;
    bool m_copy = false;           // of another file: every block compared with its fingerprints
    bool m_trustFirstReads = true; // false for a copy taken after that file's status moved
    qint64 m_inheritedBlocks = 0;  // of a grown file: blocks first read before it grew, always compared
    mutable std::atomic<qint64> m_readable;
    mutable std::atomic<FileChange> m_found{FileChange::None}; // CutShort or Rewritten, once found
    mutable std::atomic<bool> m_unverifiable{false};           // a block was first read after a change
    mutable std::atomic<bool> m_grewSeen{false};               // the status was found moved by a growth alone
    mutable QMutex m_mutex; // the cache; reads of the file itself run unlocked
    mutable std::vector<Block> m_blocks;
    mutable quint64 m_uses = 0;
    mutable QMutex m_failureMutex; // what follows
    mutable Error m_failure;       // of the last read that failed
    mutable Error m_stop;          // why readableUnits() stopped where it did
    mutable std::optional<Status> m_verified; // at the start of the last verify() that found every block
};
