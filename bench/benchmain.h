// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

// main() of a benchmark that needs widgets or the font database (QPrinter):
// a QApplication on the offscreen platform unless QT_QPA_PLATFORM names
// another, then Google Benchmark with its own command line options.
namespace benchmain {

inline void useOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

inline int runWithApplication(int argc, char **argv)
{
    useOffscreenUnlessSet();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchmain

#define QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION() \
    int main(int argc, char **argv) { return benchmain::runWithApplication(argc, argv); }
