// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "celltable.h"
#include "finder.h"
#include "linefilter.h"
#include "lineindex.h"
#include "testhelpers.h"
#include "unicodefile.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <numeric>

namespace {

using Lines = QList<qsizetype>;

using testhelpers::lineSpans;

// The lines in which the Finder, given each line alone, finds a match.
Lines reference(const QString &text, const QString &pattern, Finder::Options options, bool invert)
{
    // The Finder gets each line cut out of the text, so anchors see the line's own ends and
    // neither a match nor a lookbehind can take in units of a neighbouring line.
    Finder finder;
    finder.setPattern(pattern, options);
    Lines lines;
    // Without this return an inverted empty pattern would keep every line; the filter is expected
    // to keep none, as findsNothing() checks.
    if (pattern.isEmpty())
        return lines;
    const auto spans = lineSpans(text);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const Finder::ViewText line(QStringView(text).sliced(spans[i].first, spans[i].second - spans[i].first));
        // The inequality works as an exclusive or: a line is kept when it matches and invert is
        // off, or when it does not match and invert is on.
        if (finder.findNext(line, 0).isValid() != invert)
            lines.append(i);
    }
    return lines;
}

// Reads the result by index in the order the filter gives it, without sorting, so comparing it
// with an ascending list checks the order too.
Lines found(const LineFilter &filter)
{
    Lines lines;
    for (qsizetype i = 0; i < filter.count(); ++i)
        lines.append(filter.lineAt(i));
    return lines;
}

// Settings come before start(), and finish() completes the search without an event loop, so the
// result can be read straight after it. With three workers, pieces may be done out of order, yet
// the lines must come out in order.
Lines filtered(const DocumentBuffer &document, const LineFilter::Pattern &pattern, qsizetype pieceUnits,
               int workers = 3)
{
    LineFilter filter;
    filter.setPieceUnits(pieceUnits);
    filter.setWorkerThreads(workers);
    filter.start(pattern, document);
    filter.finish();
    return found(filter);
}

// Texts whose line ends, pairs and anchors fall on every kind of boundary.
void addFilterTexts()
{
    // Adds rows of one value each, so the caller must have added the "text" column, and only that
    // one, beforehand.
    addAwkwardTexts();
    QTest::newRow("lone CR") << u"ab\rcab\r\rb"_qs;
    // A CR in the last place may be a whole line end or the first half of a CR LF; only the end of
    // the text settles it.
    QTest::newRow("CR at the end") << u"xab\r"_qs;
    QTest::newRow("LF at the end") << u"ab\n"_qs;
    // LF CR and CR CR LF each hold two line ends, so this text has eight lines: a, b, empty, c,
    // empty, ab, empty and "b a".
    QTest::newRow("mixed ends") << u"a\r\nb\n\rc\r\r\nab\n\nb a"_qs;
    QTest::newRow("empty lines") << u"\n\n\na\n\n"_qs;
    QTest::newRow("pair around an end") << QString::fromUtf8(
        "\xF0\x9F\x98\x80\na\xF0\x9F\x98\x80 b\r\n\xF0\x9F\x98\x80");
    // Puts ab next to letters, an underscore, parentheses, spaces and line ends, the places where
    // a whole-word test is decided.
    QTest::newRow("words") << u"ab abc\nabab ab_\n(ab)\nxab ab\nAB\n"_qs;
    QTest::newRow("log") << u"1 INFO start\r\n2 ERROR disk\r\n3 WARN slow\r\n4 error again\r\n5 ERRORS\r\n"_qs;
}

} // namespace

// Compares LineFilter with hand-worked lists, with the Finder run on one line at a time and with
// LineIndex's numbering, then tries what happens around a search: restart, stop, growth and an
// expression that costs too much. Qt Test pairs the slots by name: each _data() slot fills the
// table for the slot named without that suffix, which then runs once a row.
class tst_LineFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handWorked_data();
    void handWorked();
    void matchesReference_data();
    void matchesReference();
    void lineNumbersAreTheIndexs_data();
    void lineNumbersAreTheIndexs();
    void findsNothing_data();
    void findsNothing();
    void tooCostly_data();
    void tooCostly();
    void newStartCancelsOld();
    void stopKeepsLinesFound();
    void extendAsWholeStart_data();
    void extendAsWholeStart();
    void manyLinesAcrossChunks();
};

void tst_LineFilter::handWorked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<Lines>("expected");

    // Six lines, numbered 0 to 5: five with text and the empty one after the last CR LF.
    const QString log = u"1 INFO start\r\n2 ERROR disk\r\n3 WARN slow\r\n4 error again\r\n5 ERRORS\r\n"_qs;
    QTest::newRow("any case") << log << u"error"_qs << 0 << false << Lines{1, 3, 4};
    QTest::newRow("match case") << log << u"ERROR"_qs << int(Finder::MatchCase) << false << Lines{1, 4};
    QTest::newRow("whole words") << log << u"ERROR"_qs << int(Finder::MatchCase | Finder::WholeWords) << false
                                 << Lines{1};
    // The line after the last line end is a line, empty, as the view has it.
    QTest::newRow("not, with the empty last line") << log << u"error"_qs << 0 << true << Lines{0, 2, 5};
    QTest::newRow("regex at line starts")
        << log << u"^[24] "_qs << int(Finder::RegularExpression) << false << Lines{1, 3};
    // "disk" and "again" end in k and n, and the CR LF after them must not keep the dollar from
    // matching.
    QTest::newRow("regex at line ends") << log << u"[nk]$"_qs << int(Finder::RegularExpression) << false << Lines{1, 3};
    // The two CRs in a row enclose an empty line, so the lines are a, b, empty and a, and the last
    // has number 3.
    QTest::newRow("lone CRs") << u"a\rb\r\ra"_qs << u"a"_qs << 0 << false << Lines{0, 3};
}

void tst_LineFilter::handWorked()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(bool, invert);
    QFETCH(Lines, expected);

    const LineFilter::Pattern filter{pattern, Finder::Options(options), invert};
    QCOMPARE(filtered(DocumentBuffer(text), filter, LineFilter::DefaultPieceUnits), expected);
    // The reference is held to the same hand-worked list, so a mistake in it shows here and not as
    // a puzzling failure in the tests that compare with it.
    QCOMPARE(reference(text, pattern, Finder::Options(options), invert), expected);
}

void tst_LineFilter::matchesReference_data()
{
    QTest::addColumn<QString>("text");
    addFilterTexts();
}

// Every pattern, inverted or not, over pieces from one unit to more than
// the text, in memory and in a file: the lines the Finder finds line by line.
void tst_LineFilter::matchesReference()
{
    QFETCH(QString, text);
    struct Case {
        const char *name;
        QString pattern;
        int options;
    };
    // The zero unit makes a pattern of length one, not an empty one, so it is searched for. The
    // literal with a line end can match within no single line: it keeps nothing, and inverted it
    // keeps every line.
    const Case cases[] = {
        {"literal a", u"a"_qs, Finder::NoOptions},
        {"literal ab case", u"ab"_qs, Finder::MatchCase},
        {"literal ab words", u"ab"_qs, Finder::WholeWords},
        {"literal error", u"error"_qs, Finder::NoOptions},
        {"literal ERROR words case", u"ERROR"_qs, Finder::WholeWords | Finder::MatchCase},
        {"regex ^a", u"^a"_qs, Finder::RegularExpression},
        {"regex b$", u"b$"_qs, Finder::RegularExpression | Finder::MatchCase},
        {"regex ^$", u"^$"_qs, Finder::RegularExpression},
        {"regex ERR(OR)?", u"ERR(OR)?"_qs, Finder::RegularExpression | Finder::MatchCase},
        {"regex starting ab", u"ab."_qs, Finder::RegularExpression},
        {"regex ^ab case", u"^ab"_qs, Finder::RegularExpression | Finder::MatchCase},
        {"regex abb? words", u"abb?"_qs, Finder::RegularExpression | Finder::WholeWords},
        {"regex AB ignoring case", u"AB\b"_qs, Finder::RegularExpression},
        {"regex ab$", u"ab$"_qs, Finder::RegularExpression},
        {"regex a[b] words", u"a[b]"_qs, Finder::RegularExpression | Finder::WholeWords},
        {"regex any", u"."_qs, Finder::RegularExpression},
        {"regex lookbehind", u"(?<=a)b"_qs, Finder::RegularExpression},
        {"regex surrogate", u"\\x{FFFD}|\\x{1F600}"_qs, Finder::RegularExpression},
        {"zero unit", QString(QChar(0)), Finder::MatchCase},
        {"line end in literal", u"a\nb"_qs, Finder::NoOptions},
    };
    // Declared before the objects that use the file, so the directory is removed only after they
    // are gone.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.uni"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The units are written just as they lie in memory, two bytes each and with no mark in front.
    file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    // Closing flushes the write buffer, so the open below finds the whole text.
    file.close();
    auto opened = UnicodeFile::open(path, 7, 3);
    QVERIFY(opened.ok());
    const DocumentBuffer inFile{UnicodeDocument(opened.value())};
    for (const Case &c : cases) {
        for (const bool invert : {false, true}) {
            const LineFilter::Pattern pattern{c.pattern, Finder::Options(c.options), invert};
            // Worked out once for all piece sizes, since the way the text is cut must not change
            // the result.
            const Lines expected = reference(text, c.pattern, pattern.options, invert);
            // Pieces of one unit put a boundary inside every CR LF, surrogate pair and word; the
            // larger sizes move the boundaries to other places.
            for (const qsizetype pieces : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(1000)}) {
                const QByteArray what = QByteArray(c.name) + (invert ? " inverted" : "") + ", pieces of "
                                        + QByteArray::number(pieces);
                QVERIFY2(filtered(DocumentBuffer(text), pattern, pieces) == expected, what.constData());
                QVERIFY2(filtered(inFile, pattern, pieces) == expected, (what + " in a file").constData());
            }
        }
    }
}

void tst_LineFilter::lineNumbersAreTheIndexs_data()
{
    QTest::addColumn<QString>("text");
    addFilterTexts();
}

// The reference's lines are the line index's, and a filter that keeps every
// line numbers them as the index does.
void tst_LineFilter::lineNumbersAreTheIndexs()
{
    QFETCH(QString, text);
    // The index needs a cell table with a font to be built, but the widths play no part in what is
    // compared here.
    CellTable cells;
    cells.setFont(QGuiApplication::font());
    LineIndex index(cells);
    index.build(DocumentBuffer(text));
    const auto spans = lineSpans(text);
    // Checked before the loop, so the line numbers used below exist in the index as well.
    QCOMPARE(index.lineCount(), spans.size());
    for (qsizetype i = 0; i < spans.size(); ++i) {
        QCOMPARE(index.lineStart(i), spans[i].first);
        QCOMPARE(index.lineEnd(i), spans[i].second);
    }
    Lines every(index.lineCount());
    std::iota(every.begin(), every.end(), qsizetype(0));
    for (const qsizetype pieces : {qsizetype(1), qsizetype(2), qsizetype(1000)}) {
        LineFilter filter;
        filter.setPieceUnits(pieces);
        // Inverted, a pattern that is in no text keeps every line. The test relies on no row
        // holding these two control characters in a row.
        filter.start({u"\u0001\u0002"_qs, Finder::MatchCase, true}, DocumentBuffer(text));
        filter.finish();
        QCOMPARE(found(filter), every);
        QCOMPARE(filter.lineCount(), index.lineCount());
        // Both counts take in the empty line after a final line end, as the index does.
        QCOMPARE(filter.linesSearched(), index.lineCount());
    }
}

void tst_LineFilter::findsNothing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<bool>("error");

    QTest::newRow("empty") << QString() << 0 << false << false;
    // An empty pattern finds nothing even when inverted, and it is not an error.
    QTest::newRow("empty, not") << QString() << 0 << true << false;
    QTest::newRow("empty expression") << QString() << int(Finder::RegularExpression) << false << false;
    QTest::newRow("invalid expression") << u"a(b"_qs << int(Finder::RegularExpression) << false << true;
    QTest::newRow("invalid expression, not") << u"a(b"_qs << int(Finder::RegularExpression) << true << true;
}

// Nothing to look for: the filter is final at once, with no line, and says
// so; an invalid expression says why.
void tst_LineFilter::findsNothing()
{
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(bool, invert);
    QFETCH(bool, error);

    LineFilter filter;
    QSignalSpy progressed(&filter, &LineFilter::progressed);
    filter.start({u"a"_qs, Finder::NoOptions, false}, DocumentBuffer(u"a\nb\na"_qs));
    filter.start({pattern, Finder::Options(options), invert}, DocumentBuffer(u"a\nb\na"_qs));
    QVERIFY(!filter.isRunning());
    QVERIFY(filter.isFinal());
    QCOMPARE(filter.count(), 0);
    // With no lines the answer equals count(), one past the last index.
    QCOMPARE(filter.indexAtOrAfter(0), 0);
    QCOMPARE(filter.errorString().isEmpty(), !error);
    // Checked before the event loop runs, so the report must not depend on it.
    QVERIFY(!progressed.isEmpty());
    QTest::qWait(20);
    QCOMPARE(filter.count(), 0); // nothing of the first start comes in late
}

void tst_LineFilter::tooCostly_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qsizetype>("pieceUnits");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<Lines>("expected");

    const QString alternatives = u"(a+)+$|b"_qs;
    const QString afterLiteral = u"aa(a+)+$"_qs;
    QTest::newRow("one piece") << alternatives << LineFilter::DefaultPieceUnits << false << Lines{0, 2};
    QTest::newRow("one piece, not") << alternatives << LineFilter::DefaultPieceUnits << true << Lines{1};
    // The costly line runs from unit 9 to past unit 100,000, so boundaries at 30,000, 60,000 and
    // 90,000 spread it over four pieces.
    QTest::newRow("pieces across the costly line") << alternatives << qsizetype(30'000) << false << Lines{0, 2};
    QTest::newRow("pieces across the costly line, not") << alternatives << qsizetype(30'000) << true << Lines{1};
    QTest::newRow("after a literal") << afterLiteral << LineFilter::DefaultPieceUnits << false << Lines{};
    QTest::newRow("after a literal, not") << afterLiteral << qsizetype(30'000) << true << Lines{0, 1, 2};
}

// PCRE2's limits end the filter at the line that cost too much: the lines
// before it stay, none after it is taken, and it is not final.
void tst_LineFilter::tooCostly()
{
    QFETCH(QString, pattern);
    QFETCH(qsizetype, pieceUnits);
    QFETCH(bool, invert);
    QFETCH(Lines, expected);

    const QString text = u"ab\nxy\nab\n"_qs + QString(100'000, u'a') + u"b\nab\nxy\n"_qs;
    LineFilter filter;
    filter.setPieceUnits(pieceUnits);
    filter.start({pattern, Finder::RegularExpression, invert}, DocumentBuffer(text));
    filter.finish();
    QVERIFY(!filter.isRunning());
    QVERIFY(!filter.isFinal());
    QCOMPARE(filter.costlyLine(), 3);
    QCOMPARE(found(filter), expected);
    QCOMPARE(filter.linesSearched(), 3);
}

// A new start drops the old one's pieces, those in flight too: no line of
// the old pattern is ever shown, and the new one's come in order.
void tst_LineFilter::newStartCancelsOld()
{
    QString text;
    for (int i = 0; i < 20'000; ++i)
        text += (i % 3 ? u"alpha line\n"_qs : u"beta line\n"_qs);
    // Lines whose number divides by 3 say beta, which lets the handler below test a line by its
    // number alone.
    const Lines expected = reference(text, u"beta"_qs, Finder::MatchCase, false);
    LineFilter filter;
    // Cuts about 213,000 units into over 3,300 pieces, so the first search is likely to have
    // pieces in flight when the second starts.
    filter.setPieceUnits(64);
    bool second = false;
    bool onlyBeta = true;
    bool inOrder = true;
    bool reportedFinal = false;
    qsizetype seen = 0;
    connect(&filter, &LineFilter::progressed, this, [&] {
        if (!second)
            return;
        // Overwritten at each report, so after the wait it holds what the last one said.
        reportedFinal = filter.isFinal();
        for (qsizetype i = 0; i < filter.count(); ++i)
            onlyBeta = onlyBeta && filter.lineAt(i) % 3 == 0;
        // Within one search the count may grow or stay between reports, but not fall.
        inOrder = inOrder && filter.count() >= seen;
        seen = filter.count();
    });
    filter.start({u"alpha"_qs, Finder::MatchCase, false}, DocumentBuffer(text));
    // Waits until lines of the old pattern have been delivered, so there is something to drop.
    QTRY_VERIFY(filter.count() > 0);
    // Set before start(), so a report sent from inside that call is checked too.
    second = true;
    filter.start({u"beta"_qs, Finder::MatchCase, false}, DocumentBuffer(text));
    QCOMPARE(filter.count(), 0);
    QTRY_VERIFY(filter.isFinal());
    QVERIFY(reportedFinal); // the last report says so
    QVERIFY(onlyBeta);
    QVERIFY(inOrder);
    QCOMPARE(found(filter), expected);
}

// A filter stopped keeps what it found, is not final, takes no more lines
// and does not go on when the document grows.
void tst_LineFilter::stopKeepsLinesFound()
{
    // Two million units in pieces of 16 make 125,000 pieces of eight lines each, enough for stop()
    // to come in the middle.
    const QString text = u"x\n"_qs.repeated(1'000'000);
    LineFilter filter;
    filter.setPieceUnits(16);
    filter.start({u"x"_qs, Finder::MatchCase, false}, DocumentBuffer(text));
    QTRY_VERIFY(filter.count() > 0);
    filter.stop();
    const qsizetype count = filter.count();
    QVERIFY(!filter.isRunning());
    QVERIFY(!filter.isFinal());
    // Fewer lines than the text has shows that the search really was cut short.
    QVERIFY(count < 1'000'000);
    filter.extend(DocumentBuffer(text + u"x"_qs));
    QTest::qWait(20);
    QVERIFY(!filter.isRunning());
    QCOMPARE(filter.count(), count);
    // Every line up to the stop matches, so the kept numbers must run from 0 without a gap,
    // whatever order the pieces were done in.
    for (qsizetype i = 0; i < count; ++i)
        QCOMPARE(filter.lineAt(i), i);
}

void tst_LineFilter::extendAsWholeStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("grownFrom");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");

    const QString crLf = u"ab\r\nb\r\nab\r\n"_qs;
    // The first three units end in CR, which counts as a line end by itself until the LF arrives;
    // taking both as ends would add a line and shift the numbers after it.
    QTest::newRow("between CR and LF") << crLf << qsizetype(3) << u"b"_qs << 0;
    QTest::newRow("after a CR LF") << crLf << qsizetype(4) << u"a"_qs << 0;
    QTest::newRow("inside the last line") << crLf << qsizetype(8) << u"ab"_qs << 0;
    QTest::newRow("from nothing") << crLf << qsizetype(0) << u"a"_qs << 0;
    QTest::newRow("anchored at the end, the line goes on")
        << u"xa\nya\nza b"_qs << qsizetype(8) << u"a$"_qs << int(Finder::RegularExpression);
    QTest::newRow("a word that grows") << u"one ERROR\ntwo ERRORS"_qs << qsizetype(19) << u"ERROR"_qs
                                       << int(Finder::WholeWords | Finder::MatchCase);
    QTest::newRow("lone CR becomes CR LF") << u"a\ra\r\nb\n"_qs << qsizetype(4) << u"b"_qs << 0;
    QTest::newRow("after empty lines") << u"\n\n\na\n\n"_qs << qsizetype(2) << u"a"_qs << 0;
    // Shorter than before: looked at again from the start.
    QTest::newRow("shrunk") << u"a\nb"_qs << qsizetype(-4) << u"a"_qs << 0;
}

// A filter of the first units extended to the whole text gives what one
// start over the whole text gives, done or still going when it grew.
void tst_LineFilter::extendAsWholeStart()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, grownFrom);
    QFETCH(QString, pattern);
    QFETCH(int, options);

    for (const bool invert : {false, true}) {
        const LineFilter::Pattern filterPattern{pattern, Finder::Options(options), invert};
        const Lines expected = reference(text, pattern, filterPattern.options, invert);
        for (const qsizetype pieces : {qsizetype(1), qsizetype(2), qsizetype(1000)}) {
            // When not done, extend() meets a search that may still have pieces on their way.
            for (const bool done : {true, false}) {
                LineFilter filter;
                filter.setPieceUnits(pieces);
                const QString first = grownFrom < 0 ? text + u"\nab\nab"_qs.left(-grownFrom) : text.left(grownFrom);
                filter.start(filterPattern, DocumentBuffer(first));
                if (done)
                    filter.finish();
                // extend() is given the whole new text, not just the part that was added.
                filter.extend(DocumentBuffer(text));
                filter.finish();
                const QByteArray what = QByteArray(invert ? "not, " : "") + "pieces of " + QByteArray::number(pieces)
                                        + (done ? ", grown when done" : ", grown while going");
                QVERIFY2(filter.isFinal(), what.constData());
                QVERIFY2(found(filter) == expected, what.constData());
            }
        }
    }
}

// Lines far apart and many of them: every chunk boundary is crossed, and
// each line is found where it is, also by its number.
void tst_LineFilter::manyLinesAcrossChunks()
{
    QString text;
    Lines matching;
    Lines other;
    for (qsizetype i = 0; i < 200'000; ++i) {
        const bool match = (i > 0 && i < 60'000) || (i > 0 && i % 70'000 == 0) || i % 100'003 == 7;
        text += match ? u"x\n"_qs : u"\n"_qs;
        (match ? matching : other).append(i);
    }
    other.append(200'000); // the empty line after the last line end
    for (const bool invert : {false, true}) {
        const Lines &expected = invert ? other : matching;
        LineFilter filter;
        filter.start({u"x"_qs, Finder::MatchCase, invert}, DocumentBuffer(text));
        filter.finish();
        QCOMPARE(found(filter), expected);
        for (const qsizetype line :
             {qsizetype(0), qsizetype(1), qsizetype(59'999), qsizetype(60'000), qsizetype(69'999), qsizetype(70'000),
              qsizetype(100'010), qsizetype(199'999), qsizetype(200'000)}) {
            const qsizetype at = std::lower_bound(expected.begin(), expected.end(), line) - expected.begin();
            QCOMPARE(filter.indexAtOrAfter(line), at);
        }
    }
}

// Supplies main(). The moc output is included after it because the Q_OBJECT class is declared in a
// source file, not in a header.
QTEST_MAIN(tst_LineFilter)
#include "tst_linefilter.moc"
