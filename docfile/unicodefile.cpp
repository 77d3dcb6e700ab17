// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodefile.h"

#include "blockprint.h"
#include "filechecks.h"
#include "regularfile.h"
#include "systemerror.h"
#include "translate.h"

#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using quorvale::systemError;
using quorvale::tr;

template <typename Status>
Status statusOf(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_ctim.tv_sec) * 1000000000 + qint64(info.st_ctim.tv_nsec),
            qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
}

Error changedError(const QString &path, const QString &reason)
{
    return Error{path, reason, ErrorKind::Changed};
}

} // namespace

Result<std::shared_ptr<UnicodeFile>> UnicodeFile::open(const QString &path, qsizetype blockUnits,
                                                       qsizetype cachedBlocks)
{
    if (path.isEmpty())
        return Error{path, tr("no file name given"), ErrorKind::Invalid};
    if (auto usable = filechecks::checkNameUsable(path); !usable)
        return usable.error();
    Result<regularfile::Opened> opened = regularfile::open(path);
    if (!opened)
        return opened.error();
    auto [fd, info] = std::move(opened).value();
    qint64 units = qint64(info.st_size) / 2;
    char16_t first = 0;
    qint64 firstUnit = 0;
    if (units > 0 && ::pread(fd.get(), &first, 2, 0) == 2 && qFromLittleEndian(first) == 0xFEFF) {
        firstUnit = 1;
        --units;
    }
    return std::shared_ptr<UnicodeFile>(new UnicodeFile(path, std::move(fd), statusOf<Status>(info), firstUnit, units,
                                                        qMax<qsizetype>(1, blockUnits),
                                                        qMax<qsizetype>(1, cachedBlocks)));
}

UnicodeFile::UnicodeFile(const QString &path, UniqueFd fd, const Status &status, qint64 firstUnit, qint64 size,
                         qsizetype blockUnits, qsizetype cachedBlocks)
    : m_path(path)
    , m_fd(std::move(fd))
    , m_opened(status)
    , m_firstUnit(firstUnit)
    , m_size(size)
    , m_blockUnits(blockUnits)
    , m_cachedBlocks(cachedBlocks)
    , m_prints(std::make_shared<Fingerprints>(size_t(blockCount())))
    , m_readable(size)
{
}

UnicodeFile::~UnicodeFile() = default;

Result<std::shared_ptr<UnicodeFile>> UnicodeFile::openCopy(const QString &copyPath) const
{
    Result<std::shared_ptr<UnicodeFile>> opened = open(copyPath, m_blockUnits, m_cachedBlocks);
    if (!opened)
        return opened;
    UnicodeFile &copy = *opened.value();
    if (copy.m_size != m_size || copy.m_firstUnit != m_firstUnit)
        return changedError(m_path, tr("the file changed on disk after it was opened"));
    copy.m_prints = m_prints;
    copy.m_copy = true;
    copy.m_readable.store(readableUnits());
    // The copy was taken before this: an unchanged file now was unchanged then.
    copy.m_trustFirstReads = inspect() == FileChange::None;
    return opened;
}

Result<std::shared_ptr<UnicodeFile>> UnicodeFile::grown(const CancelToken &cancel) const
{
    if (m_copy || inspect() != FileChange::Grew)
        return changedError(m_path, tr("the file changed on disk after it was opened"));
    // A growth during the open's index: taken once the index has read the rest.
    if (!everyBlockPrinted())
        return std::shared_ptr<UnicodeFile>();
    // A writer still writing moves the status under the reads of the new
    // units: a few tries, then the caller's next look.
    constexpr int Tries = 3;
    for (int attempt = 0; attempt < Tries; ++attempt) {
        struct stat now {};
        if (::fstat(m_fd.get(), &now) != 0)
            return systemError(m_path, errno);
        Result<std::shared_ptr<UnicodeFile>> grown = grownAt(statusOf<Status>(now), cancel);
        if (!grown || grown.value())
            return grown;
    }
    return std::shared_ptr<UnicodeFile>();
}

// The file at status: its new blocks read at once, while the status is that
// one (nullptr once it moved), the old last block among them compared.
Result<std::shared_ptr<UnicodeFile>> UnicodeFile::grownAt(const Status &status, const CancelToken &cancel) const
{
    const qint64 units = status.bytes / 2 - m_firstUnit;
    if (units <= m_size) // half a unit more, so far
        return std::shared_ptr<UnicodeFile>();
    UniqueFd fd(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!fd)
        return systemError(m_path, errno);
    std::shared_ptr<UnicodeFile> grown(
        new UnicodeFile(m_path, std::move(fd), status, m_firstUnit, units, m_blockUnits, m_cachedBlocks));
    const qint64 full = m_size / m_blockUnits; // the last partial block is read again, longer
    for (qint64 index = 0; index < full; ++index)
        (*grown->m_prints)[size_t(index)].store((*m_prints)[size_t(index)].load());
    // Every later read of these from disk is compared, whatever the status:
    // a write over them that came with the growth is found at its read.
    grown->m_inheritedBlocks = full;
    std::vector<char16_t> block(static_cast<size_t>(m_blockUnits));
    for (qint64 index = full; index < grown->blockCount(); ++index) {
        if (cancel.isCancelled())
            return Error{m_path, tr("the check was stopped"), ErrorKind::Cancelled};
        if (Result<void> read = grown->readBlock(index, block.data()); !read) {
            if (grown->m_unverifiable.load())
                return std::shared_ptr<UnicodeFile>();
            return read.error();
        }
        // The old last block must begin the new one as it was first read.
        const qsizetype oldPart = index == full ? qsizetype(m_size - full * m_blockUnits) : 0;
        if (oldPart > 0
            && blockprint::of(block.data(), size_t(oldPart) * sizeof(char16_t)) != (*m_prints)[size_t(full)].load())
            return refuse(full, Refusal::Mismatch);
    }
    return grown;
}

bool UnicodeFile::everyBlockPrinted() const
{
    return std::all_of(m_prints->begin(), m_prints->end(),
                       [](const std::atomic<quint64> &print) { return print.load() != 0; });
}

qsizetype UnicodeFile::blockLength(qint64 index) const
{
    return qsizetype(std::min<qint64>(m_blockUnits, m_size - index * m_blockUnits));
}

bool UnicodeFile::isFileAt(const QString &path) const
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(m_fd.get(), &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

Error UnicodeFile::lastFailure() const
{
    const QMutexLocker lock(&m_failureMutex);
    return m_failure;
}

bool UnicodeFile::statusMoved() const
{
    struct stat now {};
    return ::fstat(m_fd.get(), &now) != 0 || !(statusOf<Status>(now) == m_opened);
}

// How the status differs from the open's. A growth alone: the same file,
// longer than opened, and never found shorter (a cut is kept for good).
UnicodeFile::Move UnicodeFile::moveSinceOpen() const
{
    struct stat now {};
    if (::fstat(m_fd.get(), &now) != 0)
        return Move::Other;
    const Status status = statusOf<Status>(now);
    if (status == m_opened)
        return Move::None;
    noteSize(status.bytes);
    if (status.bytes <= m_opened.bytes || status.device != m_opened.device
        || status.inode != m_opened.inode || m_found.load() != FileChange::None || m_unverifiable.load())
        return Move::Other;
    m_grewSeen.store(true, std::memory_order_release);
    return Move::Grew;
}

// A file found shorter than opened: the block holding its new end is gone
// with the rest.
void UnicodeFile::noteSize(qint64 bytes) const
{
    if (bytes >= m_opened.bytes)
        return;
    const qint64 units = std::max<qint64>(0, bytes / 2 - m_firstUnit);
    if (units < m_size) {
        FileChange none = FileChange::None;
        m_found.compare_exchange_strong(none, FileChange::CutShort);
        stopAt(units / m_blockUnits * m_blockUnits,
               changedError(m_path, tr("the file is shorter than when it was opened")));
    }
}

FileChange UnicodeFile::inspect() const
{
    struct stat now {};
    const bool known = ::fstat(m_fd.get(), &now) == 0;
    if (known)
        noteSize(qint64(now.st_size));
    if (const FileChange found = m_found.load(); found != FileChange::None)
        return found;
    struct stat named {};
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileChange::Deleted;
    } else if (named.st_dev != m_opened.device || named.st_ino != m_opened.inode) {
        return FileChange::Replaced;
    }
    if (m_unverifiable.load())
        return FileChange::Rewritten;
    if (!known)
        return FileChange::Touched;
    if (qint64(now.st_size) > m_opened.bytes)
        return FileChange::Grew;
    const Status status = statusOf<Status>(now);
    const QMutexLocker lock(&m_failureMutex);
    return status == m_opened || status == m_verified ? FileChange::None : FileChange::Touched;
}

Result<void> UnicodeFile::checkStillAt(const QString &path) const
{
    FileChange change = isFileAt(path) ? inspect() : FileChange::Replaced;
    // A grown file's older blocks are known as first read only once read again.
    if (change == FileChange::Touched || (change == FileChange::None && m_inheritedBlocks > 0))
        change = verify() ? inspect() : FileChange::Rewritten;
    if (change == FileChange::None)
        return {};
    return changedError(path, tr("the file changed on disk after it was opened"));
}

// A large file is read by several threads at once, each a run of blocks:
// the page cache gives out far more than one thread hashes.
Result<void> UnicodeFile::verify(const CancelToken &cancel) const
{
    struct stat before {};
    const bool known = ::fstat(m_fd.get(), &before) == 0;
    constexpr qint64 BlocksPerThread = 256; // 32 MiB
    constexpr qint64 MostThreads = 8;
    const qint64 blocks = blockCount();
    const qint64 threads = std::clamp<qint64>(std::min<qint64>(blocks / BlocksPerThread, QThread::idealThreadCount()),
                                              1, MostThreads);
    std::vector<Result<void>> outcomes(static_cast<size_t>(threads));
    const auto verifyPart = [&](qint64 k) {
        outcomes[size_t(k)] = verifyBlocks(blocks * k / threads, blocks * (k + 1) / threads, cancel);
    };
    std::vector<std::thread> workers;
    for (qint64 k = 1; k < threads; ++k)
        workers.emplace_back(verifyPart, k);
    verifyPart(0);
    for (std::thread &worker : workers)
        worker.join();
    // The first block that failed says why, wherever it lay.
    for (const Result<void> &outcome : outcomes) {
        if (!outcome)
            return outcome;
    }
    if (known) {
        const QMutexLocker lock(&m_failureMutex);
        m_verified = statusOf<Status>(before);
    }
    return {};
}

// Blocks [first, end) read from disk and compared with what was first read.
Result<void> UnicodeFile::verifyBlocks(qint64 first, qint64 end, const CancelToken &cancel) const
{
    std::vector<char16_t> units(size_t(std::min<qint64>(m_blockUnits, m_size)));
    for (qint64 index = first; index < end; ++index) {
        if (cancel.isCancelled())
            return Error{m_path, tr("the check was stopped"), ErrorKind::Cancelled};
        if (index * m_blockUnits >= readableUnits())
            return stopped();
        if (Result<void> read = readBlock(index, units.data()); !read)
            return read;
    }
    return {};
}

// Reads n units from the file into out and gives how many were read; *error
// gets an errno value where the system failed. The rest of out is 0.
// Touches no member, so reads from several threads go on at once.
qsizetype UnicodeFile::readFromFile(qint64 at, char16_t *out, qsizetype n, int *error) const
{
    char *bytes = reinterpret_cast<char *>(out);
    const qint64 wanted = qint64(n) * 2;
    qint64 filled = 0;
    *error = 0;
    while (filled < wanted) {
        const ssize_t got = ::pread(m_fd.get(), bytes + filled, size_t(wanted - filled),
                                    off_t((m_firstUnit + at) * 2 + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error = got < 0 ? errno : 0;
            std::memset(bytes + filled, 0, size_t(wanted - filled));
            break;
        }
        filled += got;
    }
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        qFromLittleEndian<char16_t>(out, n, out);
    return qsizetype(filled / 2);
}

// A whole block from disk, checked against its fingerprint.
Result<void> UnicodeFile::readBlock(qint64 index, char16_t *out) const
{
    const qsizetype length = blockLength(index);
    int error = 0;
    const qsizetype got = readFromFile(index * m_blockUnits, out, length, &error);
    if (error > 0)
        return refuse(index, Refusal::System, error);
    if (got < length)
        return refuse(index, Refusal::ShortRead);
    return accept(index, out, length);
}

// A write moves the file's status change time before its data lands, so
// while size and times are still those of the open, what was read is the
// version opened: a first read is taken as it, a later one needs no compare.
// A first read after the file only grew is taken too, as the version now on
// disk. That is still one version: an append leaves the opened units as they
// were, and a write over them that came with it is found where it landed: a
// block read before it differs at its next read, every read of a block once
// the status moved being compared (the cache's older blocks read again), and
// the blocks read after it are the file as it is now, as the others still are.
Result<void> UnicodeFile::accept(qint64 index, const char16_t *units, qsizetype length) const
{
    std::atomic<quint64> &slot = (*m_prints)[size_t(index)];
    quint64 first = slot.load(std::memory_order_acquire);
    const Move moved = m_copy ? (m_trustFirstReads ? Move::None : Move::Other) : moveSinceOpen();
    if (first != 0 && moved == Move::None && !m_copy && index >= m_inheritedBlocks)
        return {};
    quint64 print = blockprint::of(units, size_t(length) * sizeof(char16_t));
    if (first == 0) {
        if (moved == Move::Other)
            return refuse(index, Refusal::Unverifiable);
        if (slot.compare_exchange_strong(first, print, std::memory_order_acq_rel))
            return {};
    }
    if (first != print)
        return refuse(index, Refusal::Mismatch);
    return {};
}

// Stops the readable units at the block's start, and says why.
Error UnicodeFile::refuse(qint64 index, Refusal why, int error) const
{
    Error failure;
    FileChange none = FileChange::None;
    switch (why) {
    case Refusal::ShortRead:
        m_found.compare_exchange_strong(none, FileChange::CutShort);
        failure = changedError(m_path, tr("the file is shorter than when it was opened"));
        break;
    case Refusal::Mismatch:
        m_found.compare_exchange_strong(none, FileChange::Rewritten);
        failure = changedError(m_path, tr("the file was written over after it was opened"));
        break;
    case Refusal::Unverifiable:
        m_unverifiable.store(true);
        failure = changedError(m_path, tr("the file changed on disk before this part of it was read"));
        break;
    case Refusal::System:
        failure = systemError(m_path, error);
        break;
    }
    stopAt(index * m_blockUnits, failure);
    const QMutexLocker lock(&m_failureMutex);
    m_failure = failure;
    return failure;
}

void UnicodeFile::stopAt(qint64 units, const Error &why) const
{
    qint64 readable = m_readable.load();
    while (units < readable) {
        if (m_readable.compare_exchange_weak(readable, units)) {
            const QMutexLocker lock(&m_failureMutex);
            m_stop = why;
            return;
        }
    }
}

Error UnicodeFile::stopped() const
{
    const QMutexLocker lock(&m_failureMutex);
    return m_stop.reason.isEmpty() ? changedError(m_path, tr("the file changed on disk after it was opened")) : m_stop;
}

// The caller holds m_mutex; nullptr and *failure when the block cannot be read.
const UnicodeFile::Block *UnicodeFile::load(qint64 index, Error *failure) const
{
    auto found = m_blocks.end();
    if (qsizetype(m_blocks.size()) < m_cachedBlocks) {
        found = m_blocks.emplace(m_blocks.end());
    } else {
        found = std::min_element(m_blocks.begin(), m_blocks.end(),
                                 [](const Block &x, const Block &y) { return x.lastUse < y.lastUse; });
    }
    found->units.resize(size_t(blockLength(index)));
    found->index = -1; // not kept unless it is read as first read
    found->afterGrowth = m_grewSeen.load(std::memory_order_acquire);
    if (Result<void> read = readBlock(index, found->units.data()); !read) {
        *failure = read.error();
        return nullptr;
    }
    found->index = index;
    found->lastUse = ++m_uses;
    return &*found;
}

// A few units of a block straight from disk: while the file's status is that
// of the open they are the version opened, else the block is read whole and
// compared with its fingerprint.
Result<void> UnicodeFile::readFew(qint64 index, qsizetype offset, char16_t *out, qsizetype count) const
{
    int error = 0;
    const qsizetype got = readFromFile(index * m_blockUnits + offset, out, count, &error);
    if (error > 0)
        return refuse(index, Refusal::System, error);
    if (got < count)
        return refuse(index, Refusal::ShortRead);
    if (!m_copy && index >= m_inheritedBlocks && !statusMoved())
        return {};
    std::vector<char16_t> block(size_t(blockLength(index)));
    if (Result<void> read = readBlock(index, block.data()); !read)
        return read;
    std::copy_n(block.data() + offset, count, out);
    return {};
}

// Units [offset, offset + count) of one block.
Result<void> UnicodeFile::readPart(qint64 index, qsizetype offset, char16_t *out, qsizetype count) const
{
    if (index * m_blockUnits >= readableUnits())
        return stopped();
    const bool whole = count == blockLength(index);
    {
        const QMutexLocker lock(&m_mutex);
        // Blocks cached before the file grew are compared again at their next read.
        const bool grew = m_grewSeen.load(std::memory_order_acquire);
        auto cached = std::find_if(m_blocks.begin(), m_blocks.end(), [index, grew](const Block &b) {
            return b.index == index && (b.afterGrowth || !grew);
        });
        if (cached != m_blocks.end()) {
            cached->lastUse = ++m_uses;
            std::copy_n(cached->units.data() + offset, count, out);
            return {};
        }
        if (!whole && (count > DirectUnits || count * 4 >= m_blockUnits)) {
            Error failure;
            const Block *b = load(index, &failure);
            if (!b)
                return failure;
            std::copy_n(b->units.data() + offset, count, out);
            return {};
        }
    }
    // A whole block, as a pass over the document reads them, or the unit or
    // two a pass looks ahead: without the lock, so passes on several threads
    // overlap, and not cached.
    return whole ? readBlock(index, out) : readFew(index, offset, out, count);
}

Result<void> UnicodeFile::read(qint64 at, char16_t *out, qsizetype n, qsizetype *good) const
{
    Q_ASSERT(at >= 0 && n >= 0 && at + n <= m_size);
    const qint64 start = at;
    Result<void> outcome;
    while (n > 0 && outcome) {
        const qint64 index = at / m_blockUnits;
        const qsizetype offset = qsizetype(at - index * m_blockUnits);
        const qsizetype count = qsizetype(std::min<qint64>(n, m_blockUnits - offset));
        outcome = readPart(index, offset, out, count);
        if (outcome) {
            at += count;
            out += count;
            n -= count;
        }
    }
    std::fill_n(out, n, char16_t(0));
    if (good)
        *good = qsizetype(at - start);
    return outcome;
}

qsizetype UnicodeFile::memoryUsage() const
{
    const QMutexLocker lock(&m_mutex);
    qsizetype bytes = qsizetype(m_prints->size() * sizeof(quint64));
    for (const Block &b : m_blocks)
        bytes += qsizetype(b.units.capacity() * sizeof(char16_t));
    return bytes;
}
