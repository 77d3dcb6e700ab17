// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A frame of the text view under highlight rules: 2,000 lines of 4,000 `a`
// then `b`, a 1000 x 700 view (about 45 lines shown), offscreen.
//
//   builtin       the built-in log-level rules only, the yardstick
//   ordinary      a rule of one's own, the regex a+b, before the built-in ones
//   costly/first  the catastrophic (a+)+$ before them, the first frame after
//                 the rules are set (it is found too costly in this frame)
//   costly/later  the same rule in the frames after that one
//
// Each iteration scrolls a line and grabs the view; a summary table follows.
#include "benchmain.h"
#include "highlightrules.h"
#include "textview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <QScrollBar>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

enum class Rules { Builtin, Ordinary, Costly };

QString document()
{
    const QString line = QString(4000, u'a') + QStringLiteral("b\n");
    QString text;
    text.reserve(2000 * line.size());
    for (int i = 0; i < 2000; ++i)
        text += line;
    return text;
}

HighlightRules rulesOf(Rules kind)
{
    HighlightRules rules;
    const Finder::Options regex = Finder::RegularExpression | Finder::MatchCase;
    if (kind == Rules::Ordinary)
        rules.add({QStringLiteral("a+b"), regex, HighlightRule::Kind::Background, HighlightRule::Tint::Own, Qt::cyan});
    if (kind == Rules::Costly)
        rules.add({QStringLiteral("(a+)+$"), regex, HighlightRule::Kind::Background, HighlightRule::Tint::Own,
                   Qt::cyan});
    const HighlightRules defaults = HighlightRules::defaults();
    for (qsizetype i = 0; i < defaults.size(); ++i)
        rules.add(defaults.rule(i));
    return rules;
}

std::map<std::string, double> frameSeconds;

// One frame: a line further down, grabbed; the events it posts are handled.
double frame(TextView &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    const auto start = Clock::now();
    bar->setValue(bar->value() + 1 > bar->maximum() ? 0 : bar->value() + 1);
    QPixmap shot = view.grab();
    benchmark::DoNotOptimize(shot);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    QCoreApplication::processEvents();
    return seconds;
}

// firstFrame: the rules are set again before each frame.
void paintFrames(benchmark::State &state, Rules kind, bool firstFrame, const std::string &name)
{
    static const QString text = document();
    TextView view;
    view.resize(1000, 700);
    view.setText(text);
    view.show();
    view.setHighlightRules(rulesOf(kind));
    benchmark::DoNotOptimize(view.grab());
    QCoreApplication::processEvents();
    double total = 0;
    for (auto _ : state) {
        if (firstFrame)
            view.setHighlightRules(rulesOf(kind));
        const double seconds = frame(view);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    frameSeconds[name] = total / double(state.iterations());
}

void registerBenchmarks()
{
    const struct {
        const char *name;
        Rules rules;
        bool first;
    } cases[] = {{"builtin", Rules::Builtin, false},
                 {"ordinary", Rules::Ordinary, false},
                 {"costly/first", Rules::Costly, true},
                 {"costly/later", Rules::Costly, false}};
    for (const auto &c : cases) {
        const std::string name = c.name;
        benchmark::RegisterBenchmark(("frame/" + name).c_str(), paintFrames, c.rules, c.first, name)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(c.rules == Rules::Costly ? 5 : 50);
    }
}

void printSummary()
{
    std::printf("\n| rules | frame |\n|---|---|\n");
    for (const auto &[name, seconds] : frameSeconds)
        std::printf("| %s | %.2f ms |\n", name.c_str(), seconds * 1000);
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
