// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Find in the text view's document, beside a plain memcpy of the same units:
// 16 and 256 MiB of log lines and a 256 MiB single line (the log with its
// line ends made spaces), held in memory or read from a UNICODE file
// through the document's block cache.
//
//   find_next   from the top to the one match, 99 % of the way in: match
//               case, ignore case, a regular expression of a literal word
//               (searched as the word), and a real expression (PCRE2)
//   count       every "request" (one a line, about 1.3 million in 256 MiB)
//               as the find bar counts, with each of its options (ignore
//               case is its default): matches_per_s, longest_ms the longest
//               the event loop waited, bytes_per_match the memory the
//               positions take
//   paint       a repaint of the first screen with its matches marked and
//               without; goToLastLine: Ctrl+G's work for the last line
//   type        a pattern typed into the find bar a key each 10 ms: (a+)+$
//               over 2,000 lines of 100,000 "a" then "b" (400 MB), and
//               "finished" over 185 MiB of log lines: longest_ms is the
//               longest a key or any other event kept the window's thread,
//               done_ms the time from the last key to the bar's last word
#include "benchmain.h"
#include "benchtexts.h"
#include "docfile.h"
#include "documenttext.h"
#include "findbar.h"
#include "finder.h"
#include "matchcounter.h"
#include "textview.h"
#include "textviewactions.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

// Log lines (or one line) with one match of NEEDLEWORD 99 % of the way in.
QString logDocument(int mib, bool oneLine)
{
    QString text = benchtexts::logDocument(mib, oneLine ? ' ' : '\n');
    text.replace(text.size() / 100 * 99, 10, QStringLiteral("NEEDLEWORD"));
    return text;
}

struct Fixture {
    QString text;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TextView> view;
};

// One document at a time, so memory stays bounded.
Fixture &fixture(int mib, bool oneLine, bool inFile)
{
    static Fixture current;
    static std::tuple<int, bool, bool> key{-1, false, false};
    if (key != std::tuple{mib, oneLine, inFile}) {
        current.view.reset();
        current.text = logDocument(mib, oneLine);
        current.view = std::make_unique<TextView>();
        current.view->resize(1000, 700);
        if (inFile) {
            current.dir = std::make_unique<QTemporaryDir>();
            const QString path = current.dir->filePath(QStringLiteral("doc.uni"));
            if (!WriteUnicodeFile(path, current.text).ok())
                qFatal("cannot write %s", qPrintable(path));
            Result<UnicodeDocument> document = OpenUnicodeDocument(path);
            if (!document.ok())
                qFatal("cannot open %s", qPrintable(path));
            current.view->setDocument(DocumentBuffer(std::move(document.value())));
            while (!current.view->isIndexComplete())
                QCoreApplication::processEvents();
        } else {
            current.view->setText(current.text);
        }
        key = {mib, oneLine, inFile};
    }
    return current;
}

enum Mode { MatchCase, IgnoreCase, RegexLiteral, Regex };

void findNext(benchmark::State &state)
{
    const int mib = int(state.range(0));
    const bool oneLine = state.range(1);
    const bool inFile = state.range(2);
    const auto mode = Mode(state.range(3));
    Fixture &f = fixture(mib, oneLine, inFile);
    Finder finder;
    switch (mode) {
    case MatchCase: finder.setPattern(QStringLiteral("NEEDLEWORD"), Finder::MatchCase); break;
    case IgnoreCase: finder.setPattern(QStringLiteral("needleword"), {}); break;
    case RegexLiteral: finder.setPattern(QStringLiteral("NEEDLEWORD"), Finder::RegularExpression); break;
    case Regex: finder.setPattern(QStringLiteral("NEEDLE[W]ORD"), Finder::RegularExpression | Finder::MatchCase); break;
    }
    const DocumentText text(f.view->document());
    for (auto _ : state) {
        const Finder::Match match = finder.findNext(text, 0);
        if (!match.isValid() || match.wrapped)
            state.SkipWithError("no match");
        benchmark::DoNotOptimize(match);
    }
    state.SetBytesProcessed(state.iterations() * f.text.size() * 2);
    static const char *const names[] = {"match case", "ignore case", "regex literal", "regex"};
    state.SetLabel(std::string(oneLine ? "one line" : "log lines") + (inFile ? ", file" : ", memory") + ", "
                   + names[mode]);
}

void memcpySame(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)), state.range(1), false);
    std::vector<char16_t> copy(size_t(f.text.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), f.text.utf16(), copy.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * f.text.size() * 2);
}

// The find bar's options over "request" (one a line): match case, the bar's
// default (ignore case), whole words, a regular expression that is the word,
// and a real expression ignoring case and matching it.
void setCountPattern(Finder &finder, int mode)
{
    switch (mode) {
    case 0: finder.setPattern(QStringLiteral("request"), Finder::MatchCase); break;
    case 1: finder.setPattern(QStringLiteral("request"), {}); break;
    case 2: finder.setPattern(QStringLiteral("request"), Finder::WholeWords); break;
    case 3: finder.setPattern(QStringLiteral("request"), Finder::RegularExpression); break;
    case 4: finder.setPattern(QStringLiteral("req[u]est"), Finder::RegularExpression); break;
    default: finder.setPattern(QStringLiteral("req[u]est"), Finder::RegularExpression | Finder::MatchCase); break;
    }
}

void count(benchmark::State &state)
{
    Fixture &f = fixture(int(state.range(0)), false, state.range(1));
    Finder finder;
    setCountPattern(finder, int(state.range(2)));
    qint64 longest = 0;
    qsizetype matches = 0;
    qsizetype memory = 0;
    QElapsedTimer total;
    qint64 elapsed = 0;
    for (auto _ : state) {
        MatchCounter counter;
        total.start();
        counter.start(finder, std::make_shared<DocumentText>(f.view->document()));
        QElapsedTimer clock;
        while (counter.isCounting()) {
            clock.start();
            QCoreApplication::processEvents();
            longest = qMax(longest, clock.nsecsElapsed());
        }
        elapsed += total.nsecsElapsed();
        matches = counter.count();
        memory = counter.memoryUsage();
    }
    state.counters["matches"] = double(matches);
    state.counters["matches_per_s"]
        = double(matches) * double(state.iterations()) * 1e9 / double(qMax<qint64>(1, elapsed));
    state.counters["longest_ms"] = double(longest) / 1e6;
    state.counters["bytes_per_match"] = double(memory) / double(qMax<qsizetype>(1, matches));
    static const char *const names[] = {"match case", "ignore case", "whole words", "regex literal", "regex",
                                        "regex, match case"};
    state.SetLabel(std::string(state.range(1) ? "file, " : "memory, ") + names[state.range(2)]);
}

// A repaint of the first screen of 256 MiB of log lines with every
// "request" on it marked (one a line), and without.
void paintMatches(benchmark::State &state)
{
    Fixture &f = fixture(256, false, false);
    Finder finder;
    finder.setPattern(QStringLiteral("request"), Finder::MatchCase);
    MatchCounter counter;
    counter.start(finder, std::make_shared<DocumentText>(f.view->document()));
    counter.finish();
    f.view->setMatchHighlight(state.range(0) ? &counter : nullptr);
    f.view->scrollToLine(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.view->viewport()->grab());
    f.view->setMatchHighlight(nullptr);
    state.SetLabel(state.range(0) ? "matches marked" : "no matches");
}

// Go to line: the caret to the start of the last of about 1.2 million lines,
// scrolled into view, and the repaint.
void goToLastLine(benchmark::State &state)
{
    Fixture &f = fixture(256, false, false);
    for (auto _ : state) {
        f.view->scrollToLine(0);
        const qsizetype position = f.view->lineStart(f.view->lineCount() - 1);
        f.view->setSelection(position, position);
        f.view->ensureVisible(position);
        benchmark::DoNotOptimize(f.view->viewport()->grab());
    }
    state.counters["lines"] = double(f.view->lineCount());
}

// Runs the event loop for ms milliseconds, or until done() says so; the
// longest single turn goes into longest.
template <typename Done>
qint64 runEvents(qint64 ms, qint64 *longest, Done done)
{
    QElapsedTimer total;
    total.start();
    QElapsedTimer turn;
    while (total.elapsed() < ms && !done()) {
        turn.start();
        QCoreApplication::processEvents();
        *longest = qMax(*longest, turn.nsecsElapsed());
    }
    return total.elapsed();
}

void typePattern(benchmark::State &state)
{
    const bool catastrophic = state.range(0);
    const QString pattern = catastrophic ? QStringLiteral("(a+)+$") : QStringLiteral("finished");
    const QString text = catastrophic ? (QString(100'000, u'a') + QStringLiteral("b\n")).repeated(2000)
                                      : benchtexts::logDocument(185);
    qint64 longest = 0;
    qint64 done = 0;
    for (auto _ : state) {
        TextView view;
        auto *actions = new TextViewActions(&view);
        view.resize(1000, 700);
        view.setText(text);
        view.show();
        actions->findBar()->openFind();
        for (QToolButton *option : actions->findBar()->findChildren<QToolButton *>()) {
            if (catastrophic && option->accessibleName() == QStringLiteral("Regular expression"))
                option->click();
        }
        auto *field = actions->findBar()->findChild<QLineEdit *>();
        for (QChar c : pattern) {
            QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QElapsedTimer key;
            key.start();
            QCoreApplication::sendEvent(field, &press);
            longest = qMax(longest, key.nsecsElapsed());
            runEvents(10, &longest, [] { return false; });
        }
        const FindBar *bar = actions->findBar();
        done += runEvents(600'000, &longest, [bar] {
            const QString status = bar->statusText();
            return !bar->isSearching() && (!status.contains(u'+') || status.contains(u"too costly"));
        });
        if (field->text() != pattern)
            state.SkipWithError("the keys did not all arrive");
        state.SetLabel(bar->statusText().toStdString());
    }
    state.counters["longest_ms"] = double(longest) / 1e6;
    state.counters["done_ms"] = double(done) / double(state.iterations());
}

} // namespace

BENCHMARK(paintMatches)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(goToLastLine)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpySame)->Args({16, 0})->Args({256, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(findNext)
    ->ArgsProduct({{16, 256}, {0}, {0, 1}, {MatchCase, IgnoreCase, RegexLiteral, Regex}})
    ->ArgsProduct({{256}, {1}, {0, 1}, {MatchCase, IgnoreCase, RegexLiteral, Regex}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(count)
    ->ArgsProduct({{256}, {0, 1}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(typePattern)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

QUORVALE_BENCHMARK_MAIN_WITH_APPLICATION()
