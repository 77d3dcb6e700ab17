// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The filter pane's list beside the text view it filters: 16 and 256 MiB of
// log lines (about 1.2 M lines at 256 MiB), every line a match, a
// 1000 x 700 view, offscreen.
//
//   pane_jump   the pane's list from its first row to its last (or back)
//               and a grab of it: only the rows shown are read
//   view_jump   the same for the view's own lines, the yardstick
//
// The ratio pane/view, printed at the end, is what the smoothness promise
// is about: the pane (a third of the view's height) should paint its screen
// no slower than the view paints its own, at any size. Measured here on the
// 15-core machine: 0.40 ms and 0.44 ms against 0.78 ms and 0.92 ms.
#include "benchmain.h"
#include "benchtexts.h"
#include "filterlist.h"
#include "filterpane.h"
#include "filtertab.h"
#include "textview.h"
#include "textviewactions.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// A view showing mib MiB of log lines, its pane filtering every line.
struct Shown {
    explicit Shown(int mib)
    {
        view.resize(1000, 700);
        actions = new TextViewActions(&view);
        view.setText(benchtexts::logDocument(mib));
        view.show();
        actions->filterPane()->open();
        FilterTab *tab = actions->filterPane()->currentTab();
        tab->field()->setText(QStringLiteral("request"));
        tab->apply();
        while (tab->filter().isRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        list = tab->list();
        QCoreApplication::processEvents();
    }
    TextView view;
    TextViewActions *actions = nullptr;
    FilterList *list = nullptr;
};

std::map<int, double> paneSeconds;
std::map<int, double> viewSeconds;

// Jumps between the first and the last screen and grabs what is shown.
void jump(benchmark::State &state, QAbstractScrollArea *area, QWidget *shown)
{
    QScrollBar *bar = area->verticalScrollBar();
    bool toEnd = true;
    for (auto _ : state) {
        bar->setValue(toEnd ? bar->maximum() : 0);
        toEnd = !toEnd;
        QPixmap shot = shown->grab();
        benchmark::DoNotOptimize(shot);
    }
}

void paneJump(benchmark::State &state, int mib)
{
    Shown shown(mib);
    state.counters["rows"] = double(shown.list->verticalScrollBar()->maximum());
    jump(state, shown.list, shown.list->viewport());
}

void viewJump(benchmark::State &state, int mib)
{
    Shown shown(mib);
    jump(state, &shown.view, shown.view.viewport());
}

class Summary : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            const int mib = std::atoi(name.substr(name.rfind('/') + 1).c_str());
            (name.find("pane_jump") != std::string::npos ? paneSeconds : viewSeconds)[mib] = run.GetAdjustedRealTime();
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmain::useOffscreenUnlessSet();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (const int mib : {16, 256}) {
        benchmark::RegisterBenchmark(("pane_jump/" + std::to_string(mib)).c_str(), paneJump, mib)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("view_jump/" + std::to_string(mib)).c_str(), viewJump, mib)
            ->Unit(benchmark::kMillisecond);
    }
    Summary summary;
    benchmark::RunSpecifiedBenchmarks(&summary);
    benchmark::Shutdown();
    std::printf("\n%8s %12s %12s %8s\n", "MiB", "pane ms", "view ms", "ratio");
    for (const auto &[mib, pane] : paneSeconds) {
        const double view = viewSeconds[mib];
        std::printf("%8d %12.2f %12.2f %8.2f\n", mib, pane, view, view > 0 ? pane / view : 0.0);
    }
    return 0;
}
