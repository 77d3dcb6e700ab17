// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"
#include "docfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

// Each test gets a fresh folder holding a regular file "afile" and a folder
// "adir" with one file in it, so bad paths can be built from them.
class tst_DocFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so no row sees files made by another.
    void init();
    void cleanup();

    void writeLayout_data();
    void writeLayout();
    void roundTrip_data();
    void roundTrip();
    void readUnicodeBytes_data();
    void readUnicodeBytes();
    void readMissingCreatesEmptyFile_data();
    void readMissingCreatesEmptyFile();

    void readAsciiWindows1252EveryByte();
    void readAsciiCodePages_data();
    void readAsciiCodePages();
    void readAsciiUnknownCodePage_data();
    void readAsciiUnknownCodePage();
    void knownCodePage_data();
    void knownCodePage();

    void readBadPath_data();
    void readBadPath();
    void fileSizeBadPath_data();
    void fileSizeBadPath();
    void fileSizeBeyond4GiB();

    void writeReplacesExistingFile();
    void failedWriteTouchesNothing_data();
    void failedWriteTouchesNothing();
    void failedWriteInReadOnlyFolderKeepsOldFile();
    void encryptedDocumentKeepsFileSize();

private:
    // Usable only between init() and cleanup(), as it dereferences m_dir.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    void writeBytes(const QString &relative, const QByteArray &bytes) const;
    QByteArray readBytes(const QString &relative) const;
    // Everything below the folder, with file contents, to show nothing changed.
    QMap<QString, QByteArray> snapshot() const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Only the byte literals need care here: QByteArrayLiteral takes its length from the array, so the
// 00 bytes inside are kept. A plain C string would end at the first one.
void tst_DocFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
    // The mark FF FE followed by "old", low byte first: 8 bytes in all.
    writeBytes(QStringLiteral("afile"), QByteArrayLiteral("\xFF\xFE\x6F\x00\x6C\x00\x64\x00"));
    // The folder has to exist before the next write, as opening a file for writing does not create
    // its parents.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("adir")));
    writeBytes(QStringLiteral("adir/inside.uni"), QByteArrayLiteral("\xFF\xFE\x69\x00"));
}

void tst_DocFile::cleanup()
{
    // Destroying the QTemporaryDir deletes the folder with its contents, which requires that a
    // test has given back any write permission it took away.
    m_dir.reset();
}

// Writes raw bytes through QFile, so input files do not depend on WriteUnicodeFile(). A failed
// check returns from this helper only; the test is marked as failed but its next lines still run.
void tst_DocFile::writeBytes(const QString &relative, const QByteArray &bytes) const
{
    QFile file(path(relative));
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(file.errorString()));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray tst_DocFile::readBytes(const QString &relative) const
{
    QFile file(path(relative));
    // On failure the error text is returned in place of the contents, so the comparison in the
    // caller fails and shows the reason.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable: ") + file.errorString().toUtf8() + '>';
    return file.readAll();
}

// Maps each name to its contents, for the fixture folder and one level down in "adir". Hidden
// entries are included, so a leftover temporary file with a leading dot shows up too. QMap keeps
// the names sorted, which the key comparison in writeReplacesExistingFile() relies on.
QMap<QString, QByteArray> tst_DocFile::snapshot() const
{
    QMap<QString, QByteArray> entries;
    const QDir root(m_dir->path());
    // Folders get the marker "<dir>", as they have no bytes to read; what "adir" holds is added
    // below under the prefix "adir/".
    for (const QString &name : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        entries.insert(name, QFileInfo(root.filePath(name)).isDir() ? QByteArray("<dir>") : readBytes(name));
    const QDir sub(path(QStringLiteral("adir")));
    for (const QString &name : sub.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        entries.insert(QStringLiteral("adir/") + name, readBytes(QStringLiteral("adir/") + name));
    return entries;
}

// The expected bytes are the whole file: the mark FF FE, then two bytes for each UTF-16 unit with
// the low byte first.
void tst_DocFile::writeLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty text is the mark alone") << QString() << QByteArrayLiteral("\xFF\xFE");
    QTest::newRow("ASCII letter, low byte first") << QStringLiteral("A") << QByteArrayLiteral("\xFF\xFE\x41\x00");
    // 0x1234 is stored as 34 12 and 0xABCD as CD AB. With both bytes non-zero and different, a
    // swapped order cannot go unnoticed.
    QTest::newRow("both bytes set") << units({0x1234, 0xABCD}) << QByteArrayLiteral("\xFF\xFE\x34\x12\xCD\xAB");
    // 0xD800 alone is not valid UTF-16, and a converter that checks its input would replace it.
    // The writer has to store units as they are.
    QTest::newRow("zero unit and lone surrogate kept")
        << units({0x20AC, 0x0000, 0xD800}) << QByteArrayLiteral("\xFF\xFE\xAC\x20\x00\x00\x00\xD8");
    // Units that look like a mark are still content, so the file begins FF FE FF FE: the real
    // mark, then 0xFEFF.
    QTest::newRow("FEFF and FFFE as content")
        << units({0xFEFF, 0xFFFE}) << QByteArrayLiteral("\xFF\xFE\xFF\xFE\xFE\xFF");
    QTest::newRow("CR LF not translated")
        << QStringLiteral("\r\n") << QByteArrayLiteral("\xFF\xFE\x0D\x00\x0A\x00");
}

void tst_DocFile::writeLayout()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);

    const auto written = WriteUnicodeFile(path(QStringLiteral("out.uni")), text);
    QVERIFY2(written.ok(), qPrintable(written.error().message()));
    // Compared as raw bytes and not through ReadTextFile(), where a mistake made alike by writer
    // and reader would cancel out.
    QCOMPARE(readBytes(QStringLiteral("out.uni")), bytes);
}

void tst_DocFile::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    // Adds the rows, so each of them has to supply exactly the one QString column declared above.
    addAwkwardTexts();
}

void tst_DocFile::roundTrip()
{
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("round.uni"));

    const auto written = WriteUnicodeFile(file, text);
    QVERIFY2(written.ok(), qPrintable(written.error().message()));
    const QByteArray bytes = readBytes(QStringLiteral("round.uni"));
    // size() counts UTF-16 units, not characters: a character outside the basic plane counts as 2
    // and takes 4 bytes. A text of 3 units gives 2 + 2 * 3 = 8 bytes. FileSize() has to report the
    // same number, mark included.
    QCOMPARE(bytes.size(), 2 + 2 * text.size());
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const auto size = FileSize(file);
    QVERIFY(size.ok());
    QCOMPARE(size.value(), 2 + 2 * text.size());

    const auto read = ReadTextFile(file, Encoding::Unicode);
    QVERIFY2(read.ok(), qPrintable(read.error().message()));
    QCOMPARE(read.value(), text);
}

// The rules behind these rows: a leading FF FE is skipped once, the rest is read in pairs with the
// low byte first, and a single byte left over at the end is dropped without an error.
void tst_DocFile::readUnicodeBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("0-byte file") << QByteArray() << QString();
    QTest::newRow("1-byte file") << QByteArrayLiteral("\x41") << QString();
    QTest::newRow("lone FF") << QByteArrayLiteral("\xFF") << QString();
    QTest::newRow("FF FE only") << QByteArrayLiteral("\xFF\xFE") << QString();
    QTest::newRow("FF FE and one byte") << QByteArrayLiteral("\xFF\xFE\x41") << QString();
    // After the mark, 41 00 gives "A" and the lone 42 has no partner, so the result is one
    // character.
    QTest::newRow("FF FE, odd trailing byte dropped")
        << QByteArrayLiteral("\xFF\xFE\x41\x00\x42") << QStringLiteral("A");
    QTest::newRow("no mark, read from byte 0") << QByteArrayLiteral("\x41\x00\x42\x00") << QStringLiteral("AB");
    QTest::newRow("no mark, odd trailing byte dropped") << QByteArrayLiteral("\x41\x00\x42") << QStringLiteral("A");
    // The mark needs both of its bytes. FF 00 is an ordinary pair and reads as 0x00FF.
    QTest::newRow("FF then not FE is content") << QByteArrayLiteral("\xFF\x00") << units({0x00FF});
    // FE FF does not switch the byte order. It reads as the unit 0xFFFE, and 41 00 after it is
    // still "A".
    QTest::newRow("big-endian mark is content")
        << QByteArrayLiteral("\xFE\xFF\x41\x00") << units({0xFFFE, 0x0041});
    QTest::newRow("only the first mark is skipped")
        << QByteArrayLiteral("\xFF\xFE\xFF\xFE\x41\x00") << units({0xFEFF, 0x0041});
    // The surrogates stand in the wrong order, low 0xDC00 before high 0xD83D, so they form no pair
    // and have to come through unchanged. FF FE 00 00 is also the UTF-32 mark; here it has to mean
    // the short mark and a zero unit.
    QTest::newRow("zero units and lone surrogates")
        << QByteArrayLiteral("\xFF\xFE\x00\x00\x00\xDC\x3D\xD8") << units({0x0000, 0xDC00, 0xD83D});
}

void tst_DocFile::readUnicodeBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    writeBytes(QStringLiteral("in.uni"), bytes);
    const auto read = ReadTextFile(path(QStringLiteral("in.uni")), Encoding::Unicode);
    QVERIFY2(read.ok(), qPrintable(read.error().message()));
    QCOMPARE(read.value(), text);
    // Reading must not alter an existing file, not even one with a missing mark or an odd length.
    QCOMPARE(readBytes(QStringLiteral("in.uni")), bytes);
}

void tst_DocFile::readMissingCreatesEmptyFile_data()
{
    QTest::addColumn<Encoding>("encoding");
    QTest::newRow("UNICODE") << Encoding::Unicode;
    QTest::newRow("ASCII") << Encoding::Ascii;
}

// Reading a file that does not exist succeeds with an empty text and leaves a new file of 0 bytes,
// without even the mark. The folder must already exist; readBadPath() covers the case where it
// does not.
void tst_DocFile::readMissingCreatesEmptyFile()
{
    QFETCH(Encoding, encoding);
    const QString file = path(QStringLiteral("new.uni"));

    const auto read = ReadTextFile(file, encoding);
    QVERIFY2(read.ok(), qPrintable(read.error().message()));
    QVERIFY(read.value().isEmpty());
    const QFileInfo info(file);
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), 0);
}

void tst_DocFile::readAsciiWindows1252EveryByte()
{
    // 0x80..0x9F as Windows decodes them; the five bytes windows-1252 leaves
    // undefined come out as the C1 control of the same value.
    static constexpr char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QByteArray bytes(256, Qt::Uninitialized);
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    writeBytes(QStringLiteral("all.txt"), bytes);

    // No code page is passed, so this also pins the default of ReadTextFile() to windows-1252.
    const auto read = ReadTextFile(path(QStringLiteral("all.txt")), Encoding::Ascii);
    QVERIFY2(read.ok(), qPrintable(read.error().message()));
    const QString &text = read.value();
    // Each byte has to give exactly one unit, or the index b below would no longer match byte and
    // character.
    QCOMPARE(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        // Only 0x80 to 0x9F go through the table: 0x80 takes high[0], 0x20AC, and 0x9F takes
        // high[31], 0x0178. Any other byte keeps its value, so 0xE9 gives U+00E9.
        const char16_t expected = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
        QVERIFY2(text[b].unicode() == expected,
                 qPrintable(QStringLiteral("byte 0x%1 gave U+%2, expected U+%3")
                                .arg(b, 2, 16, QChar(u'0'))
                                .arg(text[b].unicode(), 4, 16, QChar(u'0'))
                                .arg(expected, 4, 16, QChar(u'0'))));
    }
}

void tst_DocFile::readAsciiCodePages_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // The same six bytes are read through three code pages. 0xF0 becomes U+00F0, U+2116 or U+0440
    // depending on the page, while 0x41 is "A" in each, so a code page that is ignored or mixed up
    // shows at once.
    const QByteArray cyrillic = QByteArrayLiteral("\xB0\xC0\xEF\xF0\x41\x80");
    QTest::newRow("windows-1252") << QStringLiteral("windows-1252") << cyrillic
                                  << units({0x00B0, 0x00C0, 0x00EF, 0x00F0, 0x0041, 0x20AC});
    QTest::newRow("ISO-8859-5") << QStringLiteral("ISO-8859-5") << cyrillic
                                << units({0x0410, 0x0420, 0x044F, 0x2116, 0x0041, 0x0080});
    QTest::newRow("windows-1251") << QStringLiteral("windows-1251") << cyrillic
                                  << units({0x00B0, 0x0410, 0x043F, 0x0440, 0x0041, 0x0402});
    QTest::newRow("name in other case") << QStringLiteral("WINDOWS-1251") << cyrillic
                                        << units({0x00B0, 0x0410, 0x043F, 0x0440, 0x0041, 0x0402});
    // In ASCII mode FF FE is not a mark: all four bytes become characters, the zero byte included.
    QTest::newRow("UNICODE file read as ASCII is no error")
        << QStringLiteral("windows-1252") << QByteArrayLiteral("\xFF\xFE\x41\x00")
        << units({0x00FF, 0x00FE, 0x0041, 0x0000});
    QTest::newRow("CR LF kept") << QStringLiteral("windows-1252") << QByteArrayLiteral("a\r\nb")
                                << QStringLiteral("a\r\nb");
}

void tst_DocFile::readAsciiCodePages()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    writeBytes(QStringLiteral("in.txt"), bytes);
    const auto read = ReadTextFile(path(QStringLiteral("in.txt")), Encoding::Ascii, codePage);
    QVERIFY2(read.ok(), qPrintable(read.error().message()));
    QCOMPARE(read.value(), text);
}

void tst_DocFile::readAsciiUnknownCodePage_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::newRow("no such name") << QStringLiteral("windows-9999");
    QTest::newRow("empty name") << QString();
    QTest::newRow("not a name") << QStringLiteral("not a code page");
}

void tst_DocFile::readAsciiUnknownCodePage()
{
    QFETCH(QString, codePage);
    // The file exists and can be read, so the error can come only from the code page name.
    writeBytes(QStringLiteral("in.txt"), QByteArrayLiteral("abc"));

    const auto read = ReadTextFile(path(QStringLiteral("in.txt")), Encoding::Ascii, codePage);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().path, path(QStringLiteral("in.txt")));
    // The error still carries the file's path, while the reason speaks of the code page. Rewording
    // that message in the reader would break this check.
    QVERIFY2(read.error().reason.contains(QStringLiteral("code page")), qPrintable(read.error().reason));
}

void tst_DocFile::knownCodePage_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<bool>("known");

    QTest::newRow("windows-1252") << QStringLiteral("windows-1252") << true;
    QTest::newRow("alias cp1252") << QStringLiteral("cp1252") << true;
    QTest::newRow("ISO-8859-5") << QStringLiteral("ISO-8859-5") << true;
    QTest::newRow("windows-1251") << QStringLiteral("windows-1251") << true;
    QTest::newRow("KOI8-R") << QStringLiteral("KOI8-R") << true;
    QTest::newRow("ISO-8859-1") << QStringLiteral("ISO-8859-1") << true;
    // An empty name is unknown and does not stand for the default, which agrees with the "empty
    // name" row of readAsciiUnknownCodePage_data().
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("unknown") << QStringLiteral("windows-9999") << false;
    // Multi-byte and stateful encodings are read too.
    QTest::newRow("UTF-8") << QStringLiteral("UTF-8") << true;
    QTest::newRow("Shift_JIS") << QStringLiteral("Shift_JIS") << true;
    QTest::newRow("GB18030") << QStringLiteral("GB18030") << true;
    QTest::newRow("ISO-2022-JP") << QStringLiteral("ISO-2022-JP") << true;
}

void tst_DocFile::knownCodePage()
{
    QFETCH(QString, codePage);
    QFETCH(bool, known);
    QCOMPARE(isKnownCodePage(codePage), known);
}

// Bad paths, relative to the fixture folder.
void tst_DocFile::readBadPath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<Encoding>("encoding");
    // Text the reason has to contain, here the system's own error messages. A row that leaves it
    // empty only asks for some non-empty reason, as every string contains the empty one.
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing folder") << QStringLiteral("nofolder/x.uni") << Encoding::Unicode
                                    << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a regular file") << QStringLiteral("afile/x.uni") << Encoding::Unicode
                                              << QStringLiteral("Not a directory");
    QTest::newRow("directory, UNICODE") << QStringLiteral("adir") << Encoding::Unicode << QString();
    QTest::newRow("directory, ASCII") << QStringLiteral("adir") << Encoding::Ascii << QString();
    // The link's target lies in "nofolder", which does not exist, so opening the link cannot
    // create the target the way a missing plain file is created.
    QTest::newRow("dangling link") << QStringLiteral("link") << Encoding::Unicode << QString();
}

void tst_DocFile::readBadPath()
{
    QFETCH(QString, relative);
    QFETCH(Encoding, encoding);
    QFETCH(QString, reason);
    // The link is made for every row and before the snapshot, so the later comparison shows only
    // what ReadTextFile() did.
    QVERIFY(QFile::link(path(QStringLiteral("nofolder/target")), path(QStringLiteral("link"))));
    const auto before = snapshot();

    const auto read = ReadTextFile(path(relative), encoding);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().path, path(relative));
    QVERIFY(!read.error().reason.isEmpty());
    QVERIFY2(read.error().reason.contains(reason), qPrintable(read.error().reason));
    // Although reading may create a missing file, a failed read must leave nothing new behind.
    QCOMPARE(snapshot(), before);
}

void tst_DocFile::fileSizeBadPath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");

    // Unlike ReadTextFile(), FileSize() treats a missing file as an error and does not create it.
    QTest::newRow("missing file") << QStringLiteral("none.uni") << QStringLiteral("No such file or directory");
    QTest::newRow("missing folder") << QStringLiteral("nofolder/x.uni") << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a regular file") << QStringLiteral("afile/x.uni") << QStringLiteral("Not a directory");
    QTest::newRow("directory") << QStringLiteral("adir") << QString();
}

void tst_DocFile::fileSizeBadPath()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);

    const auto size = FileSize(path(relative));
    QVERIFY(!size.ok());
    // The error has to name the path exactly as it was passed in.
    QCOMPARE(size.error().path, path(relative));
    QVERIFY(!size.error().reason.isEmpty());
    QVERIFY2(size.error().reason.contains(reason), qPrintable(size.error().reason));
}

void tst_DocFile::fileSizeBeyond4GiB()
{
    // A sparse file: no disk space is used, but the size needs 64 bits.
    constexpr qint64 size = (qint64(5) << 30) + 3;
    QFile file(path(QStringLiteral("big.uni")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // File systems with a smaller limit refuse this, which says nothing about FileSize(), so the
    // test is skipped there.
    if (!file.resize(size))
        QSKIP(qPrintable(QStringLiteral("the filesystem refuses a 5 GiB file: ") + file.errorString()));
    file.close();

    const auto result = FileSize(file.fileName());
    QVERIFY2(result.ok(), qPrintable(result.error().message()));
    QCOMPARE(result.value(), size);
}

void tst_DocFile::writeReplacesExistingFile()
{
    const QString file = path(QStringLiteral("afile"));
    // Permissions are set before the write to see whether they survive it: a writer that swaps in
    // a new file has to carry them over.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    const auto written = WriteUnicodeFile(file, QStringLiteral("n"));
    QVERIFY2(written.ok(), qPrintable(written.error().message()));
    // The old file had 8 bytes and the new one has 4, so leftovers from the old contents would
    // show here.
    QCOMPARE(readBytes(QStringLiteral("afile")), QByteArrayLiteral("\xFF\xFE\x6E\x00"));
    // Qt reports the owner, the current user, the group and others in one hexadecimal digit each.
    // The mask 0x7077 drops the digit for the current user, which merely depends on who runs the
    // test, and leaves 0x6040 to compare.
    QCOMPARE(QFile::permissions(file) & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Nothing besides the fixture and the replaced file is left behind.
    QCOMPARE(snapshot().keys(), (QStringList{"adir", "adir/inside.uni", "afile"}));
}

void tst_DocFile::failedWriteTouchesNothing_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");

    QTest::newRow("target is a directory") << QStringLiteral("adir") << QString();
    QTest::newRow("missing folder") << QStringLiteral("nofolder/x.uni") << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a regular file") << QStringLiteral("afile/x.uni") << QStringLiteral("Not a directory");
    QTest::newRow("empty path") << QString() << QString();
}

void tst_DocFile::failedWriteTouchesNothing()
{
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    // path() with an empty name would return the fixture folder itself, so the empty target is
    // kept as it is.
    const QString target = relative.isEmpty() ? QString() : path(relative);
    const auto before = snapshot();

    const auto written = WriteUnicodeFile(target, QStringLiteral("new text"));
    QVERIFY(!written.ok());
    QCOMPARE(written.error().path, target);
    QVERIFY(!written.error().reason.isEmpty());
    QVERIFY2(written.error().reason.contains(reason), qPrintable(written.error().reason));
    // Shows that a failed write leaves neither a partial target nor a temporary file, and that
    // "afile" keeps its bytes when it is misused as a folder.
    QCOMPARE(snapshot(), before);
}

void tst_DocFile::failedWriteInReadOnlyFolderKeepsOldFile()
{
    // A writable file there is written in place; a read-only one is not.
    if (::geteuid() == 0)
        QSKIP("root writes into read-only folders and files");
    const QString folder = path(QStringLiteral("adir"));
    // The file and its folder both lose write permission, which blocks writing in place as well as
    // replacing the file. The folder keeps read and execute, without which snapshot() could not
    // list it or open the file inside.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("adir/inside.uni")), QFile::ReadOwner));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const auto before = snapshot();

    const auto written = WriteUnicodeFile(path(QStringLiteral("adir/inside.uni")), QStringLiteral("new text"));
    // Write permission comes back before the first check, because a failing check returns at once
    // and cleanup() could then not empty the folder. The snapshot holds names and contents, not
    // permissions, so this does not affect the comparison.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written.ok());
    // The first letter is left out so that "Permission" and "permission" both match.
    QVERIFY2(written.error().reason.contains(QStringLiteral("ermission")), qPrintable(written.error().reason));
    QCOMPARE(snapshot(), before);
}

// Takes a text through encryption, the file and back. Equal file sizes mean that EncryptText()
// returns as many UTF-16 units as it was given, since each unit takes two bytes and the mark is
// the same.
void tst_DocFile::encryptedDocumentKeepsFileSize()
{
    const QString plain = QStringLiteral("2026-12-22 16:49:14 INFO started\r\n").repeated(5);
    const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");

    QVERIFY(WriteUnicodeFile(path(QStringLiteral("plain.uni")), plain).ok());
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("secret.uni")), EncryptText(plain, key)).ok());
    const auto plainSize = FileSize(path(QStringLiteral("plain.uni")));
    const auto secretSize = FileSize(path(QStringLiteral("secret.uni")));
    QVERIFY(plainSize.ok() && secretSize.ok());
    QCOMPARE(secretSize.value(), plainSize.value());

    const auto read = ReadTextFile(path(QStringLiteral("secret.uni")), Encoding::Unicode);
    QVERIFY(read.ok());
    // Decrypts what was read back from disk, not the string in memory, so units changed by writing
    // or reading would be noticed.
    QCOMPARE(DecryptText(read.value(), key), plain);
}

// Runs the tests without creating an application object, so code added here cannot rely on an
// event loop or on widgets.
QTEST_APPLESS_MAIN(tst_DocFile)
#include "tst_docfile.moc"
