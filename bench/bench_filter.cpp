// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The line filter over log lines (about 100 units each, one in six an ERROR
// line), held in memory or read from a UNICODE file through the document's
// block cache, beside `grep -c` of the same pattern over the same text as
// UTF-8 in the same iteration.
//
//   filter   from start() to the final count, through the event loop as the
//            pane sees it: "ERROR" matching case, "error" ignoring it (the
//            bar's default), the expressions ERR(OR)? and req[u]est, and
//            the lines without "INFO" (the "not" switch).
//            first_screen_ms: start() to the first report holding 100
//            lines; grep_ms and x_grep: grep -c and the filter's time over
//            it; bytes_per_line: the memory the lines found take.
//   every    every line of 128 Mi lines of "x" found: longest_ms the
//            longest the window's thread was kept by the join.
//   type     a pattern typed a key each 10 ms: "request" over 1 GiB of log
//            lines, (a+)+$ over 2,000 lines of 100,000 "a" then "b" (400
//            MB): longest_ms the longest the window's thread was kept,
//            done_ms from the last key to the end.
#include "benchmain.h"
#include "benchtexts.h"
#include "docfile.h"
#include "linefilter.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <tuple>

namespace {

struct Fixture {
    DocumentBuffer memory;
    DocumentBuffer file;
    std::unique_ptr<QTemporaryDir> dir;
    QString utf8Path;
};

// One size at a time, so memory stays bounded.
Fixture &fixture(int mib, bool inFile)
{
    static Fixture current;
    static std::tuple<int, bool> key{-1, false};
    if (key == std::tuple{mib, inFile})
        return current;
    current = {};
    const QString text = benchtexts::logDocument(mib);
    current.dir = std::make_unique<QTemporaryDir>();
    current.utf8Path = current.dir->filePath(QStringLiteral("doc.txt"));
    QFile utf8(current.utf8Path);
    if (!utf8.open(QIODevice::WriteOnly) || utf8.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(current.utf8Path));
    utf8.close();
    if (inFile) {
        const QString path = current.dir->filePath(QStringLiteral("doc.uni"));
        if (!WriteUnicodeFile(path, text).ok())
            qFatal("cannot write %s", qPrintable(path));
        Result<UnicodeDocument> document = OpenUnicodeDocument(path);
        if (!document.ok())
            qFatal("cannot open %s", qPrintable(path));
        current.file = DocumentBuffer(std::move(document.value()));
    } else {
        current.memory = DocumentBuffer(text);
    }
    key = {mib, inFile};
    return current;
}

struct Mode {
    const char *name;
    LineFilter::Pattern pattern;
    QStringList grep;
};

const Mode &mode(qint64 i)
{
    static const Mode modes[] = {
        {"ERROR, match case",
         {QStringLiteral("ERROR"), Finder::MatchCase, false},
         {QStringLiteral("-c"), QStringLiteral("ERROR")}},
        {"error, ignore case", {QStringLiteral("error"), {}, false}, {QStringLiteral("-ci"), QStringLiteral("error")}},
        {"regex ERR(OR)?",
         {QStringLiteral("ERR(OR)?"), Finder::RegularExpression | Finder::MatchCase, false},
         {QStringLiteral("-cE"), QStringLiteral("ERR(OR)?")}},
        {"regex req[u]est",
         {QStringLiteral("req[u]est"), Finder::RegularExpression | Finder::MatchCase, false},
         {QStringLiteral("-c"), QStringLiteral("req[u]est")}},
        {"not INFO",
         {QStringLiteral("INFO"), Finder::MatchCase, true},
         {QStringLiteral("-vc"), QStringLiteral("INFO")}},
    };
    return modes[i];
}

// grep -c over the UTF-8 copy, in a UTF-8 locale: its time and its count.
std::pair<qint64, qsizetype> grepCount(const QString &path, const QStringList &arguments)
{
    QProcess grep;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    grep.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    grep.start(QStringLiteral("grep"), arguments + QStringList{path});
    grep.waitForFinished(-1);
    const qint64 elapsed = clock.nsecsElapsed();
    return {elapsed, grep.readAllStandardOutput().trimmed().toLongLong()};
}

void filter(benchmark::State &state)
{
    const int mib = int(state.range(0));
    const bool inFile = state.range(1);
    const Mode &m = mode(state.range(2));
    Fixture &f = fixture(mib, inFile);
    const DocumentBuffer &document = inFile ? f.file : f.memory;
    qint64 firstScreen = 0;
    qint64 grepTime = 0;
    qint64 filterTime = 0;
    qsizetype lines = 0;
    qsizetype memory = 0;
    for (auto _ : state) {
        LineFilter lineFilter;
        QElapsedTimer clock;
        qint64 first = -1;
        QObject::connect(&lineFilter, &LineFilter::progressed, &lineFilter, [&] {
            if (first < 0 && (lineFilter.count() >= 100 || !lineFilter.isRunning()))
                first = clock.nsecsElapsed();
        });
        clock.start();
        lineFilter.start(m.pattern, document);
        while (lineFilter.isRunning())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const qint64 elapsed = clock.nsecsElapsed();
        state.SetIterationTime(double(elapsed) / 1e9);
        const auto [grepNs, grepLines] = grepCount(f.utf8Path, m.grep);
        if (!lineFilter.isFinal() || grepLines != lineFilter.count())
            state.SkipWithError("the filter's count is not grep's");
        filterTime += elapsed;
        grepTime += grepNs;
        firstScreen += first;
        lines = lineFilter.count();
        memory = lineFilter.memoryUsage();
    }
    const double n = double(qMax<qint64>(1, state.iterations()));
    state.counters["lines"] = double(lines);
    state.counters["first_screen_ms"] = double(firstScreen) / n / 1e6;
    state.counters["grep_ms"] = double(grepTime) / n / 1e6;
    state.counters["x_grep"] = double(filterTime) / double(qMax<qint64>(1, grepTime));
    state.counters["bytes_per_line"] = double(memory) / double(qMax<qsizetype>(1, lines));
    state.SetBytesProcessed(state.iterations() * qint64(document.size()) * 2);
    state.SetLabel(std::string(inFile ? "file, " : "memory, ") + m.name);
}

} // namespace

// The window thread's longest event while work goes on until done() holds.
template<typename Done>
qint64 longestEventUntil(const Done &done)
{
    qint64 longest = 0;
    QElapsedTimer event;
    while (!done()) {
        event.start();
        QCoreApplication::processEvents();
        longest = qMax(longest, event.nsecsElapsed());
    }
    return longest;
}

// A pattern typed a key each 10 ms, "request" over 1 GiB of log lines in
// memory, or (a+)+$ over 2,000 lines of 100,000 "a" then "b": longest_ms is
// the longest start() or event kept the window's thread, done_ms the time
// from the last key to the final count or the note that it is too costly.
void typePattern(benchmark::State &state)
{
    const bool costly = state.range(0);
    const DocumentBuffer log = costly ? DocumentBuffer() : fixture(1024, false).memory;
    static const DocumentBuffer runs((QString(100'000, u'a') + QStringLiteral("b\n")).repeated(2000));
    const QString pattern = costly ? QStringLiteral("(a+)+$") : QStringLiteral("request");
    const Finder::Options options = costly ? Finder::RegularExpression : Finder::Options();
    qint64 longest = 0;
    qint64 done = 0;
    for (auto _ : state) {
        LineFilter filter;
        QElapsedTimer clock;
        for (qsizetype typed = 1; typed <= pattern.size(); ++typed) {
            clock.start();
            filter.start({pattern.left(typed), options, false}, costly ? runs : log);
            longest = qMax(longest, clock.nsecsElapsed());
            longest = qMax(longest, longestEventUntil([&clock] { return clock.elapsed() >= 10; }));
        }
        clock.start();
        longest = qMax(longest, longestEventUntil([&filter] { return !filter.isRunning(); }));
        done += clock.nsecsElapsed();
        if (costly ? filter.costlyLine() != 0 : !filter.isFinal())
            state.SkipWithError("the filter did not end as it should");
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    state.counters["longest_ms"] = double(longest) / 1e6;
    state.counters["done_ms"] = double(done) / double(qMax<qint64>(1, state.iterations())) / 1e6;
    state.SetLabel(costly ? "(a+)+$ over 400 MB" : "request over 1 GiB");
}

// Every line found, or none of them (not "x"), over 128 Mi lines of "x":
// the join's work on the window's thread at its largest. longest_ms is the
// longest an event kept the window's thread.
void everyLine(benchmark::State &state)
{
    const bool invert = state.range(0);
    static const DocumentBuffer lines(QStringLiteral("x\n").repeated(qsizetype(1) << 27));
    qint64 longest = 0;
    qsizetype found = 0;
    qsizetype memory = 0;
    for (auto _ : state) {
        LineFilter filter;
        QElapsedTimer clock;
        clock.start();
        filter.start({QStringLiteral("x"), Finder::MatchCase, invert}, lines);
        longest = qMax(longest, longestEventUntil([&filter] { return !filter.isRunning(); }));
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        found = filter.count();
        memory = filter.memoryUsage();
    }
    state.counters["lines"] = double(found);
    state.counters["longest_ms"] = double(longest) / 1e6;
    state.counters["bytes_per_line"] = double(memory) / double(qMax<qsizetype>(1, found));
    state.SetLabel(invert ? "not x: the empty line after the last" : "x: every line");
}

// Sizes outermost, so each document is made once.
void filterArguments(benchmark::internal::Benchmark *benchmark)
{
    for (const int mib : {64, 1024}) {
        for (const int inFile : {0, 1}) {
            for (int m = 0; m < 5; ++m)
                benchmark->Args({mib, inFile, m});
        }
    }
}

BENCHMARK(filter)->Apply(filterArguments)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(everyLine)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(typePattern)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION()
