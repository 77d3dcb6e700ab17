// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "docfile.h"
#include "plaintextstream.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One read of a file, with the slice size it was read in.
struct SliceRead {
    // 0 is also the value cleanup() puts back.
    qsizetype slice;
    Result<QString> text;
    TextReadNotes notes;
};

// bytes as an ASCII file read in codePage, in slices of every small size, so
// each boundary falls inside each character; none when it cannot be written.
std::vector<SliceRead> readInSlices(const QByteArray &bytes, const QString &codePage)
{
    // Stays empty when the file could not be set up, so callers check for that before they loop.
    std::vector<SliceRead> reads;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.txt"_s);
    QFile file(path);
    // A short write counts as a failure too. Empty input passes, since writing 0 bytes returns 0.
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return reads;
    // Closing flushes QFile's buffer; without it the reads below could find a file that is still
    // empty.
    file.close();
    // For the bytes a F0 9F 98 80 z, slices of 2 cut the four-byte character after its first and
    // third byte, slices of 3 after its second, and 5 leaves it whole.
    for (const qsizetype slice : {0, 1, 2, 3, 5}) {
        // The setting outlives this function: it stays at 5 after the loop until cleanup() resets
        // it.
        setPlainTextSliceForTests(slice);
        // Fresh notes for each read, so that no count carries over from the slice size before.
        TextReadNotes notes;
        Result<QString> text = ReadTextFile(path, Encoding::Ascii, codePage, &notes);
        reads.push_back(SliceRead{slice, std::move(text), notes});
    }
    return reads;
}

} // namespace

// Plain text files read as ASCII: every code page the decoder knows, the
// UTF-8 mark, bytes a code page cannot map, and reading in slices; the same
// bytes coming in pieces, as from a pipe.
class tst_PlainText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void decode_data();
    void decode();
    void utf8InSingleByteCodePage_data();
    void utf8InSingleByteCodePage();
    void singleByteCodePages_data();
    void singleByteCodePages();
    void decodeInPieces_data();
    void decodeInPieces();
    void unicodeInPieces_data();
    void unicodeInPieces();
    void largeFile();
};

// Qt Test runs this after each data row, also after a failed one, so a small slice left by
// readInSlices() does not slow down or change a later test such as largeFile().
void tst_PlainText::cleanup()
{
    setPlainTextSliceForTests(0);
}

void tst_PlainText::decode_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Counts the bytes the decoder had to replace, not the U+FFFD characters in the text.
    QTest::addColumn<int>("replaced");

    const QString fffd(QChar(QChar::ReplacementCharacter));
    // The space after E9 ends the hex escape; a letter from a to f there would be taken into it.
    QTest::newRow("windows-1252") << u"windows-1252"_s << QByteArray("caf\xE9 au lait") << u"café au lait"_s << 0;
    QTest::newRow("KOI8-R") << u"KOI8-R"_s << QByteArray("\xC1\xC2 ok") << u"аб ok"_s << 0;
    QTest::newRow("UTF-8 setting") << u"UTF-8"_s << QByteArray("caf\xC3\xA9") << u"café"_s << 0;
    // The one character becomes a surrogate pair, two units in the QString.
    QTest::newRow("UTF-8 four bytes, cut by slices")
        << u"UTF-8"_s << QByteArray("a\xF0\x9F\x98\x80z") << u"a\U0001F600z"_s << 0;
    // The literal is split after BF because the c of "caf" would otherwise count as a hex digit.
    // The mark itself does not reach the text.
    QTest::newRow("UTF-8 mark wins over windows-1252")
        << u"windows-1252"_s << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << u"café"_s << 0;
    QTest::newRow("UTF-8 mark alone") << u"KOI8-R"_s << QByteArray("\xEF\xBB\xBF") << QString() << 0;
    // Only the start of the file counts for the mark, so after the a its three bytes are three
    // windows-1252 characters.
    QTest::newRow("mark later on is text") << u"windows-1252"_s << QByteArray("a\xEF\xBB\xBF") << u"aï»¿"_s << 0;
    // FF starts no UTF-8 character, and C3 lacks its second byte, which makes two replacements.
    QTest::newRow("invalid UTF-8 bytes") << u"UTF-8"_s << QByteArray("a\xFF" "b\xC3") << "a" + fffd + "b" + fffd << 2;
    // E2 82 are two bytes of a three-byte character; each gives its own U+FFFD, not one for the
    // pair.
    QTest::newRow("UTF-8 cut off at the end") << u"UTF-8"_s << QByteArray("ab\xE2\x82") << "ab" + fffd + fffd << 2;
    // Only E2 is replaced. The h that shows it to be incomplete must be kept, even when it comes
    // in a later slice.
    QTest::newRow("UTF-8 cut by a slice, then a byte that is no continuation")
        << u"UTF-8"_s << QByteArray("ab\xE2" "hb") << "ab" + fffd + "hb" << 1;
    // The first mark is dropped and settles the encoding; the second is decoded as U+FEFF.
    QTest::newRow("UTF-8 mark twice: the second is text")
        << u"windows-1252"_s << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF" "a") << u"\uFEFFa"_s << 0;
    // EF BF BD is the valid encoding of U+FFFD, so the count stays 0 although the text holds one.
    QTest::newRow("U+FFFD in the file is no replacement")
        << u"UTF-8"_s << QByteArray("\xEF\xBF\xBD") << fffd << 0;
    QTest::newRow("US-ASCII bytes above 7F") << u"US-ASCII"_s << QByteArray("a\x80\xFF") << "a" + fffd + fffd << 2;
    // C1 is the Greek capital alpha, while D2 and FF have no character in this code page.
    QTest::newRow("windows-1253 undefined bytes")
        << u"windows-1253"_s << QByteArray("\xC1\xD2\xFF") << "Α" + fffd + fffd << 2;
    QTest::newRow("Shift_JIS two bytes") << u"Shift_JIS"_s << QByteArray("\x82\xA0!") << u"あ!"_s << 0;
    // 81 30 begins a four-byte character that the file does not finish, and both bytes are
    // replaced.
    QTest::newRow("GB18030 cut off at the end") << u"GB18030"_s << QByteArray("a\x81\x30") << "a" + fffd + fffd << 2;
}

void tst_PlainText::decode()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, replaced);

    const std::vector<SliceRead> reads = readInSlices(bytes, codePage);
    // With no reads the loop below would check nothing and the test would pass.
    QVERIFY(!reads.empty());
    for (const SliceRead &read : reads) {
        const QByteArray where = "slices of " + QByteArray::number(read.slice);
        // Checked first, since value() is only meaningful on a read that succeeded.
        QVERIFY2(read.text.ok(), qPrintable(read.text.error().message()));
        QVERIFY2(read.text.value() == text, where + ": " + read.text.value().toUtf8());
        QVERIFY2(read.notes.replaced == replaced, where + ": " + QByteArray::number(read.notes.replaced));
    }
}

void tst_PlainText::utf8InSingleByteCodePage_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    // The value expected in the utf8 note, not whether the bytes are valid UTF-8: several rows
    // with valid UTF-8 expect false.
    QTest::addColumn<bool>("utf8");

    // 70 is twice 32 plus 6, so there is also a short rest.
    const QByteArray run(70, 'a'); // past the 32 bytes looked at at once, twice
    QTest::newRow("café in UTF-8, windows-1252") << u"windows-1252"_s << QByteArray("caf\xC3\xA9\n") << true;
    QTest::newRow("café in UTF-8, KOI8-R") << u"KOI8-R"_s << QByteArray("caf\xC3\xA9") << true;
    QTest::newRow("four-byte character") << u"windows-1252"_s << QByteArray("\xF0\x9F\x98\x80") << true;
    // E0 A0 80 is U+0800, the first character that needs three bytes.
    QTest::newRow("lowest three-byte character") << u"windows-1252"_s << QByteArray("\xE0\xA0\x80") << true;
    // F4 8F BF BF is U+10FFFF, the last code point there is.
    QTest::newRow("highest character") << u"windows-1252"_s << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("after and before runs of ASCII")
        << u"windows-1252"_s << run + QByteArray("\xC3\xA9") + run << true;
    // Pure ASCII reads the same either way, so there is nothing to note.
    QTest::newRow("only ASCII") << u"windows-1252"_s << run + QByteArray("\r\n") << false;
    QTest::newRow("empty") << u"windows-1252"_s << QByteArray() << false;
    QTest::newRow("café in windows-1252") << u"windows-1252"_s << QByteArray("caf\xE9 au lait") << false;
    // The only byte above 7F is the last one, so the check has to go on past the ASCII run.
    QTest::newRow("a long ASCII run, then windows-1252") << u"windows-1252"_s << run + QByteArray("\xE9") << false;
    // The mark already makes this a UTF-8 read, so the note stays off, as it does for the UTF-8
    // setting below.
    QTest::newRow("UTF-8 with its mark: read as UTF-8") << u"windows-1252"_s
                                                        << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9") << false;
    QTest::newRow("UTF-8 setting") << u"UTF-8"_s << QByteArray("caf\xC3\xA9") << false;
    QTest::newRow("a multi-byte code page") << u"Shift_JIS"_s << QByteArray("caf\xC3\xA9") << false;
    // C0 AF spells 2F, the slash, in two bytes where one is enough; UTF-8 forbids such forms.
    QTest::newRow("overlong slash") << u"windows-1252"_s << QByteArray("\xC0\xAF") << false;
    // E0 9F BF would be U+07FF, which fits in two bytes.
    QTest::newRow("overlong three bytes") << u"windows-1252"_s << QByteArray("\xE0\x9F\xBF") << false;
    // ED A0 80 would be U+D800, a surrogate, which UTF-8 may not encode.
    QTest::newRow("encoded surrogate") << u"windows-1252"_s << QByteArray("\xED\xA0\x80") << false;
    // F4 90 80 80 would be U+110000, one past the last code point.
    QTest::newRow("past U+10FFFF") << u"windows-1252"_s << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead byte") << u"windows-1252"_s << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("continuation byte first") << u"windows-1252"_s << QByteArray("\xA9" "abc") << false;
    QTest::newRow("cut off at the end") << u"windows-1252"_s << QByteArray("caf\xC3") << false;
    // The valid pair at the start is not enough: a single E9 followed by an a, 70 bytes later,
    // rules UTF-8 out for the whole file.
    QTest::newRow("valid, then one bad byte far on")
        << u"windows-1252"_s << QByteArray("\xC3\xA9") + run + QByteArray("\xE9") + run << false;
}

// An ASCII read in a single-byte code page notes bytes that are UTF-8 with
// more than ASCII in them, however the slices cut them.
void tst_PlainText::utf8InSingleByteCodePage()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);

    const std::vector<SliceRead> reads = readInSlices(bytes, codePage);
    QVERIFY(!reads.empty());
    for (const SliceRead &read : reads) {
        QVERIFY2(read.text.ok(), qPrintable(read.text.error().message()));
        QVERIFY2(read.notes.utf8 == utf8, qPrintable(u"slices of %1"_s.arg(read.slice)));
    }
}

void tst_PlainText::singleByteCodePages_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<bool>("single");

    // An alias such as latin1 has to be recognised as well as the full names.
    for (const char *name : {"windows-1252", "ISO-8859-1", "latin1", "ISO-8859-15", "KOI8-R", "windows-1253",
                             "IBM866", "US-ASCII"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // An unknown name gives false and no error, just like the multi-byte and Unicode encodings.
    for (const char *name : {"UTF-8", "UTF-16LE", "UTF-32", "System", "Shift_JIS", "GB18030", "Big5", "EUC-KR",
                             "EUC-JP", "no such code page"})
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

void tst_PlainText::singleByteCodePages()
{
    QFETCH(QString, codePage);
    QFETCH(bool, single);
    QCOMPARE(isSingleByteCodePage(codePage), single);
}

namespace {

// bytes given to a stream piece by piece, pieceBytes at a time (all at once for 0).
Result<QString> decodedInPieces(PlainTextStream &stream, const QByteArray &bytes, qsizetype pieceBytes)
{
    QString text;
    // At least 1, so that the step is positive even for empty input, where the loop does not run.
    const qsizetype step = pieceBytes > 0 ? pieceBytes : std::max<qsizetype>(1, bytes.size());
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        // The last piece may be shorter, since sliced() must stay inside the array: 5 bytes in
        // steps of 3 go in as 3 and then 2.
        const Result<QString> piece = stream.decode(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
        if (!piece)
            return piece;
        text += piece.value();
    }
    // Needed after the last piece: only here does the stream learn that a character still waiting
    // for bytes will not be completed.
    const Result<QString> rest = stream.finish();
    if (!rest)
        return rest;
    return text + rest.value();
}

} // namespace

void tst_PlainText::decodeInPieces_data()
{
    // The same table as for files, so a piecewise read is held to the same text and count as a
    // file read.
    decode_data();
}

void tst_PlainText::decodeInPieces()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, replaced);

    // Pieces of every small size put each boundary inside each character and the mark.
    for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5)}) {
        // A new stream for each piece size, because it carries state from one piece to the next.
        PlainTextStream stream(Encoding::Ascii, codePage);
        const Result<QString> read = decodedInPieces(stream, bytes, piece);
        const QByteArray where = "pieces of " + QByteArray::number(piece);
        QVERIFY2(read.ok(), qPrintable(read.error().message()));
        QVERIFY2(read.value() == text, where + ": " + read.value().toUtf8());
        // Read after finish(), which may still replace bytes left over at the end.
        QVERIFY2(stream.notes().replaced == replaced, where + ": " + QByteArray::number(stream.notes().replaced));
    }
}

void tst_PlainText::unicodeInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("the mark alone") << QByteArray("\xFF\xFE") << QString();
    // The length is passed because the bytes hold zeros, at which QByteArray would otherwise stop.
    // Units are little-endian: AC 20 is U+20AC.
    QTest::newRow("mark and two units") << QByteArray("\xFF\xFE" "a\0\xAC\x20", 6) << u"a\u20AC"_s;
    QTest::newRow("no mark") << QByteArray("a\0b\0", 4) << u"ab"_s;
    QTest::newRow("the mark later on is text") << QByteArray("a\0\xFF\xFE", 4) << u"a\uFEFF"_s;
    // After the mark and one whole unit a single byte is left, half a unit, which yields no
    // character and no error.
    QTest::newRow("odd last byte dropped") << QByteArray("\xFF\xFE" "a\0b", 5) << u"a"_s;
}

void tst_PlainText::unicodeInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    // Odd sizes split units: pieces of 3 put the a at the end of the first piece and its zero byte
    // at the start of the second.
    for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
        PlainTextStream stream(Encoding::Unicode, QString());
        const Result<QString> read = decodedInPieces(stream, bytes, piece);
        QVERIFY(read.ok());
        QVERIFY2(read.value() == text, "pieces of " + QByteArray::number(piece) + ": " + read.value().toUtf8());
    }
}

void tst_PlainText::largeFile()
{
    // 512 MiB in one decoder call came back empty; it takes 1.5 GiB of memory.
    if (qEnvironmentVariableIsEmpty("QUORVALE_LARGE_TESTS"))
        QSKIP("set QUORVALE_LARGE_TESTS=1 to read a 512 MiB file");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"large.log"_s);
    // 536,870,912 bytes; as UTF-16 the text alone takes 1 GiB.
    constexpr qint64 size = qint64(512) << 20;
    QFile file(path);
    // Growing the file by resize() fills it with zero bytes, with no buffer of that size needed
    // here.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
    file.close();
    for (const QString &codePage : {u"windows-1252"_s, u"KOI8-R"_s}) {
        const Result<QString> read = ReadTextFile(path, Encoding::Ascii, codePage);
        QVERIFY2(read.ok(), qPrintable(read.error().message()));
        // In a single-byte code page each byte, zero included, becomes one unit, so the text must
        // be as long as the file.
        QCOMPARE(read.value().size(), size);
    }
}

// No application object is created; these tests need neither an event loop nor a GUI.
QTEST_APPLESS_MAIN(tst_PlainText)
#include "tst_plaintext.moc"
