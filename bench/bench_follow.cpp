// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A log followed while it grows: a UNICODE file of 1 MiB shown in a
// 1000 x 700 TextView (offscreen) at its end, then appended to in 1 MiB
// writes up to 1 GiB more (QUORVALE_FOLLOW_MIB sets how much), each write
// waited for until the view has taken it in place (the watcher's event,
// UnicodeFile::grown(), the index extended) and shows its last line.
//
//   append_ms    from the write to the new end indexed and shown: the first,
//                median, 90th percentile and last appends, and the slowest
//   rss_MiB      resident set at the end; peak_MiB its high-water mark
//   index_MiB    what the line index holds; file_MiB the file's block cache
//                and fingerprints: what following holds beyond fixed tables
#include "benchmain.h"
#include "benchtexts.h"
#include "peakmemory.h"
#include "textview.h"
#include "unicodedocument.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int StartMiB = 1;
constexpr qint64 MiB = qint64(1) << 20;

int followedMiB()
{
    bool ok = false;
    const int mib = qEnvironmentVariableIntValue("QUORVALE_FOLLOW_MIB", &ok);
    return ok && mib > 0 ? mib : 1024;
}

QByteArray unitBytes(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Pumps events until done() or the deadline; false when it came first.
template <typename Done>
bool waitFor(Done done, qint64 deadlineMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > deadlineMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[size_t(p * double(values.size() - 1))];
}

void BM_FollowAppends(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("followed.uni"));
    const QByteArray chunk = unitBytes(benchtexts::logDocument(1));
    QFile writer(path);
    if (!writer.open(QIODevice::WriteOnly) || writer.write("\xFF\xFE", 2) != 2) {
        state.SkipWithError("cannot write the document");
        return;
    }
    for (int i = 0; i < StartMiB; ++i)
        writer.write(chunk);
    writer.flush();
    auto opened = UnicodeFile::open(path);
    if (!opened) {
        state.SkipWithError("cannot open the document");
        return;
    }
    TextView view;
    view.resize(1000, 700);
    view.show();
    view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    waitFor([&] { return view.isIndexComplete(); }, 60'000);
    view.setFollowingEnd(true);

    const int appends = followedMiB();
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < appends; ++i) {
            const qint64 expected = view.size() + chunk.size() / 2;
            QElapsedTimer clock;
            clock.start();
            writer.write(chunk);
            writer.flush();
            const bool taken = waitFor(
                [&] {
                    return view.size() == expected && view.isIndexComplete()
                        && view.firstVisibleLine() + view.visibleLines() >= view.lineCount();
                },
                60'000);
            if (!taken) {
                state.SkipWithError("a growth was not taken in place");
                return;
            }
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
        }
    }
    const double rss = double(peakmemory::statusKiB("VmRSS")) / 1024.0;
    const double peak = double(peakmemory::statusKiB("VmHWM")) / 1024.0;
    const double index = double(view.indexMemory()) / double(MiB);
    const double file = double(view.document().document().file()->memoryUsage()) / double(MiB);
    state.counters["first_ms"] = times.front();
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["last_ms"] = times.back();
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["rss_MiB"] = rss;
    state.counters["peak_MiB"] = peak;
    state.counters["index_MiB"] = index;
    state.counters["file_MiB"] = file;
    std::printf("\n%d appends of 1 MiB to a %d MiB document, followed:\n", appends, StartMiB);
    std::printf("  append to indexed, ms: first %.2f  median %.2f  p90 %.2f  last %.2f  max %.2f\n", times.front(),
                percentile(times, 0.5), percentile(times, 0.9), times.back(),
                *std::max_element(times.begin(), times.end()));
    for (const int at : {1, appends / 4, appends / 2, 3 * appends / 4, appends}) {
        if (at >= 1 && at <= appends)
            std::printf("  append %4d (%5d MiB): %.2f ms\n", at, StartMiB + at, times[size_t(at - 1)]);
    }
    std::printf("  memory, MiB: resident %.1f  peak %.1f  line index %.1f  file cache+fingerprints %.1f  "
                "lines %lld\n\n",
                rss, peak, index, file, qlonglong(view.lineCount()));
}

} // namespace

BENCHMARK(BM_FollowAppends)->Iterations(1)->Unit(benchmark::kMillisecond);

QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION()
