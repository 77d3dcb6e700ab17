// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// ReadTextFile (UNICODE, and ASCII with and without its notes) and
// WriteUnicodeFile of 1, 64 and 256 MiB documents
// (a document saved from its file also of 1 GiB) beside raw reads and writes
// of the same bytes. Files live in a temporary folder under $TMPDIR (default
// /tmp), so reads come from the page cache.
//
// Counters:
//   raw_ms      a raw read (readAll) or raw write (write+fdatasync: QSaveFile::commit
//               syncs the data before it renames the file) of the same size,
//               made in each iteration beside the call (which goes first alternates)
//   time_x_raw  the call's time / that iteration's raw_ms, the geometric mean
//               over the iterations (the second of two writes is often the
//               slower, so the turns cancel out); the time shown is the call's alone
//   peak_MiB    how far the resident set rose above where it stood before one
//               call (VmHWM after resetting it through /proc/self/clear_refs)
//   peak_x_doc  peak_MiB / the document's size: 1.0 is one copy of the text
//               (0 at 1 MiB: malloc hands back heap pages that are still
//               resident from the timed runs, so the resident set stays put)
#include "docfile.h"
#include "peakmemory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

qsizetype documentBytes(const benchmark::State &state)
{
    return qsizetype(state.range(0)) << 20;
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A log-like document of the given size in bytes (2 bytes a unit).
const QString &document(qsizetype bytes)
{
    static QMap<qsizetype, QString> cache;
    auto it = cache.find(bytes);
    if (it == cache.end()) {
        const QString line = QStringLiteral("2026-12-22 16:49:14.123 INFO  [worker-3] request 4711 served in 12 ms\r\n");
        QString text = line.repeated(bytes / 2 / line.size() + 1);
        text.truncate(bytes / 2);
        it = cache.insert(bytes, text);
    }
    return *it;
}

// A UNICODE file holding document(bytes), written once.
QString documentFile(qsizetype bytes)
{
    const QString path = folder().filePath(QStringLiteral("doc-%1.uni").arg(bytes));
    if (!QFile::exists(path) && !WriteUnicodeFile(path, document(bytes)).ok())
        return QString();
    return path;
}

QString scratchFile(const char *name)
{
    return folder().filePath(QString::fromLatin1(name));
}

// Adds peak_MiB and peak_x_doc for one call of run.
void addPeak(benchmark::State &state, const std::function<void()> &run)
{
    const double peakMiB = peakmemory::riseMiB(run);
    if (peakMiB < 0) {
        state.SetLabel("peak not measured: /proc/self/clear_refs refused");
        return;
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_x_doc"] = peakMiB / double(documentBytes(state) >> 20);
}

double secondsOf(const std::function<bool()> &run, bool *ok)
{
    const auto start = Clock::now();
    *ok = run() && *ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times call and its floor (a raw read or write of the same bytes) in every
// iteration, taking turns at going first, so that each ratio is of the same
// moment: the iteration's time is the call's, and the counters are the floor's
// mean and the ratios' geometric mean. A failure skips with error as it is then.
void timeAgainstFloor(benchmark::State &state, const std::function<bool()> &call, const std::function<bool()> &floor,
                      const QString &error)
{
    double floorSeconds = 0, logRatios = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        bool ok = true;
        double raw = floorFirst ? secondsOf(floor, &ok) : 0;
        const double seconds = secondsOf(call, &ok);
        if (!floorFirst)
            raw = secondsOf(floor, &ok);
        if (!ok) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        state.SetIterationTime(seconds);
        floorSeconds += raw;
        logRatios += std::log(seconds / raw);
        floorFirst = !floorFirst;
    }
    state.SetBytesProcessed(state.iterations() * documentBytes(state));
    state.counters["raw_ms"] = benchmark::Counter(floorSeconds * 1e3, benchmark::Counter::kAvgIterations);
    if (state.iterations() > 0)
        state.counters["time_x_raw"] = std::exp(logRatios / double(state.iterations()));
}

QByteArray rawReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool rawWrite(const QString &path, const QString &text, bool sync)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    static constexpr char bom[2] = {'\xFF', '\xFE'};
    const qint64 bytes = text.size() * 2;
    bool ok = file.write(bom, 2) == 2 && file.write(reinterpret_cast<const char *>(text.constData()), bytes) == bytes;
    ok = file.flush() && ok;
    if (sync)
        ok = ::fdatasync(file.handle()) == 0 && ok;
    return ok;
}

void BM_RawReadAll(benchmark::State &state)
{
    const QString path = documentFile(documentBytes(state));
    for (auto _ : state) {
        const QByteArray bytes = rawReadAll(path);
        if (bytes.isEmpty()) {
            state.SkipWithError("raw read failed");
            break;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * documentBytes(state));
    addPeak(state, [&] { benchmark::DoNotOptimize(rawReadAll(path).constData()); });
}

void BM_RawReadPreallocated(benchmark::State &state)
{
    const QString path = documentFile(documentBytes(state));
    const qint64 size = QFile(path).size();
    auto buffer = std::make_unique<char[]>(size_t(size));
    std::memset(buffer.get(), 0, size_t(size));
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(buffer.get(), size) != size) {
            state.SkipWithError("raw read failed");
            break;
        }
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(state.iterations() * documentBytes(state));
}

void BM_ReadTextFile(benchmark::State &state)
{
    const qsizetype bytes = documentBytes(state);
    const QString path = documentFile(bytes);
    const auto read = [&] {
        const auto text = ReadTextFile(path, Encoding::Unicode);
        benchmark::DoNotOptimize(text.ok() ? text.value().constData() : nullptr);
        return text.ok() && text.value().size() == bytes / 2;
    };
    const auto raw = [&] {
        const QByteArray all = rawReadAll(path);
        benchmark::DoNotOptimize(all.constData());
        return !all.isEmpty();
    };
    timeAgainstFloor(state, read, raw, QStringLiteral("ReadTextFile or the raw read failed"));
    addPeak(state, [&] { benchmark::DoNotOptimize(ReadTextFile(path, Encoding::Unicode).ok()); });
}

// An ASCII file of the same log lines, in windows-1252. With notes the read
// also follows whether the bytes are UTF-8 (the window asks for that), which
// for ASCII bytes means looking at every one of them.
void BM_ReadTextFileAscii(benchmark::State &state, bool notes)
{
    const qsizetype bytes = documentBytes(state);
    const QString path = folder().filePath(QStringLiteral("doc-%1.txt").arg(bytes));
    if (!QFile::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document(2 * bytes).toLatin1()) != bytes) {
            state.SkipWithError("the ASCII file could not be written");
            return;
        }
    }
    const auto read = [&] {
        TextReadNotes found;
        const auto text = ReadTextFile(path, Encoding::Ascii, QStringLiteral("windows-1252"), notes ? &found : nullptr);
        benchmark::DoNotOptimize(text.ok() ? text.value().constData() : nullptr);
        return text.ok() && text.value().size() == bytes && !found.utf8;
    };
    const auto raw = [&] {
        const QByteArray all = rawReadAll(path);
        benchmark::DoNotOptimize(all.constData());
        return !all.isEmpty();
    };
    timeAgainstFloor(state, read, raw, QStringLiteral("ReadTextFile or the raw read failed"));
}

void BM_RawWrite(benchmark::State &state, bool sync)
{
    const QString &text = document(documentBytes(state));
    const QString target = scratchFile("raw-write.uni");
    for (auto _ : state) {
        if (!rawWrite(target, text, sync)) {
            state.SkipWithError("raw write failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * documentBytes(state));
    addPeak(state, [&] { rawWrite(target, text, sync); });
}

// WriteUnicodeFile of source (a text, or a document read from its file) to
// target, timed against a raw write with fdatasync of as many bytes.
template <typename Source>
void timeWrites(benchmark::State &state, const QString &target, const Source &source)
{
    const QString &text = document(documentBytes(state));
    const QString rawTarget = scratchFile("raw-beside-write.uni");
    QString failure = QStringLiteral("the raw write failed");
    const auto write = [&] {
        const auto written = WriteUnicodeFile(target, source);
        if (!written.ok())
            failure = written.error().message();
        return written.ok();
    };
    timeAgainstFloor(state, write, [&] { return rawWrite(rawTarget, text, true); }, failure);
    if (state.error_occurred())
        return;
    addPeak(state, [&] { benchmark::DoNotOptimize(WriteUnicodeFile(target, source).ok()); });
}

void BM_WriteUnicodeFile(benchmark::State &state)
{
    timeWrites(state, scratchFile("write.uni"), document(documentBytes(state)));
}

// A document read from its file through a transform (Encrypt), streamed into
// a new file block by block.
void BM_WriteUnicodeDocument(benchmark::State &state)
{
    auto opened = UnicodeFile::open(documentFile(documentBytes(state)));
    if (!opened) {
        state.SkipWithError(qPrintable(opened.error().message()));
        return;
    }
    UnicodeDocument shown(opened.value());
    shown.encrypt(QStringLiteral("0123456789abcdefghijklmnopqrstu"));
    timeWrites(state, scratchFile("write-document.uni"), shown);
}

// A document file read through UnicodeFile a block at a time, as the
// index's pass reads it at the open: every block's first read (the file
// opened afresh each time), or a later read of every block from disk.
void BM_UnicodeFileBlocks(benchmark::State &state, bool again)
{
    const QString path = documentFile(documentBytes(state));
    auto kept = UnicodeFile::open(path);
    if (!kept) {
        state.SkipWithError(qPrintable(kept.error().message()));
        return;
    }
    std::vector<char16_t> units(size_t(UnicodeFile::DefaultBlockUnits));
    for (auto _ : state) {
        const std::shared_ptr<UnicodeFile> file = again ? kept.value() : UnicodeFile::open(path).value();
        for (qint64 at = 0; at < file->size(); at += UnicodeFile::DefaultBlockUnits) {
            const auto n = qsizetype(std::min<qint64>(UnicodeFile::DefaultBlockUnits, file->size() - at));
            if (!file->read(at, units.data(), n)) {
                state.SkipWithError("a block could not be read");
                return;
            }
        }
        benchmark::DoNotOptimize(units.data());
    }
    state.SetBytesProcessed(state.iterations() * documentBytes(state));
}

void sizes(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("MiB")->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// For the calls timed beside their floor: the time shown is the call's alone.
void pairedSizes(benchmark::internal::Benchmark *bench)
{
    bench->ArgName("MiB")->Arg(1)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond)->UseManualTime();
}

} // namespace

BENCHMARK(BM_RawReadPreallocated)->Name("raw/read-preallocated")->Apply(sizes);
BENCHMARK(BM_RawReadAll)->Name("raw/readAll")->Apply(sizes);
BENCHMARK(BM_ReadTextFile)->Name("ReadTextFile/UNICODE")->Apply(pairedSizes);
BENCHMARK_CAPTURE(BM_ReadTextFileAscii, plain, false)->Name("ReadTextFile/ASCII")->Apply(pairedSizes);
BENCHMARK_CAPTURE(BM_ReadTextFileAscii, notes, true)->Name("ReadTextFile/ASCII+notes")->Apply(pairedSizes);
BENCHMARK_CAPTURE(BM_UnicodeFileBlocks, first, false)->Name("UnicodeFile/blocks-first-read")->Apply(sizes);
BENCHMARK_CAPTURE(BM_UnicodeFileBlocks, again, true)->Name("UnicodeFile/blocks-read-again")->Apply(sizes);
BENCHMARK_CAPTURE(BM_RawWrite, plain, false)->Name("raw/write")->Apply(sizes);
BENCHMARK_CAPTURE(BM_RawWrite, sync, true)->Name("raw/write+fdatasync")->Apply(sizes);
BENCHMARK(BM_WriteUnicodeFile)->Name("WriteUnicodeFile")->Apply(pairedSizes);
BENCHMARK(BM_WriteUnicodeDocument)->Name("WriteUnicodeFile/document-in-file")->Apply(pairedSizes);
// A document shown from its file is saved at any size: 1 GiB as well, in an
// even number of iterations, half of them with the raw write first.
BENCHMARK(BM_WriteUnicodeDocument)
    ->Name("WriteUnicodeFile/document-in-file")
    ->ArgName("MiB")
    ->Arg(1024)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

BENCHMARK_MAIN();
