// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "documenttext.h"
#include "highlightcolours.h"
#include "lineticks.h"
#include "matchcounter.h"
#include "matchticks.h"
#include "overviewstrip.h"
#include "testhelpers.h"
#include "textview.h"
#include "textviewactions.h"
#include "unicodedocument.h"

#include <QApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using Lines = QList<qsizetype>;

// The rows of a strip `rows` tall the lines fall in, one at a time.
std::vector<bool> rowsOf(const Lines &lines, qsizetype rows, qsizetype lineCount)
{
    std::vector<bool> expected(static_cast<size_t>(rows));
    for (const qsizetype line : lines) {
        if (line < lineCount)
            expected[size_t(LineTicks::rowOf(line, rows, lineCount))] = true;
    }
    return expected;
}

// count lines "line N", those in `with` holding `word` as well.
QString numberedLines(qsizetype count, const Lines &with, const QString &word)
{
    // Each line in the set gets the word twice, so the tests expect two matches a line. The second
    // arg() replaces both places marked %2.
    const QSet<qsizetype> hits(with.cbegin(), with.cend());
    QStringList lines;
    for (qsizetype n = 0; n < count; ++n)
        lines << (hits.contains(n) ? u"line %1 %2 and %2"_s.arg(n).arg(word) : u"line %1"_s.arg(n));
    return lines.join(u'\n');
}

} // namespace

// The overview strip beside the vertical scroll bar: where in the document
// the matches, marks and highlighted words are, as ticks on its rows.
class tst_OverviewStrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void rowOfLine_data();
    void rowOfLine();
    void lineAtRow_data();
    void lineAtRow();
    void bucketsKeepTheRows_data();
    void bucketsKeepTheRows();
    void matchesTakeTheirLines_data();
    void matchesTakeTheirLines();
    void matchesPastTheIndexWaitForIt();
    void marksTickAsTheyChange();
    void matchesTickAsTheyAreCounted();
    void wordsTickInTheirColours_data();
    void wordsTickInTheirColours();
    void clickScrolls_data();
    void clickScrolls();
    void nothingDrawnWithoutADocument();

private:
    // A shown view with its actions, holding text; its strip.
    OverviewStrip *show(TextView &view, const QString &text);
};

// Qt Test runs this after each test function, and after each data row of one. The views live on
// the stack, so a top-level widget still there has outlived its test.
void tst_OverviewStrip::cleanup()
{
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Returns null if the window is not exposed in time, since QVERIFY cannot be used in a function
// that returns a value. Callers check the strip before they use it.
OverviewStrip *tst_OverviewStrip::show(TextView &view, const QString &text)
{
    auto *actions = new TextViewActions(&view);
    // A fixed size keeps the strip shorter than the 1000 lines most tests put in it;
    // marksTickAsTheyChange() checks that it has between 100 and 1000 rows.
    view.resize(400, 260);
    view.setText(text);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return nullptr;
    return actions->overviewStrip();
}

void tst_OverviewStrip::rowOfLine_data()
{
    QTest::addColumn<qsizetype>("line");
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<qsizetype>("lineCount");
    QTest::addColumn<qsizetype>("row");

    QTest::newRow("first line") << qsizetype(0) << qsizetype(100) << qsizetype(1000) << qsizetype(0);
    QTest::newRow("middle line") << qsizetype(500) << qsizetype(100) << qsizetype(1000) << qsizetype(50);
    QTest::newRow("last line of more lines than rows")
        << qsizetype(999) << qsizetype(100) << qsizetype(1000) << qsizetype(99);
    QTest::newRow("second of fewer lines than rows") << qsizetype(1) << qsizetype(100) << qsizetype(4) << qsizetype(25);
    QTest::newRow("last of fewer lines than rows") << qsizetype(3) << qsizetype(100) << qsizetype(4) << qsizetype(75);
    QTest::newRow("the only line") << qsizetype(0) << qsizetype(100) << qsizetype(1) << qsizetype(0);
    // The product needs more than 32 bits, and the result lies just under 700. Rounding up would
    // give row 700, which is below the strip.
    QTest::newRow("last of 2^33 lines") << (qsizetype(1) << 33) - 1 << qsizetype(700) << (qsizetype(1) << 33)
                                        << qsizetype(699);
}

void tst_OverviewStrip::rowOfLine()
{
    QFETCH(qsizetype, line);
    QFETCH(qsizetype, rows);
    QFETCH(qsizetype, lineCount);
    QFETCH(qsizetype, row);
    QCOMPARE(LineTicks::rowOf(line, rows, lineCount), row);
}

// The way back from a row to a line. With more lines than rows it gives the first line that falls
// on the row; with fewer, the line whose share of rows the row lies in.
void tst_OverviewStrip::lineAtRow_data()
{
    QTest::addColumn<qsizetype>("row");
    QTest::addColumn<qsizetype>("rows");
    QTest::addColumn<qsizetype>("lineCount");
    QTest::addColumn<qsizetype>("line");

    QTest::newRow("top row") << qsizetype(0) << qsizetype(100) << qsizetype(1000) << qsizetype(0);
    QTest::newRow("bottom row of more lines than rows: its first line")
        << qsizetype(99) << qsizetype(100) << qsizetype(1000) << qsizetype(990);
    QTest::newRow("a row where a line begins") << qsizetype(25) << qsizetype(100) << qsizetype(4) << qsizetype(1);
    QTest::newRow("a row inside a line's share") << qsizetype(49) << qsizetype(100) << qsizetype(4) << qsizetype(1);
    QTest::newRow("bottom row of fewer lines than rows")
        << qsizetype(99) << qsizetype(100) << qsizetype(4) << qsizetype(3);
    // A row past the end is held to the last line, so the result can be used as a line number.
    QTest::newRow("below the strip") << qsizetype(130) << qsizetype(100) << qsizetype(4) << qsizetype(3);
    QTest::newRow("more lines than rows, not a multiple")
        << qsizetype(1) << qsizetype(3) << qsizetype(10) << qsizetype(4);
}

void tst_OverviewStrip::lineAtRow()
{
    QFETCH(qsizetype, row);
    QFETCH(qsizetype, rows);
    QFETCH(qsizetype, lineCount);
    QFETCH(qsizetype, line);
    QCOMPARE(LineTicks::lineAtRow(row, rows, lineCount), line);
    if (row < rows) // the line clicked lies on the row clicked
        QCOMPARE(LineTicks::rowOf(line, rows, lineCount) <= row, true);
}

void tst_OverviewStrip::bucketsKeepTheRows_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<qsizetype>("lineCount");
    QTest::addColumn<qsizetype>("rows");

    QTest::newRow("fewer lines than rows") << Lines{0, 2, 3} << qsizetype(4) << qsizetype(100);
    QTest::newRow("a line a bucket") << Lines{0, 5, 999} << qsizetype(1000) << qsizetype(230);
    QTest::newRow("out of order and again") << Lines{900, 3, 900, 0, 451} << qsizetype(1000) << qsizetype(230);
    QTest::newRow("first and last line of millions") << Lines{0, 3999999} << qsizetype(4000000) << qsizetype(700);
    // Each pair of neighbours sits on the two sides of a multiple of a power of two or close to
    // the next line. Wider buckets must still put them on the rows they have one by one.
    QTest::newRow("neighbours across bucket edges after coarsening")
        << Lines{8191, 8192, 16383, 16384, 1000000, 1000001, 2999999} << qsizetype(3000000) << qsizetype(997);
    QTest::newRow("a line past those indexed yet") << Lines{5, 50} << qsizetype(10) << qsizetype(100);
    // A row stands for about 9766 lines here, fewer than the 9973 between two ticks. No two ticks
    // share a row, so a tick that is lost or moved shows up at once.
    Lines every;
    for (qsizetype line = 7; line < 10'000'000; line += 9973)
        every << line;
    QTest::newRow("every 9973rd of ten million") << every << qsizetype(10'000'000) << qsizetype(1024);
}

// Bucketed, the lines give the rows they give one at a time.
void tst_OverviewStrip::bucketsKeepTheRows()
{
    QFETCH(Lines, lines);
    QFETCH(qsizetype, lineCount);
    QFETCH(qsizetype, rows);

    LineTicks ticks;
    // Lines go in unsorted and repeated, just as the row lists them. The strip's height plays no
    // part yet: it comes in with markRows(), as the size of the vector.
    for (const qsizetype line : lines)
        ticks.add(line);
    std::vector<bool> marked(static_cast<size_t>(rows));
    ticks.markRows(marked, lineCount);
    QCOMPARE(marked, rowsOf(lines, rows, lineCount));
}

void tst_OverviewStrip::matchesTakeTheirLines_data()
{
    QTest::addColumn<qsizetype>("lineCount");
    QTest::addColumn<Lines>("hits");

    Lines every, third;
    for (qsizetype line = 0; line < 100000; ++line) {
        every << line;
        if (line % 3 == 1)
            third << line;
    }
    QTest::newRow("a line a bucket") << qsizetype(1000) << Lines{0, 1, 2, 500, 999};
    QTest::newRow("every line of buckets of 16") << qsizetype(100000) << every;
    QTest::newRow("every third line") << qsizetype(100000) << third;
    // With buckets of 16 lines, 15 ends the first bucket, 16 and 31 are the ends of the second,
    // and 32 and 47 those of the third. 99999 closes the last one, as 100000 is a multiple of 16.
    QTest::newRow("either side of bucket edges")
        << qsizetype(100000) << Lines{15, 16, 17, 31, 32, 47, 48, 65535, 65536, 99999};
}

// Looking up only a bucket's first and last match, the ticks are those of
// every match's line.
void tst_OverviewStrip::matchesTakeTheirLines()
{
    QFETCH(qsizetype, lineCount);
    QFETCH(Lines, hits);

    TextView view;
    view.setText(numberedLines(lineCount, hits, u"hit"_s));
    Finder finder;
    finder.setPattern(u"hit"_s, Finder::MatchCase);
    MatchCounter counter;
    counter.start(finder, std::make_shared<DocumentText>(view.document()));
    // The count has to be complete before take(), as the test expects a single call to place all
    // the matches.
    counter.finish();
    MatchTicks ticks;
    QVERIFY(ticks.take(counter, view));
    QCOMPARE(ticks.taken(), 2 * hits.size());
    // A second call finds nothing new to place and says so by returning false.
    QVERIFY(!ticks.take(counter, view));
    LineTicks each;
    for (const qsizetype line : hits)
        each.add(line);
    // The bucket width is compared first. The vectors below have a row for each line, finer than
    // buckets of 16, so ticks in buckets of another width could not be compared row by row.
    QCOMPARE(ticks.ticks().linesPerBucket(), each.linesPerBucket());
    std::vector<bool> taken(static_cast<size_t>(lineCount));
    std::vector<bool> expected(static_cast<size_t>(lineCount));
    ticks.ticks().markRows(taken, lineCount);
    each.markRows(expected, lineCount);
    QCOMPARE(taken, expected);
}

// Of a document in a file indexed in slices, matches counted past the index
// are placed once it gets there, also by a count begun afresh part way.
void tst_OverviewStrip::matchesPastTheIndexWaitForIt()
{
    Lines hits;
    for (qsizetype line = 5; line < 150000; line += 7919)
        hits << line;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log.uni"_s);
    QVERIFY(testhelpers::writeAll(path, testhelpers::unicodeBytes(numberedLines(150000, hits, u"hit"_s))));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    TextView view;
    QSignalSpy complete(&view, &TextView::indexComplete);
    view.setDocument(DocumentBuffer(UnicodeDocument(opened.value())));
    // The test needs an index that is still being built. Were it complete already, no match would
    // have to wait.
    QVERIFY(!view.isIndexComplete());

    Finder finder;
    finder.setPattern(u"hit"_s, Finder::MatchCase);
    MatchCounter counter;
    counter.start(finder, std::make_shared<DocumentText>(view.document()));
    counter.finish();
    QCOMPARE(counter.count(), 2 * hits.size());
    MatchTicks ticks;
    ticks.take(counter, view);
    // Some matches are placed and some are not, so the first take() stopped at the edge of the
    // index. Without this the steps below would prove nothing about waiting.
    QVERIFY(ticks.taken() > 0 && ticks.taken() < counter.count());
    // The rest counted again from the last match placed.
    ticks.rebase();
    // The new text starts at ticks.next(), so this count leaves out what lies before it. That is
    // why taken() is later compared with the new counter.count() and not with twice the number of
    // hits.
    counter.start(finder, std::make_shared<DocumentText>(view.document(), ticks.next()));
    counter.finish();
    // The wait runs the event loop until the index is complete. Only then are the lines of the
    // later matches known, and the next take() can place them.
    QVERIFY(complete.wait());
    ticks.take(counter, view);
    QCOMPARE(ticks.taken(), counter.count());
    // A row a line: the hits lie far enough apart for a bucket each.
    std::vector<bool> rows(150000);
    ticks.ticks().markRows(rows, view.lineCount());
    QCOMPARE(rows, rowsOf(hits, 150000, 150000));
}

void tst_OverviewStrip::marksTickAsTheyChange()
{
    TextView view;
    OverviewStrip *strip = show(view, numberedLines(1000, {}, {}));
    QVERIFY(strip);
    // QRect::right() is the last column inside the viewport, so one more is the first column
    // beside it: no gap and no overlap.
    QCOMPARE(strip->geometry().left(), view.viewport()->geometry().right() + 1);
    QCOMPARE(strip->width(), OverviewStrip::StripWidth);
    const qsizetype rows = strip->height();
    QVERIFY(rows > 100 && rows < 1000);
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Marks), rowsOf({}, rows, 1000));

    // The first, middle and last line, so both ends of the strip are covered.
    for (const qsizetype line : {0, 500, 999})
        view.toggleMark(line);
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Marks), rowsOf({0, 500, 999}, rows, 1000));
    view.toggleMark(500);
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Marks), rowsOf({0, 999}, rows, 1000));
    // Drawn in the text colour, in the right-hand lane.
    const QImage image = strip->grab().toImage();
    QCOMPARE(image.pixelColor(strip->width() - 2, 0), view.palette().color(QPalette::Text));
    QCOMPARE(image.pixelColor(strip->width() - 2, int(rows) / 2), view.palette().color(QPalette::Window));
    // Marks stay within their own kind and add nothing to the matches' rows.
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Matches), rowsOf({}, rows, 1000));
}

void tst_OverviewStrip::matchesTickAsTheyAreCounted()
{
    const Lines hits{3, 400, 999};
    TextView view;
    OverviewStrip *strip = show(view, numberedLines(1000, hits, u"hit"_s));
    QVERIFY(strip);
    const qsizetype rows = strip->height();

    MatchCounter counter;
    Finder finder;
    finder.setPattern(u"hit"_s, Finder::MatchCase);
    // As the find bar does: the count begins, then the view is given it.
    counter.start(finder, std::make_shared<DocumentText>(view.document()));
    view.setMatchHighlight(&counter);
    // The count runs on while the event loop does, so the ticks are polled until they are all
    // there.
    QTRY_COMPARE(strip->tickRows(OverviewStrip::Kind::Matches), rowsOf(hits, rows, 1000));

    // A new count puts by the old one's ticks.
    finder.setPattern(u"line 99"_s, Finder::MatchCase);
    counter.start(finder, std::make_shared<DocumentText>(view.document()));
    view.setMatchHighlight(&counter);
    QTRY_COMPARE(strip->tickRows(OverviewStrip::Kind::Matches),
                 rowsOf({99, 990, 991, 992, 993, 994, 995, 996, 997, 998, 999}, rows, 1000));
    // The ticks must go at once, without waiting. The view also lets go of the counter here, which
    // is declared after it and so is destroyed first.
    view.setMatchHighlight(nullptr);
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Matches), rowsOf({}, rows, 1000));
}

void tst_OverviewStrip::wordsTickInTheirColours_data()
{
    QTest::addColumn<qsizetype>("limit"); // matches a word's count holds

    // Five lines with the word twice make ten matches, far below this limit, so one count finds
    // them all.
    QTest::newRow("one count") << (qsizetype(1) << 20);
    QTest::newRow("begun afresh after each match") << qsizetype(1);
    QTest::newRow("begun afresh after three matches") << qsizetype(3);
}

void tst_OverviewStrip::wordsTickInTheirColours()
{
    QFETCH(qsizetype, limit);
    const Lines needles{0, 7, 8, 500, 999};
    TextView view;
    OverviewStrip *strip = show(view, numberedLines(1000, needles, u"needle"_s));
    QVERIFY(strip);
    // Set before the word is added, so that its very first count keeps to the limit.
    strip->setWordMatchLimit(limit);
    const qsizetype rows = strip->height();

    QVERIFY(view.addWordHighlight(u"needle"_s));
    QTRY_COMPARE(strip->tickRows(OverviewStrip::Kind::Words), rowsOf(needles, rows, 1000));
    const QColor tick = highlightcolours::wordColour(0, view.palette(), highlightcolours::TickShare);
    QCOMPARE(strip->grab().toImage().pixelColor(1, 0), tick);

    view.clearWordHighlights();
    QCOMPARE(strip->tickRows(OverviewStrip::Kind::Words), rowsOf({}, rows, 1000));
    QCOMPARE(strip->grab().toImage().pixelColor(1, 0), view.palette().color(QPalette::Window));
}

void tst_OverviewStrip::clickScrolls_data()
{
    QTest::addColumn<qreal>("at"); // of the strip's height

    QTest::newRow("top") << 0.0;
    QTest::newRow("middle") << 0.5;
    // Just under 1, so that y stays on the strip: a height of 250 gives row 249, where 1.0 would
    // give 250, one row too far.
    QTest::newRow("bottom") << 0.999;
}

// A click shows the line there in the middle of the view.
void tst_OverviewStrip::clickScrolls()
{
    QFETCH(qreal, at);
    TextView view;
    OverviewStrip *strip = show(view, numberedLines(1000, {}, {}));
    QVERIFY(strip);
    view.scrollToLine(300);
    const int y = int(at * strip->height());
    const qsizetype line = LineTicks::lineAtRow(y, strip->height(), 1000);
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() / 2, y));
    const qsizetype top = view.firstVisibleLine();
    // The line has to be in view wherever the click lands. Near the ends it cannot be in the
    // middle, as no lines lie beyond to fill the view.
    QVERIFY2(line >= top && line < top + view.visibleLines(), qPrintable(u"%1 from %2"_s.arg(line).arg(top)));
    if (at > 0 && at < 0.9) // where the document's ends do not hold it back
        QCOMPARE(top, line - view.visibleLines() / 2);
}

void tst_OverviewStrip::nothingDrawnWithoutADocument()
{
    TextView view;
    OverviewStrip *strip = show(view, QString());
    QVERIFY(strip);
    view.toggleMark(0);
    QVERIFY(!view.marks().isEmpty());
    const QImage image = strip->grab().toImage();
    const QColor background = view.palette().color(QPalette::Window);
    // Looks at the pixels themselves and not at tickRows(), so anything else painted on the strip
    // is caught too.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), background);
    }
}

// The strip and its view are widgets, which need a QApplication; this macro creates one.
QTEST_MAIN(tst_OverviewStrip)
#include "tst_overviewstrip.moc"
