// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "pipeline.h"

#include "filechecks.h"
#include "plaintextstream.h"
#include "translate.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <poll.h>
#include <unistd.h>

namespace pipeline {

namespace {

using quorvale::tr;

// More than any document holds: a stream without end is refused, not spooled
// until the disk is full.
constexpr qint64 maxInputBytes = qint64(4) << 30;
// Units converted and written at a time, so a large text is not copied whole.
constexpr qsizetype chunkUnits = 64 * 1024;

QString standardInput()
{
    return tr("standard input");
}

QString standardOutput()
{
    return tr("standard output");
}

using filechecks::systemReason;

Result<void> writeAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return Error{standardOutput(), systemReason(errno)};
        data += written;
        size -= written;
    }
    return {};
}

// Where output goes: standard output, or a QSaveFile that replaces the file
// only once everything is written.
class Sink {
public:
    explicit Sink(const QString &out)
        : m_file(out)
    {
    }

    Result<void> open()
    {
        if (isStandardStream(m_file.fileName()))
            return {};
        // A link is followed, as document saves do; a device or a FIFO is not replaced.
        if (auto target = filechecks::inspectWriteTarget(m_file.fileName()); !target)
            return target.error();
        m_file.setFileName(filechecks::linkTarget(m_file.fileName()));
        if (!m_file.open(QIODevice::WriteOnly))
            return Error{m_file.fileName(), m_file.errorString()};
        return {};
    }

    Result<void> write(const QByteArray &bytes)
    {
        if (!m_file.isOpen())
            return writeAll(STDOUT_FILENO, bytes.constData(), bytes.size());
        if (m_file.write(bytes) != bytes.size())
            return Error{m_file.fileName(), m_file.errorString()};
        return {};
    }

    Result<void> finish()
    {
        if (m_file.isOpen() && !m_file.commit())
            return Error{m_file.fileName(), m_file.errorString()};
        return {};
    }

private:
    QSaveFile m_file;
};

// Copies standard input into file, refusing more than maxInputBytes.
Result<void> spool(QFile &file)
{
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer.data(), size_t(buffer.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return quorvale::systemError(standardInput(), errno);
        if (got == 0)
            return {};
        total += got;
        if (total > maxInputBytes)
            return Error{standardInput(),
                         tr("holds more than %1 bytes, more than a document holds").arg(maxInputBytes)};
        // The text is read into memory afterwards: stop as soon as it cannot fit.
        if (!filechecks::fitsInMemory(total))
            return Error{standardInput(), tr("holds more than fits in memory")};
        if (file.write(buffer.constData(), got) != got)
            return Error{file.fileName(), file.errorString()};
    }
}

// How long whole lines wait while input keeps coming, and how many units
// they may grow to, before they are given all the same.
constexpr int maxLineWaitMs = 1000;
constexpr qsizetype maxWaitingUnits = qsizetype(1) << 20;

// Whether standard input has bytes (or its end) to read within waitMs
// milliseconds (0: now, -1: waits until it has).
Result<bool> inputReady(int waitMs)
{
    pollfd in{STDIN_FILENO, POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&in, 1, waitMs);
        if (ready >= 0)
            return ready > 0;
        if (errno != EINTR)
            return quorvale::systemError(standardInput(), errno);
    }
}

// Standard input's text as it comes, held until its whole lines are taken.
class LineFollower {
public:
    LineFollower(Encoding encoding, const QString &codePage)
        : m_stream(encoding, codePage),
          m_buffer(64 * 1024, Qt::Uninitialized)
    {
    }

    bool holdsLines() const { return m_whole > 0; }
    // Whole lines have waited long enough, or grown large enough.
    bool linesDue() const { return m_whole > 0 && (m_due.hasExpired() || m_whole >= maxWaitingUnits); }

    // Reads and decodes what standard input has; false at its end.
    Result<bool> readMore()
    {
        ssize_t got = -1;
        do {
            got = ::read(STDIN_FILENO, m_buffer.data(), size_t(m_buffer.size()));
        } while (got < 0 && errno == EINTR);
        if (got < 0)
            return Error{standardInput(), systemReason(errno)};
        if (got == 0)
            return false;
        auto piece = m_stream.decode(QByteArrayView(m_buffer.constData(), got));
        if (!piece)
            return Error{standardInput(), piece.error().reason};
        m_text += piece.value();
        if (const qsizetype lineEnd = piece.value().lastIndexOf(u'\n'); lineEnd >= 0) {
            if (m_whole == 0)
                m_due.setRemainingTime(maxLineWaitMs);
            m_whole = m_text.size() - piece.value().size() + lineEnd + 1;
        }
        return true;
    }

    Result<void> takeLines(const std::function<Result<void>(QStringView)> &take)
    {
        const auto taken = take(QStringView(m_text).first(m_whole));
        m_text.remove(0, std::exchange(m_whole, 0));
        return taken;
    }

    // The end of the input: all the rest.
    Result<void> takeRest(const std::function<Result<void>(QStringView)> &take, TextReadNotes *notes)
    {
        auto rest = m_stream.finish();
        if (!rest)
            return Error{standardInput(), rest.error().reason};
        if (notes)
            *notes = m_stream.notes();
        m_text += rest.value();
        m_whole = m_text.size();
        return take(m_text);
    }

private:
    PlainTextStream m_stream;
    QByteArray m_buffer;
    QString m_text;       // decoded and not yet taken
    qsizetype m_whole = 0; // how many of its first units are whole lines
    QDeadlineTimer m_due; // when they are given even though input keeps coming
};

} // namespace

Result<void> followText(Encoding encoding, const QString &codePage, TextReadNotes *notes,
                        const std::function<Result<void>(QStringView)> &take, const Quiet &quiet)
{
    LineFollower lines(encoding, codePage);
    for (;;) {
        const bool holding = lines.holdsLines();
        const Result<bool> ready = inputReady(holding ? 0 : quiet.waitMs ? quiet.waitMs() : -1);
        if (!ready)
            return ready.error();
        if (!ready.value()) { // nothing more waits: the lines go now, or quiet time passed
            if (auto taken = holding ? lines.takeLines(take) : quiet.idle(); !taken)
                return taken;
            continue;
        }
        const Result<bool> more = lines.readMore();
        if (!more)
            return more.error();
        if (!more.value())
            return lines.takeRest(take, notes);
        if (lines.linesDue()) {
            if (auto taken = lines.takeLines(take); !taken)
                return taken;
        }
    }
}

Result<QString> readText(const QString &in, Encoding encoding, const QString &codePage, TextReadNotes *notes)
{
    if (!isStandardStream(in))
        return ReadTextFile(in, encoding, codePage, notes);
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/quorvale-admin.XXXXXX"));
    if (!copy.open())
        return Error{standardInput(), tr("cannot make a temporary copy (%1)").arg(copy.errorString())};
    if (auto spooled = spool(copy); !spooled)
        return spooled.error();
    if (!copy.flush())
        return Error{copy.fileName(), copy.errorString()};
    auto read = ReadTextFile(copy.fileName(), encoding, codePage, notes);
    if (!read)
        return Error{standardInput(), read.error().reason};
    return read;
}

Result<void> writeDocument(const QString &out, QStringView text)
{
    if (!isStandardStream(out))
        return WriteUnicodeFile(out, text);
    if (::isatty(STDOUT_FILENO))
        return Error{standardOutput(), tr("is a terminal, and a UNICODE document is binary. Send it into a "
                                          "file or a pipe")};
    if (auto mark = writeAll(STDOUT_FILENO, "\xFF\xFE", 2); !mark)
        return mark;
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); at += chunkUnits) {
        const QStringView chunk = text.mid(at, chunkUnits);
        bytes.resize(chunk.size() * 2);
        qToLittleEndian<char16_t>(chunk.utf16(), chunk.size(), bytes.data());
        if (auto written = writeAll(STDOUT_FILENO, bytes.constData(), bytes.size()); !written)
            return written;
    }
    return {};
}

Result<void> writeUtf8(const QString &out, QStringView text)
{
    Sink sink(out);
    if (auto opened = sink.open(); !opened)
        return opened;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (qsizetype at = 0, length = 0; at < text.size(); at += length) {
        // A chunk never ends between the two halves of a surrogate pair.
        length = std::min(chunkUnits, text.size() - at);
        if (at + length < text.size() && QChar::isHighSurrogate(text[at + length - 1].unicode())
            && QChar::isLowSurrogate(text[at + length].unicode()))
            ++length;
        if (auto written = sink.write(utf8.encode(text.mid(at, length))); !written)
            return written;
    }
    return sink.finish();
}

} // namespace pipeline
