// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "trustedcomment.h"
#include "verdict.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

// A signature's trusted comment as the window's note and verify's line show
// it: the program's own shape as a sentence, any other escaped.
class tst_TrustedComment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls the private slots by name: initTestCase once before the tests, and each _data
    // slot before the test it is named after, which then runs once per row.
    void initTestCase();
    void signedText_data();
    void signedText();
    void signedAtInLocaleAndZone_data();
    void signedAtInLocaleAndZone();
    void escaped_data();
    void escaped();
    void shape_data();
    void shape();
};

void tst_TrustedComment::initTestCase()
{
    // Times in one zone and the C locale's format, so a row can name them.
    qputenv("TZ", "UTC");
    // This reaches only QLocale objects default-constructed afterwards, so it belongs here, ahead
    // of the first test.
    QLocale::setDefault(QLocale::c());
}

// Column names and types must match the QFETCH lines in signedText(), since they are looked up by
// name at run time.
void tst_TrustedComment::signedText_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("renamed");
    QTest::addColumn<QString>("expected");

    // 1798202047 s = 20812 days (2026-12-25) + 45247 s (12:34:07).
    QTest::newRow("the program's comment")
        << u"timestamp:1798202047\tfile:webserver-access.uni\thashed"_s << u"webserver-access.uni"_s << false
        << u"Signed on 25 Dec 2026 12:34:07 UTC as webserver-access.uni"_s;
    QTest::newRow("minisign's legacy comment, without hashed")
        << u"timestamp:1\tfile:log.uni"_s << u"log.uni"_s << false << u"Signed on 1 Jan 1970 00:00:01 UTC as log.uni"_s;
    // The size field is accepted, so the comment still reads as a sentence rather than being
    // escaped whole.
    QTest::newRow("an added field stays out of the sentence")
        << u"timestamp:1798202047\tfile:a.uni\thashed\tsize:4096"_s << u"a.uni"_s << false
        << u"Signed on 25 Dec 2026 12:34:07 UTC as a.uni"_s;
    QTest::newRow("renamed after signing")
        << u"timestamp:1\tfile:old.uni\thashed"_s << u"log.uni"_s << true
        << u"Signed on 1 Jan 1970 00:00:01 UTC as old.uni, but opened as log.uni: the document was renamed after it "
           u"was signed"_s;
    // The text after the newline imitates the program's own sentence. Showing the newline as \n
    // and leading with a dash keeps it on one line, recognisable as quoted text.
    QTest::newRow("a foreign comment with a tab and a newline")
        << u"week 51\tbackup\nSigned on 1 Jan 2027 as other.uni"_s << u"a.uni"_s << false
        << u"Signed — week 51\\tbackup\\nSigned on 1 Jan 2027 as other.uni"_s;
    // With no timestamp this isn't the program's shape, yet its file field still serves to detect
    // the rename. The names are quoted and the whole comment follows, escaped.
    QTest::newRow("a foreign comment naming another file")
        << u"by cron\tfile:old.uni"_s << u"log.uni"_s << true
        << u"Signed as \"old.uni\", but opened as \"log.uni\": the document was renamed after it was signed — by "
           u"cron\\tfile:old.uni"_s;
    // Both names carry the same override character, so no rename is reported; it is escaped only
    // in the shown text.
    QTest::newRow("a file name with a right-to-left override")
        << u"timestamp:1\tfile:gpj.\u202Einu"_s << u"gpj.\u202Einu"_s << false
        << u"Signed on 1 Jan 1970 00:00:01 UTC as gpj.\\u{202E}inu"_s;
}

// For a valid verdict text() must equal signedText(), and isRenamed() must agree with the wording
// of the sentence.
void tst_TrustedComment::signedText()
{
    QFETCH(QString, comment);
    QFETCH(QString, opened);
    QFETCH(bool, renamed);
    QFETCH(QString, expected);
    Verdict verdict;
    verdict.kind = Verdict::Kind::Valid;
    verdict.trustedComment = comment;
    QCOMPARE(verdict.signedText(opened), expected);
    QCOMPARE(verdict.text(opened), expected);
    QCOMPARE(verdict.isRenamed(opened), renamed);
}

void tst_TrustedComment::signedAtInLocaleAndZone_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("expected");

    QTest::newRow("C, UTC") << QLocale::c() << QByteArray("UTC") << u"25 Dec 2026 12:34:07 UTC"_s;
    // Paris is an hour ahead of UTC in December, so 12:34 becomes 13:34. Unlike the C locale's
    // row, this format has no seconds.
    QTest::newRow("British English, Paris in winter")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << QByteArray("Europe/Paris") << u"25/12/2026 13:34 CET"_s;
    QTest::newRow("German, UTC") << QLocale(QLocale::German, QLocale::Germany) << QByteArray("UTC")
                                 << u"25.12.26 12:34 UTC"_s;
}

void tst_TrustedComment::signedAtInLocaleAndZone()
{
    QFETCH(QLocale, locale);
    QFETCH(QByteArray, zone);
    QFETCH(QString, expected);
    const auto fields = trustedcomment::parse(u"timestamp:1798202047\tfile:a.uni\thashed"_s);
    // A failed check returns from the test here, so the dereference below never meets an empty
    // optional.
    QVERIFY(fields);
    QCOMPARE(trustedcomment::signedAt(*fields, locale, QTimeZone(zone)), expected);
}

void tst_TrustedComment::escaped_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << u"week 51 backup é"_s << u"week 51 backup é"_s;
    QTest::newRow("tab, newline, carriage return") << u"a\tb\nc\rd"_s << u"a\\tb\\nc\\rd"_s;
    // Without doubling, a literal backslash followed by t would look the same as an escaped tab.
    QTest::newRow("a backslash is doubled") << u"C:\\logs\\t"_s << u"C:\\\\logs\\\\t"_s;
    QTest::newRow("other control characters") << u"a\u0001b\u007Fc\u0085"_s << u"a\\u{0001}b\\u{007F}c\\u{0085}"_s;
    QTest::newRow("line and paragraph separators") << u"a\u2028b\u2029c"_s << u"a\\u{2028}b\\u{2029}c"_s;
    QTest::newRow("bidirectional and zero-width format characters")
        << u"a\u202Eb\u2066c\u200Bd"_s << u"a\\u{202E}b\\u{2066}c\\u{200B}d"_s;
    // QString holds this character as two surrogates, D83D and DE00, which must stay together and
    // unescaped.
    QTest::newRow("a character beyond the first plane stays") << u"log 😀"_s << u"log 😀"_s;
}

void tst_TrustedComment::escaped()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trustedcomment::escaped(text), expected);
}

// The others column is compared only for accepted comments; in refused rows the empty list is just
// filler.
void tst_TrustedComment::shape_data()
{
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("ours");
    QTest::addColumn<QStringList>("others");

    QTest::newRow("the program's own") << u"timestamp:5\tfile:a.uni\thashed"_s << true << QStringList();
    QTest::newRow("fields in another order") << u"file:a.uni\thashed\ttimestamp:5"_s << true << QStringList();
    QTest::newRow("added fields kept in order")
        << u"timestamp:5\tfile:a.uni\thashed\tsize:12\tlines:3"_s << true << QStringList{u"size:12"_s, u"lines:3"_s};
    QTest::newRow("no file") << u"timestamp:5\thashed"_s << false << QStringList();
    // An empty name counts as no name, so the key alone isn't enough.
    QTest::newRow("an empty file") << u"timestamp:5\tfile:\thashed"_s << false << QStringList();
    QTest::newRow("no timestamp") << u"file:a.uni\thashed"_s << false << QStringList();
    QTest::newRow("a timestamp not a number") << u"timestamp:soon\tfile:a.uni"_s << false << QStringList();
    QTest::newRow("a negative timestamp") << u"timestamp:-5\tfile:a.uni"_s << false << QStringList();
    // Twenty nines is about 1e20, beyond even an unsigned 64-bit integer (about 1.8e19), so the
    // number must be refused, not wrapped.
    QTest::newRow("a timestamp too large") << u"timestamp:99999999999999999999\tfile:a.uni"_s << false << QStringList();
    // A repeated file is refused outright rather than letting the first or last one win.
    QTest::newRow("two files") << u"timestamp:5\tfile:a.uni\tfile:b.uni"_s << false << QStringList();
    // Only hashed may stand without a colon; any other bare part makes the comment foreign.
    QTest::newRow("a part without a key") << u"timestamp:5\tfile:a.uni\tby cron"_s << false << QStringList();
    QTest::newRow("spaces for tabs") << u"timestamp:5 file:a.uni hashed"_s << false << QStringList();
    QTest::newRow("empty") << QString() << false << QStringList();
}

void tst_TrustedComment::shape()
{
    QFETCH(QString, comment);
    QFETCH(bool, ours);
    QFETCH(QStringList, others);
    const auto fields = trustedcomment::parse(comment);
    QCOMPARE(fields.has_value(), ours);
    if (fields) {
        // Accepted rows must all use timestamp 5 and file a.uni, because these values are fixed
        // here rather than fetched from a column.
        QCOMPARE(fields->signedAt, QDateTime::fromSecsSinceEpoch(5, QTimeZone::utc()));
        QCOMPARE(fields->file, u"a.uni"_s);
        QCOMPARE(fields->others, others);
    }
}

// The guiless main runs on QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_TrustedComment)
#include "tst_trustedcomment.moc"
