// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documentfile.h"

#include "regularfile.h"
#include "systemerror.h"
#include "translate.h"

#include <cerrno>
#include <memory>

#include <unistd.h>

using quorvale::tr;

// Reads an opened document in blocks at absolute offsets and reports whether it still ends where
// it did at the open. open() fixes the descriptor and the size; stream(), streamRange() and
// readInto() choose only the range and where the bytes land. All of them run through readBlocks(),
// which fetches each block with readAt(). No file position is used, so one read does not disturb
// the next.
DocumentFile::DocumentFile(UniqueFd fd, const QString &path, qint64 size)
    : m_fd(std::move(fd)), m_path(path), m_size(size)
{
}

Result<DocumentFile> DocumentFile::open(const QString &path)
{
    Result<regularfile::Opened> opened = regularfile::open(path);
    if (!opened) {
        // A copy, so the reason can be reworded while the kind stays for callers to test.
        Error error = opened.error();
        if (error.kind == ErrorKind::NotFound)
            error.reason = tr("no such file");
        else if (error.kind == ErrorKind::NotRegular)
            error.reason = tr("is not a regular file");
        return error;
    }
    const qint64 size = opened.value().status.st_size;
    return DocumentFile(std::move(opened).value().fd, path, size);
}

Result<DocumentFile::End> DocumentFile::stream(const CancelToken &cancel, const Consumer &took) const
{
    return streamRange(0, m_size, cancel, took);
}

Result<DocumentFile::End> DocumentFile::streamRange(qint64 from, qint64 to, const CancelToken &cancel,
                                                    const Consumer &took) const
{
    // The buffer is overwritten by every block, so a consumer must copy what it wants to keep
    // after its call returns.
    const auto block = std::make_unique_for_overwrite<char[]>(std::size_t(blockSize));
    return readBlocks(from, qMin(to, m_size), cancel, [&block](qint64) { return block.get(); }, took);
}

Result<DocumentFile::End> DocumentFile::readInto(char *into, const CancelToken &cancel) const
{
    // Each block lands at its own offset in the caller's memory; the empty consumer means nobody
    // is called.
    return readBlocks(0, m_size, cancel, [into](qint64 offset) { return into + offset; }, {});
}

Result<DocumentFile::End> DocumentFile::readBlocks(qint64 from, qint64 to, const CancelToken &cancel,
                                                   const std::function<char *(qint64 offset)> &where,
                                                   const Consumer &took) const
{
    // Asked once more after the last block: what follows may take long.
    for (qint64 offset = from, wanted = 0;; offset += wanted) {
        if (cancel.isCancelled())
            return Error{m_path, tr("the check was stopped"), ErrorKind::Cancelled};
        if (offset >= to)
            break;
        // A file of 2,500,000 bytes is read as 1,048,576, 1,048,576 and 402,848 bytes.
        wanted = qMin(blockSize, to - offset);
        char *const block = where(offset);
        const Result<qint64> got = readAt(block, wanted, offset);
        if (!got)
            return got.error();
        // The short block is not handed on, but earlier ones were, so the consumer's result must
        // be dropped.
        if (got.value() < wanted)
            return End::CutShort;
        if (took)
            took(QByteArrayView(block, wanted));
    }
    // One byte more than fstat counted is a file still being written.
    char after = 0;
    // Probes at to, not at m_size: a range that stops inside the file normally ends as Grew.
    const Result<qint64> more = readAt(&after, 1, to);
    if (!more)
        return more.error();
    return more.value() > 0 ? End::Grew : End::Whole;
}

Result<qint64> DocumentFile::readAt(char *into, qint64 length, qint64 offset) const
{
    qint64 done = 0;
    while (done < length) {
        // pread may return less than asked before the end of the file, so the loop asks for the
        // rest; only 0 means the end.
        const ssize_t got = ::pread(m_fd.get(), into + done, std::size_t(length - done), off_t(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return quorvale::systemError(m_path, errno);
        if (got == 0)
            break;
        done += got;
    }
    return done;
}
