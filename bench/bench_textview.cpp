// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// TextView beside QPlainTextEdit on the same documents: 1, 16, 64 and
// 256 MiB of log lines and of the same logs encrypted (one line, no breaks).
// A 1000 x 700 view, offscreen.
//
//   set+paint    setText (setPlainText) and the first grab of the shown view
//   jump+paint   from the top left, both scroll bars to their maximum and a grab
//   peak_MiB     how far the resident set rose above where it stood before
//                set+paint (VmHWM after resetting it through
//                /proc/self/clear_refs): memory beyond the shared buffer
//   index_MiB    what TextView's line index and checkpoints hold (grows with
//                the document); held_MiB adds its fixed glyph tables
//                (peak_MiB also holds the grab's 2.7 MiB pixmap)
//
// QPlainTextEdit runs only where it finishes within a minute (all log sizes,
// encrypted up to 16 MiB). At the end a summary table is printed.
#include "benchmain.h"
#include "benchtexts.h"
#include "cipher.h"
#include "peakmemory.h"
#include "textview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <malloc.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class Kind { Log, Encrypted };
enum class Widget { View, PlainTextEdit };

const char *kindName(Kind kind)
{
    return kind == Kind::Log ? "log lines" : "encrypted";
}

// One document at a time (a log and its encryption), so memory stays bounded.
const QString &document(Kind kind, int mib)
{
    static int cachedMiB = -1;
    static QString log;
    static QString encrypted;
    if (cachedMiB != mib) {
        log.clear();
        encrypted.clear();
        malloc_trim(0);
        log = benchtexts::logDocument(mib);
        encrypted = EncryptText(log, u"k3y9s7q2m4x8w1v6b5n0c7z2l9j4h3d");
        cachedMiB = mib;
    }
    return kind == Kind::Log ? log : encrypted;
}

struct Figures {
    double setPaint = -1;
    double jump = -1;
    double peakMiB = -1;
    double indexMiB = -1;
    double heldMiB = -1;
    qsizetype lines = 0;
};
std::map<std::pair<int, int>, Figures> figures[2]; // [widget][(kind, mib)]

std::unique_ptr<QAbstractScrollArea> makeWidget(Widget widget)
{
    std::unique_ptr<QAbstractScrollArea> w;
    if (widget == Widget::View) {
        w = std::make_unique<TextView>();
    } else {
        auto edit = std::make_unique<QPlainTextEdit>();
        edit->setReadOnly(true);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        w = std::move(edit);
    }
    w->resize(1000, 700);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void setText(QAbstractScrollArea *w, Widget widget, const QString &text)
{
    if (widget == Widget::View)
        static_cast<TextView *>(w)->setText(text);
    else
        static_cast<QPlainTextEdit *>(w)->setPlainText(text);
}

void setAndPaint(benchmark::State &state, Widget widget, Kind kind, int mib)
{
    const QString &text = document(kind, mib);
    Figures &f = figures[int(widget)][{int(kind), mib}];
    double total = 0;
    for (auto _ : state) {
        auto w = makeWidget(widget);
        malloc_trim(0); // the resident set starts without the heap's free pages
        double seconds = 0;
        f.peakMiB = peakmemory::riseMiB([&] {
            const auto start = Clock::now();
            setText(w.get(), widget, text);
            QPixmap shot = w->grab();
            benchmark::DoNotOptimize(shot);
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        });
        state.SetIterationTime(seconds);
        total += seconds;
        if (widget == Widget::View) {
            auto *view = static_cast<TextView *>(w.get());
            f.indexMiB = double(view->indexMemory()) / (1 << 20);
            f.heldMiB = double(view->memoryUsage()) / (1 << 20);
            f.lines = view->lineCount();
        }
        w.reset();
        QCoreApplication::processEvents();
    }
    f.setPaint = total / double(state.iterations());
    state.counters["peak_MiB"] = f.peakMiB;
    if (widget == Widget::View) {
        state.counters["index_MiB"] = f.indexMiB;
        state.counters["held_MiB"] = f.heldMiB;
    }
}

void jumpAndPaint(benchmark::State &state, Widget widget, Kind kind, int mib)
{
    const QString &text = document(kind, mib);
    Figures &f = figures[int(widget)][{int(kind), mib}];
    auto w = makeWidget(widget);
    setText(w.get(), widget, text);
    benchmark::DoNotOptimize(w->grab());
    QScrollBar *vertical = w->verticalScrollBar();
    QScrollBar *horizontal = w->horizontalScrollBar();
    double total = 0;
    for (auto _ : state) {
        vertical->setValue(0);
        horizontal->setValue(0);
        benchmark::DoNotOptimize(w->grab());
        const auto start = Clock::now();
        vertical->setValue(vertical->maximum());
        horizontal->setValue(horizontal->maximum());
        QPixmap shot = w->grab();
        benchmark::DoNotOptimize(shot);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    f.jump = total / double(state.iterations());
    if (widget == Widget::View) {
        // Above 2^30 pixels the horizontal bar moves several pixels a step.
        auto *view = static_cast<TextView *>(w.get());
        state.counters["width_px"] = double(view->contentWidth());
        state.counters["px_per_bar_step"] =
            horizontal->maximum() > 0 ? double(view->maximumHorizontalOffset()) / horizontal->maximum() : 1;
    }
}

// Where QPlainTextEdit finishes within a minute (measured beforehand).
bool plainTextEditFinishes(Kind kind, int mib)
{
    return kind == Kind::Log || mib <= 16;
}

std::string seconds(double s)
{
    if (s < 0)
        return "skipped";
    char buffer[32];
    if (s < 1)
        std::snprintf(buffer, sizeof buffer, "%.1f ms", s * 1000);
    else
        std::snprintf(buffer, sizeof buffer, "%.1f s", s);
    return buffer;
}

std::string mebibytes(double m)
{
    if (m < 0)
        return "skipped";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f MiB", m);
    return buffer;
}

void printSummary()
{
    std::printf("\n| document | lines | TextView set+paint | jump+paint | peak beyond buffer | index (%% of doc) |"
                " QPlainTextEdit set+paint | jump+paint | peak beyond buffer | set+paint ratio |\n"
                "|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto &[key, view] : figures[0]) {
        const auto it = figures[1].find(key);
        const Figures edit = it == figures[1].end() ? Figures{} : it->second;
        const int mib = key.second;
        char ratio[32] = "n/a";
        if (edit.setPaint > 0 && view.setPaint > 0)
            std::snprintf(ratio, sizeof ratio, "%.0f x", edit.setPaint / view.setPaint);
        char index[64];
        std::snprintf(index, sizeof index, "%.2f MiB (%.2f %%)", view.indexMiB, 100.0 * view.indexMiB / mib);
        std::printf("| %d MiB %s | %lld | %s | %s | %s | %s | %s | %s | %s | %s |\n", mib, kindName(Kind(key.first)),
                    static_cast<long long>(view.lines), seconds(view.setPaint).c_str(), seconds(view.jump).c_str(),
                    mebibytes(view.peakMiB).c_str(), index, seconds(edit.setPaint).c_str(), seconds(edit.jump).c_str(),
                    mebibytes(edit.peakMiB).c_str(), ratio);
    }
}

// Registered in this order so that each document is built once.
void registerBenchmarks()
{
    for (int mib : {1, 16, 64, 256}) {
        for (Kind kind : {Kind::Log, Kind::Encrypted}) {
            const std::string doc = std::to_string(mib) + "MiB_" + (kind == Kind::Log ? "log" : "encrypted");
            benchmark::RegisterBenchmark(("TextView/set+paint/" + doc).c_str(), setAndPaint, Widget::View, kind, mib)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
            benchmark::RegisterBenchmark(("TextView/jump+paint/" + doc).c_str(), jumpAndPaint, Widget::View, kind, mib)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
            if (!plainTextEditFinishes(kind, mib))
                continue;
            benchmark::RegisterBenchmark(("QPlainTextEdit/set+paint/" + doc).c_str(), setAndPaint,
                                         Widget::PlainTextEdit, kind, mib)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
            benchmark::RegisterBenchmark(("QPlainTextEdit/jump+paint/" + doc).c_str(), jumpAndPaint,
                                         Widget::PlainTextEdit, kind, mib)
                ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    const int status = benchmain::runWithApplication(argc, argv);
    if (status == 0)
        printSummary();
    return status;
}
