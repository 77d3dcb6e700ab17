// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unicodefile.h"

#include "filechecks.h"
#include "regularfile.h"
#include "systemerror.h"
#include "translate.h"

#include <QFile>
#include <QSysInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using quorvale::systemError;
using quorvale::tr;

template <typename Identity>
Identity identityOf(const struct stat &info)
{
    return {quint64(info.st_dev), quint64(info.st_ino), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + qint64(info.st_mtim.tv_nsec)};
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
    return std::shared_ptr<UnicodeFile>(
        new UnicodeFile(path, std::move(fd), identityOf<Identity>(info), firstUnit, units, qMax<qsizetype>(1, blockUnits), qMax<qsizetype>(1, cachedBlocks)));
}

UnicodeFile::UnicodeFile(const QString &path, UniqueFd fd, Identity identity, qint64 firstUnit, qint64 size,
                         qsizetype blockUnits, qsizetype cachedBlocks)
    : m_path(path)
    , m_fd(std::move(fd))
    , m_identity(identity)
    , m_firstUnit(firstUnit)
    , m_size(size)
    , m_blockUnits(blockUnits)
    , m_cachedBlocks(cachedBlocks)
{
}

UnicodeFile::~UnicodeFile() = default;

bool UnicodeFile::changedOnDisk() const
{
    struct stat opened {};
    struct stat named {};
    if (::fstat(m_fd.get(), &opened) != 0 || ::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        return true;
    return !(identityOf<Identity>(opened) == m_identity) || named.st_dev != opened.st_dev
        || named.st_ino != opened.st_ino;
}

bool UnicodeFile::isFileAt(const QString &path) const
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(m_fd.get(), &opened) == 0 && ::stat(QFile::encodeName(path).constData(), &named) == 0
        && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

QString UnicodeFile::failure() const
{
    const QMutexLocker lock(&m_mutex);
    return m_failure.reason;
}

// Reads n units from the file into out: 0, an errno value, or -1 where the
// file ends first (the rest of out is then 0). Touches no member, so reads
// from several threads go on at once.
int UnicodeFile::readFromFile(qint64 at, char16_t *out, qsizetype n) const
{
    char *bytes = reinterpret_cast<char *>(out);
    const qint64 wanted = qint64(n) * 2;
    qint64 filled = 0;
    while (filled < wanted) {
        const ssize_t got = ::pread(m_fd.get(), bytes + filled, size_t(wanted - filled),
                                    off_t((m_firstUnit + at) * 2 + filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            std::memset(bytes + filled, 0, size_t(wanted - filled));
            return got < 0 ? errno : -1;
        }
        filled += got;
    }
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
        qFromLittleEndian<char16_t>(out, n, out);
    return 0;
}

// The caller holds the lock.
const Error &UnicodeFile::noteFailure(int error) const
{
    m_failure = error > 0 ? systemError(m_path, error) : Error{m_path, tr("the file is shorter than when it was opened")};
    return m_failure;
}

const UnicodeFile::Block *UnicodeFile::block(qint64 index) const
{
    auto found = std::find_if(m_blocks.begin(), m_blocks.end(), [index](const Block &b) { return b.index == index; });
    if (found == m_blocks.end()) {
        if (qsizetype(m_blocks.size()) < m_cachedBlocks) {
            found = m_blocks.emplace(m_blocks.end());
        } else {
            found = std::min_element(m_blocks.begin(), m_blocks.end(),
                                     [](const Block &x, const Block &y) { return x.lastUse < y.lastUse; });
        }
        const qint64 start = index * m_blockUnits;
        found->units.resize(size_t(std::min<qint64>(m_blockUnits, m_size - start)));
        found->index = index;
        if (const int error = readFromFile(start, found->units.data(), qsizetype(found->units.size()))) {
            noteFailure(error);
            found->index = -1; // not kept: a later read tries again
            return nullptr;
        }
    }
    found->lastUse = ++m_uses;
    return &*found;
}

Result<void> UnicodeFile::read(qint64 at, char16_t *out, qsizetype n) const
{
    Q_ASSERT(at >= 0 && n >= 0 && at + n <= m_size);
    Result<void> outcome;
    while (n > 0) {
        const qint64 index = at / m_blockUnits;
        const qsizetype offset = qsizetype(at - index * m_blockUnits);
        const qsizetype count = qsizetype(std::min<qint64>(n, m_blockUnits - offset));
        bool direct = false;
        {
            const QMutexLocker lock(&m_mutex);
            auto cached = std::find_if(m_blocks.begin(), m_blocks.end(),
                                       [index](const Block &b) { return b.index == index; });
            const bool few = count <= DirectUnits && count * 4 < m_blockUnits;
            if (cached != m_blocks.end()) {
                cached->lastUse = ++m_uses;
                std::copy_n(cached->units.data() + offset, count, out);
            } else if (count == m_blockUnits || few) {
                // A whole block, as a pass over the document reads them, or the
                // unit or two a pass looks ahead: straight into out, not cached,
                // and without the lock, so passes on several threads overlap.
                direct = true;
            } else if (const Block *b = block(index)) {
                std::copy_n(b->units.data() + offset, count, out);
            } else {
                std::fill_n(out, count, char16_t(0));
                outcome = m_failure; // block() has just noted it
            }
        }
        if (direct) {
            if (const int error = readFromFile(at, out, count)) {
                const QMutexLocker lock(&m_mutex);
                outcome = noteFailure(error);
            }
        }
        at += count;
        out += count;
        n -= count;
    }
    return outcome;
}

qsizetype UnicodeFile::memoryUsage() const
{
    const QMutexLocker lock(&m_mutex);
    qsizetype bytes = 0;
    for (const Block &b : m_blocks)
        bytes += qsizetype(b.units.capacity() * sizeof(char16_t));
    return bytes;
}
