// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "finder.h"
#include "matchcounter.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// A document split as the view splits it (LF, CR LF, lone CR), read back a
// window at a time; every read is counted so a test sees windows are used.
class StringLines : public Finder::Lines {
public:
    explicit StringLines(const QString &text)
        : m_text(text)
    {
        qsizetype start = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != u'\n' && text[i] != u'\r')
                continue;
            m_lines.append({start, i});
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
        m_lines.append({start, text.size()});
    }
    qsizetype lineCount() const override { return m_lines.size(); }
    qsizetype lineLength(qsizetype line) const override { return m_lines[line].second - m_lines[line].first; }
    QString text(qsizetype line, qsizetype from, qsizetype to) const override
    {
        Q_ASSERT(0 <= from && from <= to && to <= lineLength(line));
        ++m_reads;
        return m_text.sliced(m_lines[line].first + from, to - from);
    }
    qsizetype size() const override { return m_text.size(); }
    qsizetype lineStart(qsizetype line) const override { return m_lines[line].first; }
    qsizetype lineAt(qsizetype position) const override { return lineColumn(position).first; }
    QString units(qsizetype from, qsizetype to) const override
    {
        Q_ASSERT(0 <= from && from <= to && to <= m_text.size());
        ++m_reads;
        return m_text.sliced(from, to - from);
    }
    qsizetype position(const Finder::Match &match) const { return m_lines[match.line].first + match.column; }
    std::pair<qsizetype, qsizetype> lineColumn(qsizetype position) const
    {
        const auto after = std::upper_bound(m_lines.cbegin(), m_lines.cend(), position,
                                            [](qsizetype p, const auto &line) { return p < line.first; });
        const qsizetype line = qsizetype(after - m_lines.cbegin()) - 1;
        return {line, position - m_lines[line].first};
    }
    mutable int m_reads = 0;

private:
    QString m_text;
    QList<std::pair<qsizetype, qsizetype>> m_lines;
};

} // namespace

class tst_Finder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void find_data();
    void find();
    void invalidExpression();
    void longLineInWindows();
    void count_data();
    void count();
    void countStopsOnRestart();
};

void tst_Finder::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("backwards");
    // Successive finds, each "position+length", "w" before one that wrapped;
    // "-" for no match.
    QTest::addColumn<QString>("expected");

    const int none = Finder::NoOptions;
    const int cs = Finder::MatchCase;
    const int words = Finder::WholeWords;
    const int re = Finder::RegularExpression;
    QTest::newRow("at the very start and end") << u"ab cd ab"_qs << u"ab"_qs << cs << 0 << false
                                               << u"0+2 6+2 w0+2"_qs;
    QTest::newRow("overlapping candidates") << u"aaaa"_qs << u"aa"_qs << cs << 0 << false << u"0+2 2+2 w0+2"_qs;
    QTest::newRow("overlapping, backwards") << u"aaaa"_qs << u"aa"_qs << cs << 4 << true << u"2+2 0+2 w2+2"_qs;
    QTest::newRow("from the caret") << u"x1 x2 x3"_qs << u"x"_qs << cs << 4 << false << u"6+1 w0+1 3+1"_qs;
    QTest::newRow("backwards from the caret") << u"x1 x2 x3"_qs << u"x"_qs << cs << 4 << true
                                              << u"3+1 0+1 w6+1"_qs;
    QTest::newRow("wraps backwards over lines") << u"aXb\nc\nXd"_qs << u"X"_qs << cs << 0 << true
                                                << u"w6+1 1+1 w6+1"_qs;
    QTest::newRow("case folds") << u"Error ERROR error"_qs << u"eRRor"_qs << none << 1 << false
                                << u"6+5 12+5 w0+5"_qs;
    QTest::newRow("match case") << u"Error ERROR error"_qs << u"ERROR"_qs << cs << 0 << false << u"6+5 w6+5"_qs;
    QTest::newRow("non-ASCII folding") << u"STRASSE \u00C4RGER \u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"_qs
                                       << u"\u00E4rger \u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3"_qs << none << 0
                                       << false << u"8+13 w8+13"_qs;
    QTest::newRow("an ASCII word folds as QString does") << u"\u212Aelvin KELVIN \u017Fet Set"_qs << u"kelvin"_qs
                                                         << none << 0 << false << u"0+6 7+6 w0+6"_qs;
    QTest::newRow("long s folds to s") << u"\u017Fet Set"_qs << u"set"_qs << none << 0 << false << u"0+3 4+3 w0+3"_qs;
    QTest::newRow("astral folding") << QString::fromUtf8("x \xF0\x90\x90\x80 y") << QString::fromUtf8("\xF0\x90\x90\xA8")
                                    << none << 0 << false << u"2+2 w2+2"_qs;
    QTest::newRow("whole words beside punctuation and digits") << u"id, id2 (id) _id id"_qs << u"id"_qs
                                                               << (cs | words) << 0 << false
                                                               << u"0+2 9+2 17+2 w0+2"_qs;
    QTest::newRow("whole words beside a surrogate pair letter")
        << QString::fromUtf8("\xF0\x90\x90\x80id id\xF0\x9F\x98\x80") << u"id"_qs << (cs | words) << 0 << false
        << u"5+2 w5+2"_qs;
    QTest::newRow("regex, a pair is one character") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b ab") << u"a.b"_qs
                                                    << (cs | re) << 0 << false << u"0+4 w0+4"_qs;
    QTest::newRow("regex ^ and $ at CR LF line ends") << u"ab\r\nab\r\nxab"_qs << u"^ab$"_qs << (cs | re) << 0
                                                      << false << u"0+2 4+2 w0+2"_qs;
    QTest::newRow("regex ^ and $ at lone CR") << u"ab\rab\rabx"_qs << u"^ab$"_qs << (cs | re) << 1 << false
                                              << u"3+2 w0+2 3+2"_qs;
    QTest::newRow("regex never matches across a line end") << u"a\nb a b"_qs << u"a\\sb"_qs << (cs | re) << 0
                                                           << false << u"4+3 w4+3"_qs;
    QTest::newRow("regex case-insensitive") << u"Fail fail"_qs << u"f.il"_qs << re << 2 << false
                                            << u"5+4 w0+4"_qs;
    QTest::newRow("regex whole words") << u"cat concat cats cat"_qs << u"c\\w+t"_qs << (cs | re | words) << 0
                                       << false << u"0+3 4+6 16+3 w0+3"_qs;
    QTest::newRow("regex matching empty finds nothing") << u"abc"_qs << u"x*"_qs << (cs | re) << 0 << false
                                                        << u"-"_qs;
    QTest::newRow("a line end in the pattern") << u"ab\ncd"_qs << u"b\nc"_qs << cs << 0 << false << u"-"_qs;
    QTest::newRow("whole words beside line ends") << u"id\r\nid\rxid"_qs << u"id"_qs << (cs | words) << 1 << false
                                                  << u"4+2 w0+2"_qs;
    QTest::newRow("empty pattern") << u"abc"_qs << QString() << cs << 0 << false << u"-"_qs;
    QTest::newRow("only line ends") << u"\n\r\n\r"_qs << u"x"_qs << cs << 0 << false << u"-"_qs;
    QTest::newRow("only line ends, regex") << u"\n\r\n\r"_qs << u"^$"_qs << (cs | re) << 0 << false << u"-"_qs;
    QTest::newRow("a 0 unit inside a match") << units({u'a', 0, u'b', u' ', u'a', 0, u'b'}) << units({u'a', 0, u'b'})
                                             << cs << 1 << false << u"4+3 w0+3"_qs;
    QTest::newRow("a 0 unit in a regex") << units({u'a', 0, u'b'}) << u"a\\x00b"_qs << (cs | re) << 0 << false
                                         << u"0+3 w0+3"_qs;
    QTest::newRow("one match, wraps onto itself") << u"one x here"_qs << u"x"_qs << cs << 5 << false << u"w4+1 w4+1"_qs;
}

// Each row runs with the default window and with tiny ones, so that
// matches straddle windows.
void tst_Finder::find()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(int, start);
    QFETCH(bool, backwards);
    QFETCH(QString, expected);

    const StringLines lines(text);
    for (qsizetype window : {Finder::DefaultWindowSize, qsizetype(1), qsizetype(5), qsizetype(9)}) {
        Finder finder;
        finder.setWindowSize(window);
        finder.setPattern(pattern, Finder::Options(options));
        QVERIFY(finder.errorString().isEmpty());
        QStringList found;
        auto [line, column] = lines.lineColumn(start);
        for (qsizetype i = 0; i < expected.count(u' ') + 1; ++i) {
            const Finder::Match match = backwards ? finder.findPrevious(lines, line, column)
                                                  : finder.findNext(lines, line, column);
            if (!match.isValid()) {
                QVERIFY(!match.wrapped);
                found.append(u"-"_qs);
                break;
            }
            found.append((match.wrapped ? u"w"_qs : QString()) + QString::number(lines.position(match)) + u'+'
                         + QString::number(match.length));
            line = match.line;
            column = backwards ? match.column : match.column + match.length;
        }
        QCOMPARE(found.join(u' '), expected);
    }
}

void tst_Finder::invalidExpression()
{
    const StringLines lines(u"a(b"_qs);
    Finder finder;
    finder.setPattern(u"a(b"_qs, Finder::RegularExpression);
    QVERIFY(!finder.isSearchable());
    QVERIFY(finder.errorString().contains(u"missing"_qs, Qt::CaseInsensitive));
    QVERIFY(!finder.findNext(lines, 0, 0).isValid());
    QCOMPARE(lines.m_reads, 0);
    finder.setPattern(u"a\\(b"_qs, Finder::RegularExpression);
    QVERIFY(finder.errorString().isEmpty());
    QCOMPARE(finder.findNext(lines, 0, 0).column, 0);
}

// A line of a million units is read in windows, and a match at every
// distance from a window's edge is found both ways.
void tst_Finder::longLineInWindows()
{
    QString text(1'000'000, u'x');
    const QList<qsizetype> words = {0, 4093, 4101, 8190, 12'285, 500'000, 999'995};
    for (qsizetype p : words)
        text.replace(p - (p > 0 ? 1 : 0), 7, p > 0 ? u" ERROR "_qs : u"ERROR "_qs);
    text.replace(700'000, 5, u"ERROR"_qs); // inside a word
    text.truncate(1'000'000);
    QList<qsizetype> all = words;
    all.insert(all.size() - 1, 700'000);
    const StringLines lines(text);
    for (int options : {int(Finder::MatchCase), int(Finder::NoOptions), int(Finder::MatchCase | Finder::WholeWords),
                        int(Finder::RegularExpression), int(Finder::RegularExpression | Finder::WholeWords)}) {
        Finder finder;
        finder.setWindowSize(4096);
        finder.setPattern(options & Finder::RegularExpression ? u"E[R]+OR"_qs
                                                                     : options & Finder::MatchCase ? u"ERROR"_qs
                                                                                                    : u"error"_qs,
                          Finder::Options(options));
        QList<qsizetype> forward;
        QList<qsizetype> backward;
        for (Finder::Match m = finder.findNext(lines, 0, 0); m.isValid() && !m.wrapped;
             m = finder.findNext(lines, 0, m.column + m.length))
            forward.append(m.column);
        for (Finder::Match m = finder.findPrevious(lines, 0, text.size()); m.isValid() && !m.wrapped;
             m = finder.findPrevious(lines, 0, m.column))
            backward.prepend(m.column);
        const QList<qsizetype> &expected = options & Finder::WholeWords ? words : all;
        QVERIFY2(forward == expected, qPrintable(QString::number(options)));
        QVERIFY2(backward == expected, qPrintable(QString::number(options)));
        QVERIFY(lines.m_reads > 1);
    }
}

void tst_Finder::count_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("count");

    QTest::newRow("every line") << u"ERROR a\nb ERROR\nERROR\n"_qs.repeated(1000) << u"error"_qs
                                << int(Finder::NoOptions) << 3000;
    QTest::newRow("one long line") << u"ab"_qs.repeated(3'000'000) << u"ba"_qs << int(Finder::MatchCase)
                                   << 2'999'999;
    QTest::newRow("none") << u"abc\n"_qs.repeated(100) << u"x"_qs << int(Finder::MatchCase) << 0;
    QTest::newRow("invalid expression") << u"abc"_qs << u"("_qs << int(Finder::RegularExpression) << 0;
}

// Counting in slices gives every match, and numbers them in order.
void tst_Finder::count()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(int, count);

    const StringLines lines(text);
    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    MatchCounter counter;
    counter.setSliceTime(1);
    QSignalSpy progressed(&counter, &MatchCounter::progressed);
    counter.start(finder, lines);
    QTRY_VERIFY_WITH_TIMEOUT(!counter.isCounting(), 20'000);
    QCOMPARE(counter.count(), count);
    QVERIFY(counter.memoryUsage() <= 16 * qsizetype(count) + 16 * 16384 + 4096); // 16 bytes a match, one chunk spare
    if (count == 0)
        return;
    QVERIFY(progressed.count() > (count > 100'000 ? 1 : 0)); // more than one slice
    const Finder::Match last = finder.findPrevious(lines, 0, 0);
    QCOMPARE(counter.indexOf(last.line, last.column), count - 1);
    const Finder::Match first = finder.findNext(lines, 0, 0);
    QCOMPARE(counter.indexOf(first.line, first.column), 0);
    QCOMPARE(counter.indexOf(first.line, first.column + 1), -1);
}

// A new start forgets the old count; stop() ends it.
void tst_Finder::countStopsOnRestart()
{
    const StringLines lines(u"word\n"_qs.repeated(200'000));
    Finder finder;
    finder.setPattern(u"word"_qs, Finder::MatchCase);
    MatchCounter counter;
    counter.setSliceTime(1);
    counter.start(finder, lines);
    QTRY_VERIFY(counter.count() > 0);
    counter.stop();
    QVERIFY(!counter.isCounting());
    QCOMPARE(counter.count(), 0);
    finder.setPattern(u"or"_qs, Finder::MatchCase);
    counter.start(finder, lines);
    counter.finish();
    QCOMPARE(counter.count(), 200'000);
}

QTEST_GUILESS_MAIN(tst_Finder)
#include "tst_finder.moc"
