// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// PrinterObject::PrintDocument of log documents into a PDF file, at the print
// position the window gives the printer, in a 10 pt font.
// "peak_MiB" is the peak resident memory while printing beyond what the
// process held before (the document included), from VmHWM after resetting it;
// a printout that streams page by page keeps it flat as the document grows,
// but for its line index (2 bytes a line; -1: the kernel refused to reset
// the peak).
#include "benchmain.h"
#include "peakmemory.h"
#include "printerobject.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>

namespace {

// The page count pdfinfo reads from the file; 0 without poppler-utils.
int pdfPages(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    if (!info.waitForFinished(60000))
        return 0;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(info.readAllStandardOutput())).captured(1).toInt();
}

QString logDocument(qsizetype bytes)
{
    const QString lines = QStringLiteral(
        "2026-12-22 16:49:14.123 INFO  [worker-3] request 4711 served in 12 ms\r\n"
        "2026-12-22 16:49:14.125 WARN  [worker-1] slow query: SELECT id, name, state FROM jobs WHERE state = 'queued' ORDER BY created LIMIT 500 (1834 ms)\r\n"
        "2026-12-22 16:49:14.130 DEBUG [main]\tqueue depth 17\tworkers 3/4\r\n");
    QString text = lines.repeated(bytes / 2 / lines.size() + 1);
    text.truncate(bytes / 2);
    return text;
}

// One line without a line end, cut only at the right margin.
QString singleLine(qsizetype bytes)
{
    const QString run = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz-");
    QString text = run.repeated(bytes / 2 / run.size() + 1);
    text.truncate(bytes / 2);
    return text;
}

void BM_Print(benchmark::State &state, QString (*make)(qsizetype), const char *font)
{
    const qsizetype bytes = qsizetype(state.range(0)) << 20;
    const QString text = make(bytes);
    QTemporaryDir dir;
    PrinterObject printer;
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    printer.printer().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
    printer.CurrentX = 200 + 2835;
    printer.CurrentY = 420 + 200 + 3402;
    printer.FontName = QString::fromLatin1(font);
    printer.FontSize = 10;

    double peakMiB = -1;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        Result<void> result;
        peakMiB = std::max(peakMiB, peakmemory::riseMiB([&] { result = printer.PrintDocument(text); }));
        if (!result.ok()) {
            state.SkipWithError(qPrintable(result.error().message()));
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const QFileInfo pdf(printer.printer().outputFileName());
    const int pages = pdfPages(pdf.filePath());
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = pages * double(state.iterations()) / seconds;
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_MiB"] = peakMiB;
    state.counters["pdf_MiB"] = double(pdf.size()) / (1 << 20);
}

} // namespace

BENCHMARK_CAPTURE(BM_Print, logs, logDocument, "DejaVu Sans Mono")
    ->Name("PrintDocument/logs")->Arg(16)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond);
// A kerned proportional font, printed a cell at a time as the view shows it.
BENCHMARK_CAPTURE(BM_Print, proportional, logDocument, "DejaVu Serif")
    ->Name("PrintDocument/logs-proportional")->Arg(16)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Print, oneline, singleLine, "DejaVu Sans Mono")
    ->Name("PrintDocument/one-line")->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);

QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION() // QPrinter needs the font database
