// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The whole open command in reader mode, as a reader meets it: the (scripted)
// dialog confirms an encrypted document, the file is opened, its first screen
// painted, and its index completed; beside a raw read of the same file. The
// second argument 1 configures a public key and signs the document, so the
// open also checks DOC.minisig (one more pass over the file).
//
// Counters:
//   first_screen_ms  the open command to the first screen painted
//   open_ms          to the whole document indexed
//   encrypt_first_ms Encrypt of the shown document to its first screen painted,
//                    its new glyphs measured on the way
//   encrypt_ms       the same again, the glyphs known
//   x_raw_read   open_ms / best raw QFile::readAll of the file (over 4 GiB:
//                reads of 256 MiB, each into a new buffer)
//   verdict_ms   with verification: to the signature's verdict in the info bar
//                (the check runs on its own thread; the open does not wait)
//   peak_x_file  how far the resident set rose during one open, over the file's size
#include "benchmain.h"
#include "cipher.h"
#include "docfile.h"
#include "documentsigning.h"
#include "infobar.h"
#include "frmreader.h"
#include "peakmemory.h"
#include "printerobject.h"
#include "scripteddialogservice.h"
#include "secretkey.h"
#include "textview.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// An encrypted log document of about the given size in bytes, written once,
// a chunk at a time (a multiple of the key's length, so each chunk starts at
// key phase 0), so that documents larger than memory can be made.
QString encryptedDocument(qsizetype bytes)
{
    const QString path = folder().filePath(QStringLiteral("log-%1.uni").arg(bytes));
    if (QFile::exists(path))
        return path;
    const QString line = QStringLiteral("2026-12-22 16:49:14.123 INFO  [worker-3] request 4711 served in 12 ms\r\n");
    const qint64 units = bytes / 2 - 1;
    const qsizetype chunk = key.size() * 65536;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("\xFF\xFE", 2) != 2)
        return QString();
    QString plain(chunk, Qt::Uninitialized);
    for (qint64 start = 0; start < units; start += chunk) {
        const qsizetype count = qsizetype(std::min<qint64>(chunk, units - start));
        plain.resize(count);
        for (qsizetype m = 0; m < count; ++m)
            plain[m] = line[qsizetype((start + m) % line.size())];
        const QString stored = EncryptText(plain, key);
        if (file.write(reinterpret_cast<const char *>(stored.utf16()), count * 2) != count * 2)
            return QString();
    }
    return file.flush() ? path : QString();
}

// The best of five QFile::readAll into a new buffer; a file too large for
// one buffer beside its pages in the cache (16 GiB here) is read 256 MiB at a
// time, each into a new buffer, so the kernel still hands out every page.
double rawReadSeconds(const QString &path)
{
    constexpr qint64 Slice = qint64(256) << 20;
    const bool whole = QFileInfo(path).size() <= qint64(4) << 30;
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        if (whole) {
            benchmark::DoNotOptimize(file.readAll());
        } else {
            while (!file.atEnd())
                benchmark::DoNotOptimize(file.read(Slice));
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// Signs path with a fresh key and returns the public key line.
QString signDocument(const QString &path)
{
    auto signer = SecretKey::generate();
    auto signature = signer.value().signFile(path, "timestamp:0\tfile:bench\thashed");
    if (!signature || !signature.value().write(path + QStringLiteral(".minisig")))
        return QString();
    return QString::fromLatin1(signer.value().publicKey().line());
}

void BM_OpenCommand(benchmark::State &state)
{
    const QString path = encryptedDocument(qsizetype(state.range(0)) << 20);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the document");
        return;
    }
    const bool verified = state.range(1) != 0;
    const QString publicKey = verified ? signDocument(path) : QString();
    if (verified && publicKey.isEmpty()) {
        state.SkipWithError("cannot sign the document");
        return;
    }
    Configuration configuration;
    configuration.signingPublicKey = publicKey;
    configuration.key = key;
    configuration.passwordHash = QStringLiteral("unused");
    configuration.startFolder = folder().path();
    configuration.codePage = QStringLiteral("windows-1252");
    ScriptedDialogService dialogs;
    PrinterObject printer;
    frmReader window(configuration, dialogs, printer);
    window.show();
    QCoreApplication::processEvents();

    auto *text1 = window.findChild<TextView *>(QStringLiteral("Text1"));
    auto open = [&] {
        dialogs.answerFile(path);
        window.OpenFile(frmReader::OpenFlag::Unicode);
        text1->repaint(); // paints the first screen now
    };
    auto indexAll = [&] {
        while (!text1->isIndexComplete())
            QCoreApplication::processEvents();
    };
    for (auto _ : state) {
        window.CloseFile();
        open();
        indexAll();
    }
    const double rawSeconds = rawReadSeconds(path);
    QElapsedTimer timer;
    window.CloseFile();
    timer.start();
    open();
    const double firstScreenSeconds = double(timer.nsecsElapsed()) / 1e9;
    indexAll();
    const double openSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QString checking = DocumentSigning::checkingNote().text;
    while (verified && text1->infoBar()->text(QStringLiteral("signature")) == checking)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double verdictSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Encrypt of the document shown, to its first screen painted again.
    timer.restart();
    window.EncryptFile();
    text1->repaint();
    const double encryptFirstSeconds = double(timer.nsecsElapsed()) / 1e9;
    // Again, the shown units' glyphs now measured: the transform and the
    // index of the first screen.
    window.DecryptFile();
    text1->repaint();
    timer.restart();
    window.EncryptFile();
    text1->repaint();
    const double encryptSeconds = double(timer.nsecsElapsed()) / 1e9;
    window.CloseFile();
    QCoreApplication::processEvents(); // the closed document's index is freed once its view has painted
    const double peak = peakmemory::riseMiB([&] {
        open();
        indexAll();
    });

    state.counters["raw_read_ms"] = rawSeconds * 1e3;
    state.counters["first_screen_ms"] = firstScreenSeconds * 1e3;
    state.counters["open_ms"] = openSeconds * 1e3;
    state.counters["encrypt_first_ms"] = encryptFirstSeconds * 1e3;
    state.counters["encrypt_ms"] = encryptSeconds * 1e3;
    if (verified)
        state.counters["verdict_ms"] = verdictSeconds * 1e3;
    state.counters["x_raw_read"] = openSeconds / rawSeconds;
    state.counters["peak_x_file"] = peak / double(QFileInfo(path).size() >> 20);
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
// 1 MiB to 1 GiB, signed and not; with QUORVALE_BENCH_LARGE set (scripts/bench
// --large) also 4 and 16 GiB, not signed (disk and time).
void openSizes(benchmark::internal::Benchmark *bench)
{
    bench->ArgNames({"MiB", "verified"});
    for (int64_t mib : {1, 64, 256, 1024})
        for (int64_t verified : {0, 1})
            bench->Args({mib, verified});
    if (qEnvironmentVariableIsSet("QUORVALE_BENCH_LARGE"))
        for (int64_t mib : {4096, 16384})
            bench->Args({mib, 0});
}
BENCHMARK(BM_OpenCommand)->Apply(openSizes)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION()
