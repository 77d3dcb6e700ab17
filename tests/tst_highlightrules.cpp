// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "configuration.h"
#include "documenttext.h"
#include "highlightcolours.h"
#include "highlightconfig.h"
#include "highlightrules.h"
#include "passwordhash.h"

#include <QFile>
#include <QPalette>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Lines split at LF only: the rules judge lines, not how they end.
QList<qsizetype> rulesOf(const HighlightRules &rules, const QString &text)
{
    // Offsets count UTF-16 units from the start of the whole text, so one document serves every
    // line and ruleFor gets each line as a range in it. For "start\nWARN x\nend" the ranges are 0
    // to 5, 6 to 12 and 13 to 16, the end being exclusive.
    const DocumentText document(text);
    QList<qsizetype> found;
    qsizetype start = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        found << rules.ruleFor(document, start, start + line.size());
        // The extra 1 steps over the LF that split removed; without it each later range would
        // start one unit too early for every line before it.
        start += line.size() + 1;
    }
    return found;
}

// The lines one rule colours, by a Finder of PCRE2's default limits that
// judges each line as the rules do: the reference for the limited rules.
QList<qsizetype> referenceOf(const QString &pattern, Finder::Options options, const QString &text)
{
    Finder finder;
    finder.setPattern(pattern, options);
    finder.setWindowSize(2 * HighlightRules::ScanUnits);
    finder.setReach(4 * HighlightRules::ScanUnits);
    const DocumentText document(text);
    QList<qsizetype> found;
    qsizetype start = 0;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        bool matched = false;
        // A line longer than ScanUnits is searched in its first ScanUnits units only. The
        // callback's assignment yields true and the negation turns that into false, so the first
        // match both sets the flag and returns false to the scan.
        finder.scan(document, start, start + qMin(line.size(), HighlightRules::ScanUnits),
                    [&matched](const Finder::Match &) { return !(matched = true); });
        // 0 and -1 are what rulesOf gives for a set holding this one rule, so both lists can be
        // compared with the same expected one.
        found << (matched ? 0 : -1);
        start += line.size() + 1;
    }
    return found;
}

// Puts the given rule at index 0 and the built-in ones after it, which moves each of those up by
// one: error becomes 1, warning 2 and debug 3.
HighlightRules ruleThenDefaults(const QString &pattern, Finder::Options options)
{
    HighlightRules rules;
    // The 7 is the rule's number, as numberOf reports it. It differs from the index 0 so that a
    // check can tell the two apart.
    rules.add({pattern, options, HighlightRule::Kind::Background, HighlightRule::Tint::Own, Qt::cyan, 7});
    const HighlightRules defaults = HighlightRules::defaults();
    for (qsizetype i = 0; i < defaults.size(); ++i)
        rules.add(defaults.rule(i));
    return rules;
}

// Gives an empty string when the file can't be opened, which limitKeepsOrdinaryRules checks for.
// Trimming drops the newline at the file's end, which would otherwise count as one more, empty
// line in the results.
QString exampleLog()
{
    QFile file(QStringLiteral(QUORVALE_EXAMPLES_DIR "/webserver-access.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

// Which lines the highlight rules colour, the colours they take from the
// palette, and the configuration's own rules.
class tst_HighlightRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name ending in _data: that one fills the
    // table, then the test runs once for each row. Renaming one of a pair means renaming the
    // other.
    void defaultRules_data();
    void defaultRules();
    void contrast_data();
    void contrast();
    void userRuleFromConfiguration_data();
    void userRuleFromConfiguration();
    void limitKeepsOrdinaryRules_data();
    void limitKeepsOrdinaryRules();
    void costlyRuleSwitchedOff_data();
    void costlyRuleSwitchedOff();
};

void tst_HighlightRules::defaultRules_data()
{
    // Each line's rule: 0 error, 1 warning, 2 debug, -1 none.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("expected");

    // Splitting an empty string still gives one empty line, hence one -1 and not an empty list.
    QTest::newRow("empty line") << QString() << QList<qsizetype>{-1};
    QTest::newRow("ERROR, FATAL and CRIT as words")
        << QStringLiteral("12:00 ERROR disk\nFATAL: out of memory\n[CRIT] fan") << QList<qsizetype>{0, 0, 0};
    QTest::newRow("WARN and WARNING as words")
        << QStringLiteral("WARN low\nsomething WARNING here") << QList<qsizetype>{1, 1};
    QTest::newRow("DEBUG and TRACE as words") << QStringLiteral("DEBUG x=1\n(TRACE)") << QList<qsizetype>{2, 2};
    // The underscore counts as part of a word, so ERROR_CODE is no more a match than ERRORS.
    QTest::newRow("inside a longer word")
        << QStringLiteral("ERRORS\nWARNINGS\nDEBUGGER\nERROR_CODE 5") << QList<qsizetype>{-1, -1, -1, -1};
    QTest::newRow("other case") << QStringLiteral("error\nWarning\ndebug") << QList<qsizetype>{-1, -1, -1};
    // The order of the rules decides, not the place in the line: DEBUG stands first here, yet the
    // error rule, index 0, is expected.
    QTest::newRow("the first rule wins") << QStringLiteral("DEBUG then WARN then ERROR") << QList<qsizetype>{0};
    QTest::newRow("plain lines between") << QStringLiteral("start\nWARN x\nend") << QList<qsizetype>{-1, 1, -1};
    // The emoji takes two UTF-16 units, so ERROR starts at unit 3 of the line; counting characters
    // instead of units would put it at 2.
    QTest::newRow("after a surrogate pair") << QStringLiteral("\U0001F600 ERROR") << QList<qsizetype>{0};
    // The x's alone fill the ScanUnits units, so ERROR begins at ScanUnits + 1, just out of reach.
    QTest::newRow("word beyond the units judged")
        << QString(HighlightRules::ScanUnits, u'x') + QStringLiteral(" ERROR") << QList<qsizetype>{-1};
}

void tst_HighlightRules::defaultRules()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, expected);
    QCOMPARE(rulesOf(HighlightRules::defaults(), text), expected);
}

void tst_HighlightRules::contrast_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");

    const QPalette standard;
    QTest::newRow("application's palette") << standard.color(QPalette::Base) << standard.color(QPalette::Text);
    QTest::newRow("light: white and black") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("light: off-white and dark grey") << QColor(0xfc, 0xfc, 0xfc) << QColor(0x23, 0x26, 0x27);
    QTest::newRow("dark: near-black and light grey") << QColor(0x1e, 0x1e, 0x1e) << QColor(0xd4, 0xd4, 0xd4);
    QTest::newRow("dark: grey-blue and white") << QColor(0x2a, 0x2e, 0x32) << QColor(0xfc, 0xfc, 0xfc);
    QTest::newRow("dark: black and white") << QColor(Qt::black) << QColor(Qt::white);
}

void tst_HighlightRules::contrast()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    // Only Base and Text are replaced; the other roles keep the default palette's colours.
    QPalette palette;
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);

    // A hand-worked pair first: black on white is 21:1.
    QCOMPARE(qRound(highlightcolours::contrast(Qt::black, Qt::white) * 100), 2100);
    const HighlightRules rules = HighlightRules::defaults();
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const highlightcolours::LineColours colours = highlightcolours::of(rules.rule(i), palette);
        // A rule may set just one of the two colours. The one it leaves invalid falls back to the
        // palette's, so the ratio is that of the pair as drawn.
        const QColor background = colours.background.isValid() ? colours.background : base;
        const QColor foreground = colours.text.isValid() ? colours.text : text;
        QVERIFY(background != base || foreground != text); // the rule changes something
        const qreal ratio = highlightcolours::contrast(background, foreground);
        // 4.5:1 is the WCAG AA minimum for text of normal size.
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("rule %1: %2 on %3 is %4:1")
                                              .arg(i)
                                              .arg(foreground.name(), background.name())
                                              .arg(ratio)));
    }
    // Word colours are backgrounds under the palette's own text colour, so they are measured
    // against text.
    for (int slot = 0; slot < highlightcolours::WordColours; ++slot) {
        const qreal ratio = highlightcolours::contrast(highlightcolours::wordColour(slot, palette), text);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("word colour %1: %2:1").arg(slot).arg(ratio)));
    }
}

void tst_HighlightRules::userRuleFromConfiguration_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("expected");

    // The configuration's rules come first: 0, 1, ...; the built-in ones after.
    QTest::newRow("plain pattern ignoring case") << QByteArray("1\\pattern=timed out\n1\\colour=#3366ff\n")
                                                 << QStringLiteral("Request TIMED OUT\nok") << QList<qsizetype>{0, -1};
    QTest::newRow("whole words and case")
        << QByteArray("1\\pattern=disk\n1\\options=\"words,case\"\n1\\colour=#00ff00\n")
        << QStringLiteral("disk full\ndisks\nDISK") << QList<qsizetype>{0, -1, -1};
    // The pattern is unescaped twice: the C++ literal writes two backslashes into the file, and
    // reading the configuration leaves one, giving user=\d+. The second line has no digits, so it
    // falls to the built-in error rule, at index 1 behind the one configured rule.
    QTest::newRow("regular expression before a built-in rule")
        << QByteArray("1\\pattern=user=\\\\d+\n1\\options=regex\n1\\colour=#aa00aa\n1\\paint=text\n")
        << QStringLiteral("ERROR user=42\nERROR user=x") << QList<qsizetype>{0, 1};
    // The numbers sort as numbers, so 2 comes before 10 and "a" gets index 0; sorted as strings,
    // 10 would come first. The line "ab" matches both rules and goes to the earlier one.
    QTest::newRow("rules in their numbers' order")
        << QByteArray("10\\pattern=b\n10\\colour=#000000\n2\\pattern=a\n2\\colour=#ffffff\n") << QStringLiteral("ab\nb")
        << QList<qsizetype>{0, 1};
}

void tst_HighlightRules::userRuleFromConfiguration()
{
    QFETCH(QByteArray, section);
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("q.conf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString hash = passwordhash::hash(QStringLiteral("Secret"), passwordhash::Strength::Minimum);
    file.write("[cipher]\nkey=k\n[admin]\npasswordHash=\"" + hash.toLatin1()
               + "\"\n[files]\nstartFolder=" + QFile::encodeName(dir.path()) + "\n[highlight]\n" + section);
    // Closing flushes the buffered bytes to disk, which has to happen before the store opens the
    // file by its name.
    file.close();
    const auto loaded = ConfigurationStore(file.fileName()).load();
    // The message can be evaluated even when the check passes, so error() is asked for only after
    // a failed load.
    QVERIFY2(loaded.ok(), qPrintable(loaded.ok() ? QString() : loaded.error().message()));
    QCOMPARE(loaded.value().highlightsSource, file.fileName());
    const HighlightRules rules = highlightRulesFrom(loaded.value().highlights);
    // Checks that no configured rule was dropped and that the built-in ones were added; the
    // expected indexes rest on both.
    QCOMPARE(rules.size(), qsizetype(loaded.value().highlights.size()) + HighlightRules::defaults().size());
    QCOMPARE(rulesOf(rules, text), expected);
}

void tst_HighlightRules::limitKeepsOrdinaryRules_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<Finder::Options>("options");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("expected"); // 0: the rule, -1: none

    const Finder::Options regex = Finder::RegularExpression | Finder::MatchCase;
    // The rows that use this log expect one entry for each of its eleven lines, so adding,
    // removing or reordering lines in the example file means changing their lists too.
    const QString log = exampleLog();
    QTest::newRow("log levels over the example log")
        << u"ERROR|FATAL|CRIT|WARNING|WARN"_s << (regex | Finder::WholeWords) << log
        << QList<qsizetype>{-1, -1, -1, 0, 0, -1, -1, 0, -1, -1, -1};
    QTest::newRow("a plain word ignoring case")
        << u"timed out"_s << Finder::Options() << u"Request TIMED OUT\nok"_s << QList<qsizetype>{0, -1};
    QTest::newRow("whole words and case") << u"disk"_s << (Finder::WholeWords | Finder::MatchCase)
                                          << u"disk full\ndisks\nDISK"_s << QList<qsizetype>{0, -1, -1};
    QTest::newRow("digits after a word") << u"user=\\d+"_s << regex << u"ERROR user=42\nERROR user=x"_s
                                         << QList<qsizetype>{0, -1};
    // The lines sit inside a longer text, so this row shows that ^ and $ hold at each line's ends
    // and not just at the document's.
    QTest::newRow("anchors at the line's start and end") << u"^\\d{4}-\\d\\d-\\d\\d .*ms$"_s << regex << log
                                                         << QList<qsizetype>{-1, 0, 0, -1, -1, 0, -1, -1, -1, -1, -1};
    QTest::newRow("an address of four numbers") << u"\\b(\\d{1,3}\\.){3}\\d{1,3}\\b"_s << regex << log
                                                << QList<qsizetype>{0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1};
    // In the second line a colon stands between "status" and the space, so the text before 404 is
    // not "status " and the lookbehind fails.
    QTest::newRow("a lookbehind") << u"(?<=status )\\d+"_s << regex << u"status 404\nstatus: 404"_s
                                  << QList<qsizetype>{0, -1};
    // The line is 5 * ScanUnits + 6 units long, more than the reach of 4 * ScanUnits set in
    // referenceOf, and never contains "timeout".
    QTest::newRow("a match that may run on past the units judged")
        << u"ERROR.*timeout"_s << regex << u"ERROR "_s + QString(5 * HighlightRules::ScanUnits, u'x')
        << QList<qsizetype>{-1};
    // Four runs of 800 letters and a space make 3204 units before "done". The group also tries
    // "done" as a fifth word, finds no space after it and has to give it back.
    QTest::newRow("backtracking on a long line")
        << u"(\\w+\\s)+done"_s << regex << QString(800, u'a').append(u' ').repeated(4) + u"done"_s
        << QList<qsizetype>{0};
}

// PCRE2's lower limit for rules takes nothing from a rule that is not
// pathological: the lines coloured are those of PCRE2's default limits.
void tst_HighlightRules::limitKeepsOrdinaryRules()
{
    QFETCH(QString, pattern);
    QFETCH(Finder::Options, options);
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, expected);

    // Stops here if exampleLog could not read its file, instead of failing below with a confusing
    // difference between lists.
    QVERIFY(!text.isEmpty());
    HighlightRules rules;
    QVERIFY(rules.add({pattern, options, HighlightRule::Kind::Background, HighlightRule::Tint::Own, Qt::cyan}));
    // The reference goes first: once it agrees with the expected list, a failure on the next check
    // points to the rules and not to the row.
    QCOMPARE(referenceOf(pattern, options, text), expected);
    QCOMPARE(rulesOf(rules, text), expected);
    // The lists alone can't prove this: a rule switched off on a line without a match gives -1
    // there, the same as an ordinary miss.
    QCOMPARE(rules.switchedOffCount(), 0);
}

void tst_HighlightRules::costlyRuleSwitchedOff_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("costlyLine");

    // 2^20 steps of backtracking: within PCRE2's default limit, past the rules'.
    const QString as = QString(20, u'a') + u'b';
    QTest::newRow("nested quantifiers") << u"(a+)+$"_s << as;
    QTest::newRow("an alternation of the same") << u"(a|a)+$"_s << as;
    // The "!" before the full stop fits neither \w nor \s, so the words can never reach the stop,
    // however they are divided.
    QTest::newRow("words then a full stop") << u"(\\w+\\s?)+\\.$"_s << u"aaaa bbbb cccc dddd eeee ffff gggg!."_s;
    // PCRE2 lets a limit written at the pattern's start lower the caller's limit but not raise it.
    QTest::newRow("a limit of its own cannot raise it") << u"(*LIMIT_MATCH=10000000)(a+)+$"_s << as;
    QTest::newRow("after an option of its own") << u"(*UCP)(*LIMIT_DEPTH=10000000)(a+)+$"_s << as;
    // The c at the line's end matters: PCRE2 can reject a line at once if it lacks a character the
    // pattern must have. With the c present but behind a b, it has to try the ways of dividing the
    // a's.
    QTest::newRow("a letter after another") << u"(a+)+c"_s << as + u'c';
}

// A rule past the limit on a line is switched off there: that line and the
// later ones go to the rules after it, and it stays off.
void tst_HighlightRules::costlyRuleSwitchedOff()
{
    QFETCH(QString, pattern);
    QFETCH(QString, costlyLine);

    const Finder::Options regex = Finder::RegularExpression | Finder::MatchCase;
    // The switched-off state lives in this object and outlasts the call to rulesOf, even though
    // that takes it by const reference. The count is therefore checked both before and after.
    HighlightRules rules = ruleThenDefaults(pattern, regex);
    QCOMPARE(rules.switchedOffCount(), 0);
    // The first line shows the error rule at work while rule 0 is still on. The second is costly
    // and must still get its error colour, the third is an ordinary later line, and the fourth
    // repeats the costly text with no word for a built-in rule, hence -1.
    const QString text = u"ERROR first\n"_s + costlyLine + u" ERROR\nWARN then\n"_s + costlyLine;
    // The built-in rules follow the configuration's one: 1 error, 2 warning.
    QCOMPARE(rulesOf(rules, text), (QList<qsizetype>{1, 1, 2, -1}));
    QVERIFY(rules.isSwitchedOff(0));
    QCOMPARE(rules.switchedOffCount(), 1);
    // Switching a rule off leaves its index and number as they were, so it can still be named by
    // its number.
    QCOMPARE(rules.numberOf(0), 7);
    QCOMPARE(referenceOf(pattern, regex, costlyLine), QList<qsizetype>{-1}); // in the default limit, no match
}

QTEST_GUILESS_MAIN(tst_HighlightRules)
#include "tst_highlightrules.moc"
