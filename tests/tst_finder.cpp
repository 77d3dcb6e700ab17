// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "finder.h"
#include "matchcounter.h"
#include "testhelpers.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

// A document read back a window at a time; every read is counted so a test
// sees windows are used.
class StringText : public Finder::Text {
public:
    explicit StringText(const QString &text)
        : m_text(text)
    {
    }
    qsizetype size() const override { return m_text.size(); }
    // The view points into m_text, so it is usable as long as this object lives. The range is
    // half-open: the unit at to is not part of it, and from == to gives an empty view.
    QStringView read(qsizetype from, qsizetype to) const override
    {
        Q_ASSERT(0 <= from && from <= to && to <= m_text.size());
        // The counters are mutable because read() is const. A test that must see no read at all
        // checks m_reads before its next search.
        ++m_reads;
        m_furthest = qMax(m_furthest, to);
        return QStringView(m_text).sliced(from, to - from);
    }
    mutable int m_reads = 0;
    mutable qsizetype m_furthest = 0; // the end of the furthest read

private:
    QString m_text;
};

using testhelpers::lineSpans;

// A line's characters as code points with the unit each starts at; an
// unpaired surrogate is U+FFFD.
QList<std::pair<qsizetype, char32_t>> codePoints(const QString &line)
{
    // A surrogate pair takes two units but gives one entry. The units x, 0xD8FF, 0xD83D, 0xDE00
    // give entries at 0, 1 and 2: x, then U+FFFD because the high surrogate is followed by another
    // high one, then U+1F600.
    QList<std::pair<qsizetype, char32_t>> points;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c.isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            points.append({i, QChar::surrogateToUcs4(c, line[i + 1])});
            // Steps over the low half, which would otherwise get an entry of its own as an
            // unpaired surrogate.
            ++i;
        } else {
            points.append({i, c.isSurrogate() ? U'\xFFFD' : char32_t(c.unicode())});
        }
    }
    return points;
}

// Marks count, so a combining accent after a letter does not end the word. U+FFFD does not count,
// so an unpaired surrogate borders a word as punctuation does.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'_';
}

// Not a whole word where a word character is on both sides of its start or
// of its end.
bool isWholeWord(const QList<std::pair<qsizetype, char32_t>> &points, qsizetype at, qsizetype end)
{
    // Starts at the second character: the line's first has nothing before it and its end nothing
    // after it, so neither edge can reject a match. For id in "id2" the match is 0 to 2; the
    // character at 2 is a digit with d before it, both word characters, so the result is false.
    for (qsizetype i = 1; i < points.size(); ++i) {
        if ((points[i].first == at || points[i].first == end) && isWordCharacter(points[i - 1].second)
            && isWordCharacter(points[i].second))
            return false;
    }
    return true;
}

// What one search over each whole line gives: the line as the subject (an
// unpaired surrogate in it U+FFFD for an expression), each match looked for
// from the end of the one before, or one character on from an empty or
// rejected one.
QList<Finder::Match> referenceMatches(const QString &text, const QString &pattern, Finder::Options options)
{
    // Makes \w and \b go by Unicode properties instead of ASCII alone, in line with
    // isWordCharacter().
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::UseUnicodePropertiesOption;
    if (!(options & Finder::MatchCase))
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    const QRegularExpression expression(pattern, patternOptions);
    const Qt::CaseSensitivity cs = options & Finder::MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QList<Finder::Match> all;
    for (const auto &[start, end] : lineSpans(text)) {
        QString line = text.sliced(start, end - start);
        const QList<std::pair<qsizetype, char32_t>> points = codePoints(line);
        if (options & Finder::RegularExpression) {
            // One unit replaces one unit, so positions in the line stay right. A literal is looked
            // for in the line as it stands, where an unpaired surrogate keeps its own value.
            for (const auto &[at, code] : points) {
                if (code == U'\xFFFD')
                    line[at] = QChar(0xFFFD);
            }
        }
        qsizetype pos = 0;
        // No search starts at the line's end, so an empty line gives nothing, even for ^$.
        while (pos < line.size()) {
            qsizetype at = -1;
            qsizetype length = pattern.size();
            if (options & Finder::RegularExpression) {
                // The whole line is the subject and pos an offset into it. Cutting the line at pos
                // instead would let ^ match there and hide the text before pos from \b and a
                // lookbehind.
                const QRegularExpressionMatch match = expression.match(line, pos);
                at = match.capturedStart();
                length = match.capturedLength();
            } else {
                at = line.indexOf(pattern, pos, cs);
            }
            if (at < 0)
                break;
            if (length == 0 || ((options & Finder::WholeWords) && !isWholeWord(points, at, at + length))) {
                // Goes on from the start of the dropped match, not from its end, so a match that
                // overlaps it can still be found. A pair is stepped over whole, so the next search
                // does not start between its halves.
                pos = at + (line[at].isHighSurrogate() && at + 1 < line.size() && line[at + 1].isLowSurrogate() ? 2 : 1);
                continue;
            }
            // Turns a position in the line into one in the document: in "ab\nab" the second line
            // starts at 3, so the b at 1 in it is reported at 4.
            all.append({start + at, length});
            pos = at + length;
        }
    }
    return all;
}

// Gives "1+1 4+1" for matches of one unit at 1 and at 4, and an empty string for no matches. The
// wrapped flag is not part of it.
QString describe(const QList<Finder::Match> &matches)
{
    QStringList parts;
    for (const Finder::Match &m : matches)
        parts.append(QString::number(m.position) + u'+' + QString::number(m.length));
    return parts.join(u' ');
}

// Returns the matches in the order the scan reports them and drops the scan's outcome, so a scan
// that gave up looks here like one with fewer matches.
QList<Finder::Match> scanAll(const Finder &finder, const Finder::Text &text)
{
    QList<Finder::Match> all;
    finder.scan(text, 0, text.size(), [&all](const Finder::Match &match) {
        all.append(match);
        return true;
    });
    return all;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the slot without that ending, which then runs once for each row. A new test needs its slot
// declared here to be run.
class tst_Finder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void find_data();
    void find();
    void invalidExpression();
    void longLineInWindows();
    void asOneSearchOverEachLine_data();
    void asOneSearchOverEachLine();
    void tooCostly_data();
    void tooCostly();
    void cancelled();
    void shortSearchReadsLittle_data();
    void shortSearchReadsLittle();
    void count_data();
    void count();
    void countInPieces_data();
    void countInPieces();
    void countPastTheStoreLimit_data();
    void countPastTheStoreLimit();
    void countStopsOnRestart();
    void countGivenUp();
    void countExtended_data();
    void countExtended();
};

void tst_Finder::find_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("backwards");
    // Successive finds, each "position+length", "w" before one that wrapped;
    // "-" for no match.
    QTest::addColumn<QString>("expected");

    // The column holds plain ints, which find() turns back into Finder::Options. With none, case
    // is ignored.
    const int none = Finder::NoOptions;
    const int cs = Finder::MatchCase;
    const int words = Finder::WholeWords;
    const int re = Finder::RegularExpression;
    QTest::newRow("at the very start and end") << u"ab cd ab"_qs << u"ab"_qs << cs << 0 << false
                                               << u"0+2 6+2 w0+2"_qs;
    // After the match at 0 the next search starts at its end, 2, so the candidate at 1 is not
    // reported.
    QTest::newRow("overlapping candidates") << u"aaaa"_qs << u"aa"_qs << cs << 0 << false << u"0+2 2+2 w0+2"_qs;
    QTest::newRow("overlapping, backwards") << u"aaaa"_qs << u"aa"_qs << cs << 4 << true << u"2+2 0+2 w2+2"_qs;
    // The x at 3 starts before the caret at 4, so the one at 6 comes first. The "w" belongs to a
    // single search: the one from 7 wraps to 0, the one from 1 then finds 3 without wrapping.
    QTest::newRow("from the caret") << u"x1 x2 x3"_qs << u"x"_qs << cs << 4 << false << u"6+1 w0+1 3+1"_qs;
    QTest::newRow("backwards from the caret") << u"x1 x2 x3"_qs << u"x"_qs << cs << 4 << true
                                              << u"3+1 0+1 w6+1"_qs;
    // Nothing starts before 0, so the first search wraps to the last X, at 6. From there 1 is
    // found directly, and the search from 1 wraps again.
    QTest::newRow("wraps backwards over lines") << u"aXb\nc\nXd"_qs << u"X"_qs << cs << 0 << true
                                                << u"w6+1 1+1 w6+1"_qs;
    QTest::newRow("case folds") << u"Error ERROR error"_qs << u"eRRor"_qs << none << 1 << false
                                << u"6+5 12+5 w0+5"_qs;
    QTest::newRow("match case") << u"Error ERROR error"_qs << u"ERROR"_qs << cs << 0 << false << u"6+5 w6+5"_qs;
    // The pattern has the small sigma where the text has a capital one at the start of the word
    // and a final one at its end; the three fold together. The match at 8 is 5 + 1 + 7 = 13 units
    // long.
    QTest::newRow("non-ASCII folding") << u"STRASSE \u00C4RGER \u03A3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C2"_qs
                                       << u"\u00E4rger \u03C3\u03AF\u03C3\u03C5\u03C6\u03BF\u03C3"_qs << none << 0
                                       << false << u"8+13 w8+13"_qs;
    // The Kelvin sign U+212A folds to k, so an ASCII pattern has to match text outside ASCII; a
    // comparison that folds A to Z alone would miss the match at 0.
    QTest::newRow("an ASCII word folds as QString does") << u"\u212Aelvin KELVIN \u017Fet Set"_qs << u"kelvin"_qs
                                                         << none << 0 << false << u"0+6 7+6 w0+6"_qs;
    QTest::newRow("long s folds to s") << u"\u017Fet Set"_qs << u"set"_qs << none << 0 << false << u"0+3 4+3 w0+3"_qs;
    // U+10400 and U+10428 are one letter in two cases. Each is a surrogate pair, so the match is 2
    // units long.
    QTest::newRow("astral folding") << QString::fromUtf8("x \xF0\x90\x90\x80 y") << QString::fromUtf8("\xF0\x90\x90\xA8")
                                    << none << 0 << false << u"2+2 w2+2"_qs;
    // The digit in id2 and the underscore in _id are word characters and rule out the matches at 4
    // and 14; the comma and the brackets are not.
    QTest::newRow("whole words beside punctuation and digits") << u"id, id2 (id) _id id"_qs << u"id"_qs
                                                               << (cs | words) << 0 << false
                                                               << u"0+2 9+2 17+2 w0+2"_qs;
    // The id at 2 follows U+10400, a letter, and is rejected, which takes reading the pair as one
    // character. The id at 5 is followed by an emoji, which is no word character.
    QTest::newRow("whole words beside a surrogate pair letter")
        << QString::fromUtf8("\xF0\x90\x90\x80id id\xF0\x9F\x98\x80") << u"id"_qs << (cs | words) << 0 << false
        << u"5+2 w5+2"_qs;
    QTest::newRow("regex, a pair is one character") << QString::fromUtf8("a\xF0\x9F\x98\x80" "b ab") << u"a.b"_qs
                                                    << (cs | re) << 0 << false << u"0+4 w0+4"_qs;
    // CR LF is one line end, so $ matches before the CR and the second line starts at 4. The ab in
    // the last line follows an x, so ^ rules it out.
    QTest::newRow("regex ^ and $ at CR LF line ends") << u"ab\r\nab\r\nxab"_qs << u"^ab$"_qs << (cs | re) << 0
                                                      << false << u"0+2 4+2 w0+2"_qs;
    QTest::newRow("regex ^ and $ at lone CR") << u"ab\rab\rabx"_qs << u"^ab$"_qs << (cs | re) << 1 << false
                                              << u"3+2 w0+2 3+2"_qs;
    // \s would match the line feed at 1 and give 0+3 if the subject held more than one line.
    QTest::newRow("regex never matches across a line end") << u"a\nb a b"_qs << u"a\\sb"_qs << (cs | re) << 0
                                                           << false << u"4+3 w4+3"_qs;
    QTest::newRow("regex case-insensitive") << u"Fail fail"_qs << u"f.il"_qs << re << 2 << false
                                            << u"5+4 w0+4"_qs;
    // In cats the expression matches "cat" at 11, but its end at 14 lies between t and s, so it is
    // rejected. In concat it takes the whole word from 4 and never has to start at the inner c.
    QTest::newRow("regex whole words") << u"cat concat cats cat"_qs << u"c\\w+t"_qs << (cs | re | words) << 0
                                       << false << u"0+3 4+6 16+3 w0+3"_qs;
    QTest::newRow("regex matching empty finds nothing") << u"abc"_qs << u"x*"_qs << (cs | re) << 0 << false
                                                        << u"-"_qs;
    QTest::newRow("a line end in the pattern") << u"ab\ncd"_qs << u"b\nc"_qs << cs << 0 << false << u"-"_qs;
    // A line end borders a word like the edge of the text, which keeps the matches at 0 and 4. The
    // id at 8 has an x before it, so the search from 6 wraps.
    QTest::newRow("whole words beside line ends") << u"id\r\nid\rxid"_qs << u"id"_qs << (cs | words) << 1 << false
                                                  << u"4+2 w0+2"_qs;
    QTest::newRow("empty pattern") << u"abc"_qs << QString() << cs << 0 << false << u"-"_qs;
    QTest::newRow("only line ends") << u"\n\r\n\r"_qs << u"x"_qs << cs << 0 << false << u"-"_qs;
    // The lines are empty, and an empty match is not reported, so even ^$ finds nothing.
    QTest::newRow("only line ends, regex") << u"\n\r\n\r"_qs << u"^$"_qs << (cs | re) << 0 << false << u"-"_qs;
    // A 0 unit is an ordinary character here, not the end of the string: both the pattern and the
    // match are 3 units long.
    QTest::newRow("a 0 unit inside a match") << units({u'a', 0, u'b', u' ', u'a', 0, u'b'}) << units({u'a', 0, u'b'})
                                             << cs << 1 << false << u"4+3 w0+3"_qs;
    QTest::newRow("a 0 unit in a regex") << units({u'a', 0, u'b'}) << u"a\\x00b"_qs << (cs | re) << 0 << false
                                         << u"0+3 w0+3"_qs;
    // The x at 4 starts before the caret at 5, so the search wraps to it; the next one starts at
    // its end, again 5, and wraps again.
    QTest::newRow("one match, wraps onto itself") << u"one x here"_qs << u"x"_qs << cs << 5 << false << u"w4+1 w4+1"_qs;
}

// Each row runs with the default window and with tiny ones, so that
// matches straddle windows.
void tst_Finder::find()
{
    QFETCH(QString, document);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(int, start);
    QFETCH(bool, backwards);
    QFETCH(QString, expected);

    const StringText text(document);
    for (qsizetype window : {Finder::DefaultWindowSize, qsizetype(1), qsizetype(5), qsizetype(9)}) {
        Finder finder;
        finder.setWindowSize(window);
        finder.setPattern(pattern, Finder::Options(options));
        QVERIFY(finder.errorString().isEmpty());
        QStringList found;
        qsizetype position = start;
        // One search for each entry of expected, entries being separated by spaces; "-" has no
        // space and gives a single search.
        for (qsizetype i = 0; i < expected.count(u' ') + 1; ++i) {
            const Finder::Match match = backwards ? finder.findPrevious(text, position)
                                                  : finder.findNext(text, position);
            if (!match.isValid()) {
                // The wrapped flag must stay unset when there is no match, even though the search
                // went round the whole text.
                QVERIFY(!match.wrapped);
                found.append(u"-"_qs);
                break;
            }
            found.append((match.wrapped ? u"w"_qs : QString()) + QString::number(match.position) + u'+'
                         + QString::number(match.length));
            // Forwards goes on from the match's end, so it does not overlap the next. Backwards
            // goes on from its start, as findPrevious() gives a match that starts before the
            // position: in "aaaa" it gives 2+2 from 4, then 0+2 from 2.
            position = backwards ? match.position : match.end();
        }
        QCOMPARE(found.join(u' '), expected);
    }
}

void tst_Finder::invalidExpression()
{
    // The text equals the broken pattern, so falling back to a literal search would find a match
    // and be noticed.
    const StringText text(u"a(b"_qs);
    Finder finder;
    finder.setPattern(u"a(b"_qs, Finder::RegularExpression);
    QVERIFY(!finder.isSearchable());
    QVERIFY(finder.errorString().contains(u"missing"_qs, Qt::CaseInsensitive));
    QVERIFY(!finder.findNext(text, 0).isValid());
    // The search has to return before it touches the text. This check must stay ahead of the
    // search below, which does read.
    QCOMPARE(text.m_reads, 0);
    // A valid pattern set on the same finder has to clear the error and make it searchable again.
    finder.setPattern(u"a\\(b"_qs, Finder::RegularExpression);
    QVERIFY(finder.errorString().isEmpty());
    QCOMPARE(finder.findNext(text, 0).position, 0);
}

// A line of a million units is read in windows, and a match at every
// distance from a window's edge is found both ways.
void tst_Finder::longLineInWindows()
{
    QString text(1'000'000, u'x');
    // With windows of 4096 units, the words at 4093, 8190 and 12,285 lie across the multiples
    // 4096, 8192 and 12,288.
    const QList<qsizetype> words = {0, 4093, 4101, 8190, 12'285, 500'000, 999'995};
    // Starts one unit early so that the leading space leaves the word itself at p. At 0 there is
    // no room for it: 7 units become 6 and the text shrinks to 999,999. At 999,995 the replacement
    // begins at 999,994, where 5 units are left, and puts in 7, so the text is 1,000,001 long.
    for (qsizetype p : words)
        text.replace(p - (p > 0 ? 1 : 0), 7, p > 0 ? u" ERROR "_qs : u"ERROR "_qs);
    text.replace(700'000, 5, u"ERROR"_qs); // inside a word
    // Cuts off the space after the last word, so that ERROR at 999,995 ends exactly where the text
    // does.
    text.truncate(1'000'000);
    QList<qsizetype> all = words;
    // Goes in before the last entry to keep the list ascending, as the comparisons below go by
    // order.
    all.insert(all.size() - 1, 700'000);
    const StringText lines(text);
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
        // Stopping at a wrapped match is what ends the loop: after the last match the search
        // starts over at 0 and stays valid.
        for (Finder::Match m = finder.findNext(lines, 0); m.isValid() && !m.wrapped; m = finder.findNext(lines, m.end()))
            forward.append(m.position);
        for (Finder::Match m = finder.findPrevious(lines, text.size()); m.isValid() && !m.wrapped;
             m = finder.findPrevious(lines, m.position))
            backward.prepend(m.position);
        // The word at 700,000 has an x on both sides, so it is left out for whole words.
        const QList<qsizetype> &expected = options & Finder::WholeWords ? words : all;
        QVERIFY2(forward == expected, qPrintable(QString::number(options)));
        QVERIFY2(backward == expected, qPrintable(QString::number(options)));
        QVERIFY(lines.m_reads > 1);
    }
}

void tst_Finder::asOneSearchOverEachLine_data()
{
    QTest::addColumn<QString>("text");
    // Adds its rows to the table set up here, so the column has to be declared first.
    addAwkwardTexts();
    QTest::newRow("runs of a before b") << u"aaaab aab ab b aaaa\nab\r\naaab\rba"_qs;
    QTest::newRow("a run ending the line") << u"aaaaaaaaaaa\naaaaaaaaaab"_qs;
    QTest::newRow("words") << u"word words sword\nwordy word_ word2 (word)"_qs;
    QTest::newRow("folding") << u"\u212Aelvin KELVIN kelvin \u017Fet Set SS \u017F\u017F"_qs;
    QTest::newRow("surrogates beside letters")
        << units({u'a', 0xD800, u'a', 0xDC00, u'b', 0xD83D, 0xDE00, u'a', u'b', 0xDBFF, u' ', u'a', 0xD83D, 0xDE00});
    // A high surrogate before a pair must not take the pair's first half: 0xD8FF at 1 is unpaired
    // and the pair starts at 2; 0xDBFF at 4 is unpaired and the next pair starts at 5.
    QTest::newRow("a lone high surrogate before a pair") << units({u'x', 0xD8FF, 0xD83D, 0xDE00, 0xDBFF, 0xD83D, 0xDE00});
}

// Whatever the window size, the finder gives exactly what one search over
// each whole line gives: no match made up where one window meets the next
// (a window's end taken for the line's end by $, \b or a lookahead), none
// lost; findNext and findPrevious agree with it from every position.
void tst_Finder::asOneSearchOverEachLine()
{
    QFETCH(QString, text);
    const int re = Finder::RegularExpression;
    const int cs = Finder::MatchCase;
    const int words = Finder::WholeWords;
    // $, \b, \w+ and the lookaheads depend on what follows a match, ^ and the lookbehinds on what
    // comes before it. In a|ab the first alternative wins, so it matches one unit even where ab
    // stands.
    const std::pair<QString, int> patterns[] = {
        {u"a$"_qs, re},         {u"b$"_qs, re | cs},    {u"\\b\\w"_qs, re},     {u"\\w\\b"_qs, re | cs},
        {u"a(?=b)"_qs, re},     {u"a(?!b)"_qs, re},     {u"(a+)+$"_qs, re},     {u"(?<=a)b"_qs, re},
        {u"(?<!a)b"_qs, re},    {u"^a+"_qs, re},        {u"a+"_qs, re | words}, {u"."_qs, re | cs},
        {u"[^a]+"_qs, re},      {u"\\w+"_qs, re | words}, {u"s"_qs, re},        {u"a|ab"_qs, re | cs},
        {u"a"_qs, 0},           {u"aa"_qs, cs},         {u"ab"_qs, words},      {u"kelvin"_qs, 0},
        {u"ss"_qs, 0},          {u"word"_qs, words},    {u"word"_qs, re | words}, {u"line"_qs, 0},
        {u"\U0001F600"_qs, re | cs}, {u"\U0001F600"_qs, cs},
        // Expressions whose matches start with a literal, run only where it is.
        {u"ab?"_qs, re},        {u"aa+b"_qs, re | cs},  {u"^ab"_qs, re},        {u"s{2}"_qs, re},
        {u"kel[v]in"_qs, re},   {u"wor\\w"_qs, re | words}, {u"ab\\b"_qs, re}, {u"ab(?!\\w)"_qs, re},
    };
    const StringText document(text);
    for (const auto &[pattern, options] : patterns) {
        // Worked out once for each pattern, as the reference knows no windows.
        const QList<Finder::Match> expected = referenceMatches(text, pattern, Finder::Options(options));
        for (qsizetype window : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5), qsizetype(8),
                                 Finder::DefaultWindowSize}) {
            Finder finder;
            finder.setWindowSize(window);
            finder.setPattern(pattern, Finder::Options(options));
            const QByteArray where = (pattern + u" window "_qs + QString::number(window)).toUtf8();
            QVERIFY2(finder.isSearchable(), where.constData());
            QVERIFY2(describe(scanAll(finder, document)) == describe(expected),
                     (where + ": " + describe(scanAll(finder, document)).toUtf8() + " instead of "
                      + describe(expected).toUtf8())
                         .constData());
            // Windows of 5 and 8 get the scan check alone, which saves the searches from each
            // position.
            if (window > 3 && window < Finder::DefaultWindowSize)
                continue;
            // From every position (every seventh in a long text).
            for (qsizetype p = 0; p <= text.size(); p += text.size() > 100 ? 7 : 1) {
                // The reference for findNext() is the first match that starts at or after p, and
                // for findPrevious() the last one that starts before p. Where there is none, the
                // other end of the list is taken and marked as wrapped.
                const auto after = std::find_if(expected.cbegin(), expected.cend(),
                                                [p](const Finder::Match &m) { return m.position >= p; });
                const auto before = std::find_if(expected.crbegin(), expected.crend(),
                                                 [p](const Finder::Match &m) { return m.position < p; });
                // With no matches at all, value() gives a default Match, and isValid() keeps the
                // wrapped flag unset on it.
                Finder::Match next = after != expected.cend() ? *after : expected.value(0);
                next.wrapped = after == expected.cend() && next.isValid();
                Finder::Match previous = before != expected.crend() ? *before : expected.value(expected.size() - 1);
                previous.wrapped = before == expected.crend() && previous.isValid();
                // A search from p starts its chain of matches at p: inside a
                // match, that is another chain.
                if (before != expected.crend() && before->end() > p)
                    continue;
                QVERIFY2(finder.findNext(document, p) == next, (where + " next from " + QByteArray::number(p)).constData());
                QVERIFY2(finder.findPrevious(document, p) == previous,
                         (where + " previous from " + QByteArray::number(p)).constData());
            }
        }
    }
}

void tst_Finder::tooCostly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<qsizetype>("window");
    QTest::addColumn<qsizetype>("reach");
    QTest::addColumn<QString>("found");     // as describe() gives them
    QTest::addColumn<qsizetype>("givenUpAt"); // -1: the search ends

    // The b before each line end makes $ fail after the run of a, and (a+)+ can split that run in
    // exponentially many ways before it is clear that nothing matches.
    const QString catastrophic = (QString(100'000, u'a') + u"b\n"_qs).repeated(20);
    QTest::newRow("catastrophic, ends on the first of many lines")
        << catastrophic << u"(a+)+$"_qs << Finder::DefaultWindowSize << Finder::DefaultReach << QString()
        << qsizetype(0);
    QTest::newRow("catastrophic once the windows reach the line's end")
        << QString(4096, u'a') + u'b' << u"(a+)+$"_qs << qsizetype(64) << Finder::DefaultReach << QString()
        << qsizetype(0);
    // The two short lines take 6 units and give their b at 1 and 4, so the matches before the
    // costly line are still reported and the search gives up at 6, where that line starts.
    QTest::newRow("on the third line") << u"ab\nab\n"_qs + QString(100'000, u'a') + u'b' << u"(a+)+$|b"_qs
                                       << Finder::DefaultWindowSize << Finder::DefaultReach << u"1+1 4+1"_qs
                                       << qsizetype(6);
    // The match would be 1 + 5000 + 1 = 5002 units long. A reach of 1000 gives up at its start; in
    // the next row a reach of 20,000 lets it through, across many windows of 64.
    QTest::newRow("a match longer than the reach") << u"x"_qs + QString(5000, u'a') + u"y"_qs << u"x.*y"_qs
                                                   << qsizetype(64) << qsizetype(1000) << QString() << qsizetype(0);
    QTest::newRow("a match within the reach") << u"x"_qs + QString(5000, u'a') + u"y"_qs << u"x.*y"_qs
                                              << qsizetype(64) << qsizetype(20'000) << u"0+5002"_qs << qsizetype(-1);
}

// PCRE2's limits end a catastrophic expression, and a match that could be
// longer than the reach is not looked for further: the search gives up
// where that happened (and reads nothing after it), it does not go on.
void tst_Finder::tooCostly()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(qsizetype, window);
    QFETCH(qsizetype, reach);
    QFETCH(QString, found);
    QFETCH(qsizetype, givenUpAt);

    const StringText document(text);
    Finder finder;
    finder.setWindowSize(window);
    finder.setReach(reach);
    finder.setPattern(pattern, Finder::RegularExpression);
    QList<Finder::Match> all;
    const Finder::Outcome outcome = finder.scan(document, 0, text.size(), [&all](const Finder::Match &match) {
        all.append(match);
        return true;
    });
    QCOMPARE(describe(all), found);
    // A givenUpAt of -1 stands for a completed scan, whose outcome.at is -1 too.
    QCOMPARE(outcome.end, givenUpAt < 0 ? Finder::End::Complete : Finder::End::TooCostly);
    QCOMPARE(outcome.at, givenUpAt);
    Finder::Outcome next;
    // Starts where the scan gave up. From 0 the row with the costly third line would find the b at
    // 1 and never get to it.
    const Finder::Match match = finder.findNext(document, givenUpAt < 0 ? 0 : givenUpAt, CancelToken(), &next);
    QCOMPARE(next.end, outcome.end);
    QCOMPARE(match.isValid(), givenUpAt < 0);
}

// A cancelled search ends at once with nothing found.
void tst_Finder::shortSearchReadsLittle_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::newRow("an expression") << u"a[b]"_qs << int(Finder::RegularExpression);
    QTest::newRow("an expression, whole words") << u"a[b]"_qs << int(Finder::RegularExpression | Finder::WholeWords);
    QTest::newRow("a literal") << u"ab"_qs << int(Finder::MatchCase);
}

// A search of a few units of a long line (a painter's visible part) reads
// little more than them when no match there can go on past them.
void tst_Finder::shortSearchReadsLittle()
{
    QFETCH(QString, pattern);
    QFETCH(int, options);
    // One line without any match. A search that read on to the line's end would take m_furthest to
    // 1,000,000.
    const StringText text(QString(1'000'000, u'x'));
    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    const Finder::Outcome outcome = finder.scan(text, 500, 600, [](const Finder::Match &) { return true; });
    QCOMPARE(outcome.end, Finder::End::Complete);
    // The bound is on the furthest unit reached, not on the sum of the reads: 400 units past the
    // end of the range at 600 are allowed.
    QVERIFY2(text.m_furthest <= 1000, qPrintable(QString::number(text.m_furthest)));
}

void tst_Finder::cancelled()
{
    // The match comes after 50,000 units, so a forward search from 0 has text to get through
    // before it.
    const StringText document(u"word\n"_qs.repeated(10'000) + u"needle"_qs);
    const CancelToken cancel;
    cancel.cancel();
    for (int options : {int(Finder::NoOptions), int(Finder::RegularExpression)}) {
        Finder finder;
        finder.setPattern(options ? u"need[l]e"_qs : u"needle"_qs, Finder::Options(options));
        // Without the token the pattern is found, so the misses below come from the cancelling and
        // not from the pattern.
        QVERIFY(finder.findNext(document, 0).isValid());
        Finder::Outcome outcome;
        QVERIFY(!finder.findNext(document, 0, cancel, &outcome).isValid());
        QCOMPARE(outcome.end, Finder::End::Cancelled);
        QVERIFY(!finder.findPrevious(document, 0, cancel, &outcome).isValid());
        QCOMPARE(outcome.end, Finder::End::Cancelled);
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
    // 6,000,000 units in one line. The pattern sits where two copies meet, and 3,000,000 copies
    // have 2,999,999 such places.
    QTest::newRow("one long line") << u"ab"_qs.repeated(3'000'000) << u"ba"_qs << int(Finder::MatchCase)
                                   << 2'999'999;
    QTest::newRow("none") << u"abc\n"_qs.repeated(100) << u"x"_qs << int(Finder::MatchCase) << 0;
    // Nothing can be searched, yet the count has to end as a final 0 and not stay unfinished.
    QTest::newRow("invalid expression") << u"abc"_qs << u"("_qs << int(Finder::RegularExpression) << 0;
}

// Counting in slices gives every match, and numbers them in order.
void tst_Finder::count()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(int, count);

    const auto lines = std::make_shared<StringText>(text);
    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    MatchCounter counter;
    // Has to be set before start(). The small interval makes the counter report while it counts,
    // which the check on progressed below needs.
    counter.setReportInterval(1);
    QSignalSpy progressed(&counter, &MatchCounter::progressed);
    counter.start(finder, lines);
    // Waits with the event loop running, where the other tests of the counter call finish().
    QTRY_VERIFY_WITH_TIMEOUT(!counter.isCounting(), 20'000);
    QCOMPARE(counter.count(), count);
    QVERIFY(counter.isFinal());
    // For 3000 matches the limit is 48,000 + 262,144 + 4096 = 314,240 bytes.
    QVERIFY(counter.memoryUsage() <= 16 * qsizetype(count) + 16 * 16384 + 4096); // 16 bytes a match, one chunk spare
    // The checks below need a first and a last match.
    if (count == 0)
        return;
    QVERIFY(progressed.count() > (count > 100'000 ? 1 : 0)); // more than one batch
    // No match starts before 0, so this search wraps to the last match of the document, whose
    // number must be count - 1.
    const Finder::Match last = finder.findPrevious(*lines, 0);
    QCOMPARE(counter.indexOf(last.position), count - 1);
    const Finder::Match first = finder.findNext(*lines, 0);
    QCOMPARE(counter.indexOf(first.position), 0);
    // indexOf() takes the exact start of a match; one unit further on there is none, hence -1.
    QCOMPARE(counter.indexOf(first.position + 1), -1);
}

void tst_Finder::countInPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");

    const int re = Finder::RegularExpression;
    // Each copy is 37 units in four lines that end in LF, CR LF, CR and LF, so pieces of the
    // document meet different line ends. The whole is 1,480,000 units long.
    const QString lines = u"an ERROR here\nERRORS\r\nno error\rERROR\n"_qs.repeated(40'000);
    // 1,200,000 copies of 8 units make a line of 9,600,000 units.
    const QString longLine = u"ERROR x "_qs.repeated(1'200'000); // longer than a count reads at a time
    QTest::newRow("lines, a literal") << lines << u"error"_qs << int(Finder::NoOptions);
    QTest::newRow("lines, whole words") << lines << u"ERROR"_qs << int(Finder::MatchCase | Finder::WholeWords);
    QTest::newRow("lines, anchored expression") << lines << u"^ERROR$"_qs << re;
    QTest::newRow("lines, expression") << lines << u"er[r]or"_qs << re;
    QTest::newRow("lines, each whole") << lines << u"^.+$"_qs << re;
    QTest::newRow("a long line among lines") << lines + longLine + lines << u"E[R]+OR\\b"_qs << re;
    QTest::newRow("a long line at the end, a literal") << lines + longLine << u"x e"_qs << int(Finder::NoOptions);
}

// A count matches pieces of the document at once and a line longer than it
// reads at a time alone: it keeps exactly the matches of one scan.
void tst_Finder::countInPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(int, options);

    const auto document = std::make_shared<StringText>(text);
    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    // The same finder gives the expected list, so this compares counting with scanning;
    // asOneSearchOverEachLine() is what checks the scan itself.
    const QList<Finder::Match> expected = scanAll(finder, *document);
    MatchCounter counter;
    counter.start(finder, document);
    // Once this returns the count is complete, so the checks need no event loop.
    counter.finish();
    QVERIFY(counter.isFinal());
    QList<Finder::Match> counted;
    counter.forEachIn(0, text.size(), [&counted](const Finder::Match &match) { counted.append(match); });
    QCOMPARE(counter.count(), expected.size());
    // Equal lists mean the same order as well: the matches of pieces worked on at once have to be
    // put back in document order.
    QVERIFY(counted == expected);
}

void tst_Finder::countPastTheStoreLimit_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");
    QTest::addColumn<qsizetype>("limit");

    const int re = Finder::RegularExpression;
    QTest::newRow("a literal, none kept") << u"error"_qs << int(Finder::NoOptions) << qsizetype(0);
    QTest::newRow("a literal, one kept") << u"error"_qs << int(Finder::NoOptions) << qsizetype(1);
    // The document has 3000 of these matches, so the limit is one short here, and exactly met in
    // the next row.
    QTest::newRow("an expression, all but one kept") << u"err[o]r"_qs << re << qsizetype(2999);
    QTest::newRow("an expression, all kept") << u"err[o]r"_qs << re << qsizetype(3000);
    QTest::newRow("lengths that differ") << u"[ab]\\w*"_qs << re << qsizetype(1500);
}

// Past the store's limit the count goes on and stays exact; the matches
// after it are not kept, so they have no number and are not visited.
void tst_Finder::countPastTheStoreLimit()
{
    QFETCH(QString, pattern);
    QFETCH(int, options);
    QFETCH(qsizetype, limit);

    const auto document = std::make_shared<StringText>(u"ERROR a\nb ERROR\nERROR\n"_qs.repeated(1000));
    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    const QList<Finder::Match> all = scanAll(finder, *document);
    MatchCounter counter;
    counter.setStoreLimit(limit);
    counter.setReportInterval(1);
    counter.start(finder, document);
    counter.finish();
    QVERIFY(counter.isFinal());
    QCOMPARE(counter.count(), all.size());
    const qsizetype kept = qMin(limit, all.size());
    QCOMPARE(counter.storedCount(), kept);
    // keptBefore() is the start of the first match that was not stored, or the largest value if
    // none was left out. With a limit of 0 it is the first match's start, 0; with 2999 it is that
    // of the last match, 21,994.
    QCOMPARE(counter.keptBefore(), kept < all.size() ? all[kept].position : std::numeric_limits<qsizetype>::max());
    QList<Finder::Match> visited;
    counter.forEachIn(0, document->size(), [&visited](const Finder::Match &match) { visited.append(match); });
    QVERIFY(visited == all.first(kept));
    // Tries both sides of the limit. The guard drops what does not exist: kept - 1 is -1 with a
    // limit of 0, and kept is 3000, past the end, when everything is stored.
    for (qsizetype i : {qsizetype(0), kept - 1, kept, all.size() - 1}) {
        if (i >= 0 && i < all.size())
            QCOMPARE(counter.indexOf(all[i].position), i < kept ? i : -1);
    }
}

// A new start forgets the old count; stop() ends it.
void tst_Finder::countStopsOnRestart()
{
    const auto lines = std::make_shared<StringText>(u"word\n"_qs.repeated(200'000));
    Finder finder;
    finder.setPattern(u"word"_qs, Finder::MatchCase);
    MatchCounter counter;
    counter.setReportInterval(1);
    counter.start(finder, lines);
    // Waits for some matches first; otherwise a count of 0 after stop() would prove nothing.
    QTRY_VERIFY(counter.count() > 0);
    counter.stop();
    QVERIFY(!counter.isCounting());
    QCOMPARE(counter.count(), 0);
    finder.setPattern(u"or"_qs, Finder::MatchCase);
    counter.start(finder, lines);
    counter.finish();
    // One "or" in each of the 200,000 words. A larger number would mean that matches of the
    // stopped count had been added.
    QCOMPARE(counter.count(), 200'000);
}

// A count given up is not final and says where; a new count's matches are
// never mixed with those of the one it replaced.
void tst_Finder::countGivenUp()
{
    // The three short lines take units 0 to 8 and have their b at 1, 4 and 7. The costly line
    // starts at 9, and the 100,000 lines after it must not be counted.
    const auto lines = std::make_shared<StringText>(u"ab\n"_qs.repeated(3) + QString(100'000, u'a') + u"b\n"_qs
                                                     + u"ab\n"_qs.repeated(100'000));
    Finder finder;
    finder.setPattern(u"(a+)+$|b"_qs, Finder::RegularExpression);
    MatchCounter counter;
    counter.setReportInterval(1);
    QSignalSpy counted(&counter, &MatchCounter::counted);
    Finder other;
    other.setPattern(u"a"_qs, Finder::MatchCase);
    // Replaced at once by the next start. Its matches are the a's, the first of them at 0, so any
    // that got through would show in the ranges checked below.
    counter.start(other, lines);
    counter.start(finder, lines);
    counter.finish();
    QCOMPARE(counter.count(), 3);
    QVERIFY(!counter.isFinal());
    QCOMPARE(counter.outcome().end, Finder::End::TooCostly);
    QCOMPARE(counter.outcome().at, 9);
    // The matches of b run from 1 to 8, so a range that starts at 0 would come from the replaced
    // count and one that ends after 8 from the line given up on.
    for (const QList<QVariant> &range : std::as_const(counted))
        QVERIFY(range.at(0).toLongLong() >= 1 && range.at(1).toLongLong() <= 8);
}

void tst_Finder::countExtended_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("oldSize"); // the units counted before it grew
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("options");

    const QString log = u"ERROR one\nok\nan ERROR\r\nERRORS\n"_qs.repeated(50);
    // A copy of the text is 30 units and its ERRORS starts at 23, so inWord is 26 and the old text
    // ends in "ERR".
    const qsizetype inWord = log.indexOf(u"ERRORS"_qs) + 3;
    const int literal = int(Finder::MatchCase);
    const int word = int(Finder::WholeWords);
    const int line = int(Finder::RegularExpression);
    QTest::newRow("literal, a match split by the old end") << log << inWord << u"ERROR"_qs << literal;
    QTest::newRow("literal, grown after a line end") << log << log.indexOf(u'\n') + 1 << u"ERROR"_qs << literal;
    QTest::newRow("literal, from nothing") << log << qsizetype(0) << u"ERROR"_qs << literal;
    // The old text ends at 28, right after ERROR, which is a whole word there. The S that follows
    // makes it part of ERRORS, so the match already counted has to go.
    QTest::newRow("whole word, a word the new units go on") << log << inWord + 2 << u"ERROR"_qs << word;
    QTest::newRow("whole line, a line the new units go on") << log << inWord << u"^ERRORS$"_qs << line;
    // The old text ends at 22, between CR and LF. The CR alone ends the line there; with the LF
    // the two must be taken as one line end.
    QTest::newRow("whole line, CR | LF") << log << log.indexOf(u'\r') + 1 << u"^an ERROR$"_qs << line;
    // The last line is complete but for its line feed, so its match is counted in the old text and
    // must not be counted twice.
    QTest::newRow("whole line, at the very end") << log << log.size() - 1 << u"^ERRORS$"_qs << line;
}

// A count extended over a grown text counts what a count of the whole does:
// the same matches, final.
void tst_Finder::countExtended()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, oldSize);
    QFETCH(QString, pattern);
    QFETCH(int, options);

    Finder finder;
    finder.setPattern(pattern, Finder::Options(options));
    const auto whole = std::make_shared<StringText>(text);
    MatchCounter once;
    once.start(finder, whole);
    once.finish();
    QVERIFY(once.isFinal());

    const QString old = text.left(oldSize);
    MatchCounter counter;
    counter.start(finder, std::make_shared<StringText>(old));
    counter.finish();
    // The start of the line holding the old end.
    const qsizetype lastEnd = oldSize > 0 ? old.lastIndexOf(QRegularExpression(u"[\r\n]"_qs), oldSize - 2) : -1;
    counter.extend(finder, whole, lastEnd + 1);
    QVERIFY(counter.isCounting());
    counter.finish();
    QVERIFY(counter.isFinal());
    QCOMPARE(counter.count(), once.count());
    // Two counts of 0 would be equal as well, so the pattern must have matched.
    QVERIFY(once.count() > 0);
    // Compares the starts alone; the lengths are not looked at.
    const auto all = [](const MatchCounter &c) {
        QList<qsizetype> starts;
        c.forEachIn(0, std::numeric_limits<qsizetype>::max(), [&](const Finder::Match &m) { starts.append(m.position); });
        return starts;
    };
    QCOMPARE(all(counter), all(once));
}

// The tests need no window, so a core application is enough; it still has the event loop that the
// waiting checks run.
QTEST_GUILESS_MAIN(tst_Finder)
#include "tst_finder.moc"
