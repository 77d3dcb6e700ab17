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
//   peak_MiB     how far the resident set rose from the window shown, nothing
//                opened yet, to the document indexed (and its verdict shown):
//                the first open in a process of its own, so the worker threads
//                it starts count with their stacks and malloc arenas, which
//                later opens find resident
//   peak_x_file  peak_MiB over the file's size
//   process_peak_MiB  that process's peak resident set (VmHWM), everything in
//                it counted
//   again_x_file how far the resident set rose during a later open in the
//                benchmark's own window (workers started), over the file's size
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
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");
// bench_open FIRST_OPEN DOC PUBLIC_KEY: opens DOC once and prints two
// figures in MiB: the resident set's rise, and the process's peak.
constexpr const char *FirstOpen = "--first-open-peak";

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

// The reader's window with a scripted open dialog that confirms path.
class ReaderWindow {
public:
    ReaderWindow(const QString &path, const QString &publicKey)
        : m_path(path)
    {
        m_configuration.signingPublicKey = publicKey;
        m_configuration.key = key;
        m_configuration.passwordHash = QStringLiteral("unused");
        m_configuration.startFolder = QFileInfo(path).path();
        m_configuration.codePage = QStringLiteral("windows-1252");
        m_window = std::make_unique<frmReader>(m_configuration, m_dialogs, m_printer);
        m_window->show();
        QCoreApplication::processEvents();
        m_text1 = m_window->findChild<TextView *>(QStringLiteral("Text1"));
    }

    frmReader &window() { return *m_window; }
    TextView &text1() { return *m_text1; }

    void open()
    {
        m_dialogs.answerFile(m_path);
        m_window->OpenFile(frmReader::OpenFlag::Unicode);
        m_text1->repaint(); // paints the first screen now
    }
    void indexAll()
    {
        while (!m_text1->isIndexComplete())
            QCoreApplication::processEvents();
    }
    void waitForVerdict()
    {
        const QString checking = DocumentSigning::checkingNote().text;
        while (!m_configuration.signingPublicKey.isEmpty()
               && m_text1->infoBar()->text(QStringLiteral("signature")) == checking)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }

private:
    QString m_path;
    Configuration m_configuration;
    ScriptedDialogService m_dialogs;
    PrinterObject m_printer;
    std::unique_ptr<frmReader> m_window;
    TextView *m_text1 = nullptr;
};

// The child's side of firstOpenPeak(): prints the rise and the peak.
int printFirstOpenPeak(const QString &path, const QString &publicKey)
{
    ReaderWindow reader(path, publicKey);
    const double rise = peakmemory::riseMiB([&] {
        reader.open();
        reader.indexAll();
        reader.waitForVerdict();
    });
    const double peak = double(peakmemory::statusKiB("VmHWM")) / 1024.0;
    std::printf("%.3f %.3f\n", rise, peak);
    return rise < 0 ? 1 : 0;
}

// Runs this program again to open path once in a process that has opened
// nothing before: {rise, peak} in MiB, or nothing.
std::vector<double> firstOpenPeak(const QString &path, const QString &publicKey)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(FirstOpen), path, publicKey});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 2)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble()};
}

struct OpenTimes {
    double firstScreen, open, verdict, encryptFirst, encrypt;
};

// One open timed to its first screen, its whole index and its verdict, then
// Encrypt of the shown document to its first screen painted again: the first
// time, and again with the shown units' glyphs measured.
OpenTimes timeOpen(ReaderWindow &reader)
{
    OpenTimes times{};
    QElapsedTimer timer;
    reader.window().CloseFile();
    timer.start();
    reader.open();
    times.firstScreen = double(timer.nsecsElapsed()) / 1e9;
    reader.indexAll();
    times.open = double(timer.nsecsElapsed()) / 1e9;
    reader.waitForVerdict();
    times.verdict = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    reader.window().EncryptFile();
    reader.text1().repaint();
    times.encryptFirst = double(timer.nsecsElapsed()) / 1e9;
    reader.window().DecryptFile();
    reader.text1().repaint();
    timer.restart();
    reader.window().EncryptFile();
    reader.text1().repaint();
    times.encrypt = double(timer.nsecsElapsed()) / 1e9;
    return times;
}

void addPeaks(benchmark::State &state, ReaderWindow &reader, const QString &path, const QString &publicKey)
{
    const double fileMiB = double(QFileInfo(path).size() >> 20);
    reader.window().CloseFile();
    QCoreApplication::processEvents(); // the closed document's index is freed once its view has painted
    state.counters["again_x_file"] = peakmemory::riseMiB([&] {
        reader.open();
        reader.indexAll();
    }) / fileMiB;
    const std::vector<double> first = firstOpenPeak(path, publicKey);
    if (first.empty()) {
        state.SetLabel("peak not measured: the first-open process failed");
        return;
    }
    state.counters["peak_MiB"] = first[0];
    state.counters["peak_x_file"] = first[0] / fileMiB;
    state.counters["process_peak_MiB"] = first[1];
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
    ReaderWindow reader(path, publicKey);
    for (auto _ : state) {
        reader.window().CloseFile();
        reader.open();
        reader.indexAll();
    }
    const double rawSeconds = rawReadSeconds(path);
    const OpenTimes times = timeOpen(reader);
    addPeaks(state, reader, path, publicKey);

    state.counters["raw_read_ms"] = rawSeconds * 1e3;
    state.counters["first_screen_ms"] = times.firstScreen * 1e3;
    state.counters["open_ms"] = times.open * 1e3;
    state.counters["encrypt_first_ms"] = times.encryptFirst * 1e3;
    state.counters["encrypt_ms"] = times.encrypt * 1e3;
    if (verified)
        state.counters["verdict_ms"] = times.verdict * 1e3;
    state.counters["x_raw_read"] = times.open / rawSeconds;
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

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], FirstOpen) == 0) {
        benchmain::useOffscreenUnlessSet();
        QApplication app(argc, argv);
        return printFirstOpenPeak(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    return benchmain::runWithApplication(argc, argv);
}
