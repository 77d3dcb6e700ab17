// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminharness.h"
#include "awkwardtexts.h"
#include "cipher.h"
#include "docfile.h"
#include "testhelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

using testhelpers::readAll;
using testhelpers::unicodeBytes;
using namespace Qt::StringLiterals;

// The document commands: encrypt, decrypt and cat, on files and in pipes.
class tst_AdminDocuments : public QObject, protected AdminHarness {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void encryptAscii_data();
    void encryptAscii();
    void encryptPlainEncodings_data();
    void encryptPlainEncodings();
    void roundTrip_data();
    void roundTrip();
    void wrongPasswordRefused_data();
    void wrongPasswordRefused();
    void missingInputIsNotCreated_data();
    void missingInputIsNotCreated();
    void unwritableOutput_data();
    void unwritableOutput();

    void pipelines_data();
    void pipelines();
    void catRefuses_data();
    void catRefuses();
    void catLooksAtTheText_data();
    void catLooksAtTheText();
    void noDocumentToATerminal();
};

// QtTest calls this before each test function, and again before each data row, so a row can't see
// files that another row left. If prepare() fails, the row fails and its test body doesn't run.
void tst_AdminDocuments::init()
{
    QVERIFY(prepare());
}

void tst_AdminDocuments::encryptAscii_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected");

    // Worked by hand with key "kq": the first unit meets 'q' (0x71), the second
    // 'k' (0x6B); each unit is byte-swapped, XORed, and written low byte first.
    // 'A' 0x0041 -> 0x4100 ^ 0x71 = 0x4171; 'B' 0x0042 -> 0x4200 ^ 0x6B = 0x426B.
    QTest::newRow("AB") << QStringLiteral("windows-1252") << QByteArray("AB")
                        << QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6);
    // 0x80 is U+20AC -> 0xAC20 ^ 0x71 = 0xAC51; 0x81 (undefined) is U+0081 -> 0x8100 ^ 0x6B = 0x816B.
    QTest::newRow("euro and an undefined byte") << QStringLiteral("windows-1252") << QByteArray("\x80\x81")
                                                << QByteArray("\xFF\xFE\x51\xAC\x6B\x81", 6);
    // CR 0x000D -> 0x0D00 ^ 0x71 = 0x0D71; LF 0x000A -> 0x0A00 ^ 0x6B = 0x0A6B.
    QTest::newRow("CR LF") << QStringLiteral("windows-1252") << QByteArray("\r\n")
                           << QByteArray("\xFF\xFE\x71\x0D\x6B\x0A", 6);
    // In windows-1251, 0xC0 is U+0410 -> 0x1004 ^ 0x71 = 0x1075.
    QTest::newRow("configured code page") << QStringLiteral("windows-1251") << QByteArray("\xC0")
                                          << QByteArray("\xFF\xFE\x75\x10", 4);
    // No unit follows, so the output is the byte order mark alone, two bytes long. An empty input
    // is thus a valid document and not an error.
    QTest::newRow("empty file") << QStringLiteral("windows-1252") << QByteArray() << QByteArray("\xFF\xFE", 2);
}

void tst_AdminDocuments::encryptAscii()
{
    QFETCH(QString, codePage);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);

    // The code page goes in at set-up and not on the encrypt command below, so a row passes only
    // if encrypt takes it from the configuration.
    QCOMPARE(setUp("kq", {QStringLiteral("--code-page"), codePage}).exitCode, 0);
    write(QStringLiteral("in.txt"), input);
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), QStringLiteral("out.uni"),
                           QStringLiteral("--password-stdin")},
                          passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(run.err.isEmpty());
    // Compared with bytes worked by hand first: a mistake in EncryptText would appear on both
    // sides of the library comparison further down and go unseen there.
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), expected);

    // The same through the library: read as the tool reads, then encrypt.
    const auto plain = ReadTextFile(path(QStringLiteral("in.txt")), Encoding::Ascii, codePage);
    QVERIFY(plain.ok());
    QCOMPARE(readAll(path(QStringLiteral("out.uni"))), unicodeBytes(EncryptText(plain.value(), u"kq")));
}

void tst_AdminDocuments::encryptPlainEncodings_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("warning");

    // The bytes C3 A9 are two characters in windows-1252, U+00C3 and U+00A9, so the text has five
    // characters and not four. It shows that UTF-8 isn't guessed from the bytes.
    QTest::newRow("configured windows-1252") << QStringList() << QByteArray("caf\xC3\xA9") << u"cafÃ©"_s
                                             << QByteArray();
    // The same bytes as in the row above, now read as UTF-8: C3 A9 becomes the single character
    // U+00E9.
    QTest::newRow("--code-page UTF-8") << QStringList{u"--code-page"_s, u"UTF-8"_s} << QByteArray("caf\xC3\xA9")
                                       << u"café"_s << QByteArray();
    // The mark EF BB BF decides the encoding with no option given, and isn't part of the text. The
    // literal is split after \xBF because the "ca" of "caf" would otherwise be read as more hex
    // digits.
    QTest::newRow("UTF-8 mark over the setting") << QStringList() << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9")
                                                 << u"café"_s << QByteArray();
    // FF and FE can't occur in UTF-8, so either byte becomes a U+FFFD of its own and the warning
    // counts 2. The command still succeeds.
    QTest::newRow("invalid UTF-8 counted") << QStringList{u"--code-page"_s, u"UTF-8"_s} << QByteArray("a\xFF\xFE")
                                           << u"a\uFFFD\uFFFD"_s
                                           << QByteArray("in.txt: 2 bytes not valid in UTF-8 were replaced by U+FFFD");
}

void tst_AdminDocuments::encryptPlainEncodings()
{
    QFETCH(QStringList, options);
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QFETCH(QByteArray, warning);

    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"in.txt"_s, input);
    // The options stand between the command and the file names, so --code-page applies to this one
    // run, over the configuration that setUp made without it.
    const Run run = admin(QStringList{u"encrypt"_s} + options + QStringList{u"in.txt"_s, u"out.uni"_s,
                                                                          u"--password-stdin"_s},
                          passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // A row without a warning wants standard error quite empty; a row with one wants just that
    // text somewhere in it.
    QVERIFY2(warning.isEmpty() ? run.err.isEmpty() : run.err.contains(warning), run.err.constData());
    // The cipher is pinned by the hand-worked rows of encryptAscii, so the library may supply the
    // expected bytes here; what is tested is the decoding of the input.
    QCOMPARE(readAll(path(u"out.uni"_s)), unicodeBytes(EncryptText(text, u"kq")));
}

void tst_AdminDocuments::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    addAwkwardTexts();
}

void tst_AdminDocuments::roundTrip()
{
    QFETCH(QString, text);
    // Its 31 characters all differ, so using the wrong one for a unit changes the output. They are
    // ASCII, so toLatin1() below loses nothing.
    const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");
    QCOMPARE(setUp(key.toLatin1()).exitCode, 0);
    // This file is UTF-16 and not encrypted, which is why encrypt is given --unicode below and no
    // code page plays a part.
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("plain.uni")), text).ok());

    Run run = admin({QStringLiteral("encrypt"), QStringLiteral("--unicode"), QStringLiteral("plain.uni"),
                     QStringLiteral("secret.uni"), QStringLiteral("--password-stdin")},
                    passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The middle step is checked too. XOR undoes itself, so a round trip alone would also pass if
    // both commands used the same wrong key, or left the text as it was.
    QCOMPARE(readAll(path(QStringLiteral("secret.uni"))), unicodeBytes(EncryptText(text, key)));

    run = admin({QStringLiteral("decrypt"), QStringLiteral("secret.uni"), QStringLiteral("back.uni"),
                 QStringLiteral("--password-stdin")},
                passwordLine);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // Comparing bytes and not strings covers the byte order mark and every unit, even where the
    // text isn't valid Unicode.
    QCOMPARE(readAll(path(QStringLiteral("back.uni"))), unicodeBytes(text));
}

void tst_AdminDocuments::wrongPasswordRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");

    // Both commands must check the password, though only the key matters to the cipher; the loop
    // gives them the same five inputs, ten rows in all.
    for (const QString &command : {QStringLiteral("encrypt"), QStringLiteral("decrypt")}) {
        const QByteArray name = command.toLatin1();
        QTest::addRow("%s, wrong", name.constData()) << command << QByteArray("wrong\n");
        // This row needs a password with at least one upper-case letter: without one, toLower()
        // would yield the right password and the refusal wouldn't come.
        QTest::addRow("%s, other case", name.constData()) << command << QByteArray(password).toLower() + '\n';
        // Only the line end may be cut from what is read; a tool that trimmed spaces would accept
        // this line.
        QTest::addRow("%s, with a space", name.constData()) << command << password + " \n";
        // An empty line and, in the next row, no line at all are different cases to the reader:
        // the first is a password of length 0, the second the end of the input.
        QTest::addRow("%s, empty", name.constData()) << command << QByteArray("\n");
        QTest::addRow("%s, nothing on stdin", name.constData()) << command << QByteArray();
    }
}

void tst_AdminDocuments::wrongPasswordRefused()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);

    QCOMPARE(setUp("kq").exitCode, 0);
    // The input is there and can be read, so the password is the only reason left for a refusal.
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("in.uni")), u"text").ok());
    const Run run = admin({command, QStringLiteral("in.uni"), QStringLiteral("out.uni"), QStringLiteral("--password-stdin")},
                          input);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    // The password must be checked before the output is opened, or a refused run would leave an
    // empty or partial file.
    QVERIFY(!QFile::exists(path(QStringLiteral("out.uni"))));
}

void tst_AdminDocuments::missingInputIsNotCreated_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("encrypt") << QStringList{QStringLiteral("encrypt"), QStringLiteral("missing.txt")};
    QTest::newRow("encrypt --unicode") << QStringList{QStringLiteral("encrypt"), QStringLiteral("--unicode"),
                                                      QStringLiteral("missing.txt")};
    QTest::newRow("decrypt") << QStringList{QStringLiteral("decrypt"), QStringLiteral("missing.txt")};
}

void tst_AdminDocuments::missingInputIsNotCreated()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(setUp("kq").exitCode, 0);
    // The fetched list ends with the input's name, so appending puts OUT and the option in their
    // places. The password is the right one, which leaves the missing file as the only fault.
    const Run run = admin(arguments << QStringLiteral("out.uni") << QStringLiteral("--password-stdin"), passwordLine);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains("missing.txt"), run.err.constData());
    // Opening a file for reading and writing creates it when it's missing. The input must
    // therefore be opened for reading only, and OUT not touched before the input has been read.
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("out.uni"))));
}

void tst_AdminDocuments::unwritableOutput_data()
{
    QTest::addColumn<QString>("out");
    QTest::addColumn<QByteArray>("reason");
    // "plain" is a regular file that the test writes, so the system can't look up a name below it
    // and the message carries the system's own words.
    QTest::newRow("below a regular file") << u"plain/out.uni"_s << QByteArray("Not a directory");
    // Opening a FIFO for writing waits until something reads from it. The tool has to look at the
    // file's type first, or this row would hang.
    QTest::newRow("a FIFO") << u"fifo"_s << QByteArray("is not a regular file");
}

void tst_AdminDocuments::unwritableOutput()
{
    QFETCH(QString, out);
    QFETCH(QByteArray, reason);
    QCOMPARE(setUp("kq").exitCode, 0);
    // Both obstacles are made in both rows, so that the checks at the end can look at either one
    // whichever is the output.
    write(QStringLiteral("in.txt"), "AB");
    write(QStringLiteral("plain"), "a regular file");
    QCOMPARE(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0644), 0);
    const Run run = admin({QStringLiteral("encrypt"), QStringLiteral("in.txt"), out,
                           QStringLiteral("--password-stdin")},
                          passwordLine);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.err.count('\n'), 1);
    // The message names OUT as it was typed, relative to the working directory, followed by the
    // reason.
    QVERIFY2(run.err.contains(out.toUtf8() + ": " + reason), run.err.constData());
    QCOMPARE(readAll(path(QStringLiteral("plain"))), QByteArray("a regular file"));
    struct stat fifo {};
    QCOMPARE(::stat(QFile::encodeName(path(u"fifo"_s)).constData(), &fifo), 0);
    // Writing a temporary file and renaming it over OUT would leave a regular file where the FIFO
    // was; the type shows that this didn't happen.
    QVERIFY(S_ISFIFO(fifo.st_mode));
}

// A decrypted log with both kinds of line end, for the pipeline rows.
static const QString plainLog = QString::fromUtf8("09:00 start\r\n09:01 caf\xC3\xA9 ERROR \xE2\x82\xAC\n");

void tst_AdminDocuments::pipelines_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("outFile"); // empty: the output is standard output
    QTest::addColumn<QByteArray>("expected");

    const QString key = QStringLiteral("kq");
    // QtTest runs a _data function before init() of its rows, so no file can be made here. The
    // document is built in memory, and pipelines() writes the same text with the same key to
    // doc.uni.
    const QByteArray document = unicodeBytes(EncryptText(plainLog, key));
    const QByteArray utf8 = plainLog.toUtf8();
    const QString doc = QStringLiteral("doc.uni");
    const QString stdinPassword = QStringLiteral("--password-stdin");

    // cat gets neither --password-stdin nor any input, so it must work without asking for a
    // password.
    QTest::newRow("cat, no password") << QStringList{QStringLiteral("cat"), doc} << QByteArray() << QString() << utf8;
    // The texts follow each other with nothing between them and with no byte order mark, neither
    // at the start nor where the second one begins.
    QTest::newRow("cat, two documents") << QStringList{QStringLiteral("cat"), doc, doc} << QByteArray() << QString()
                                        << utf8 + utf8;
    QTest::newRow("cat, standard input") << QStringList{QStringLiteral("cat"), QStringLiteral("-")} << document
                                         << QString() << utf8;
    // In a line of text: a document of mostly odd units would not look like text.
    QTest::newRow("cat, a lone surrogate becomes U+FFFD")
        << QStringList{QStringLiteral("cat"), QStringLiteral("-")}
        << unicodeBytes(EncryptText(u"09:00 start a"_s + units({0xD800}) + u"b\n"_s, key)) << QString()
        << QByteArray("09:00 start a\xEF\xBF\xBD" "b\n");
    // --text gives UTF-8 without a mark and keeps the line ends: the first line still ends in CR
    // LF, the second in LF.
    QTest::newRow("decrypt --text, standard output")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("--text"), doc, QStringLiteral("-"), stdinPassword}
        << passwordLine << QString() << utf8;
    QTest::newRow("decrypt --text, a file")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("--text"), doc, QStringLiteral("out.txt"), stdinPassword}
        << passwordLine << QStringLiteral("out.txt") << utf8;
    // Without --text the output is a UNICODE document again, so the expected bytes begin with FF
    // FE.
    QTest::newRow("decrypt, standard output")
        << QStringList{QStringLiteral("decrypt"), doc, QStringLiteral("-"), stdinPassword} << passwordLine << QString()
        << unicodeBytes(plainLog);
    // The password is standard input's first line, the document the rest.
    QTest::newRow("encrypt, standard input to standard output")
        << QStringList{QStringLiteral("encrypt"), QStringLiteral("--unicode"), QStringLiteral("-"), QStringLiteral("-"),
                       stdinPassword}
        << passwordLine + unicodeBytes(plainLog) << QString() << document;
}

void tst_AdminDocuments::pipelines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, outFile);
    QFETCH(QByteArray, expected);

    QCOMPARE(setUp("kq").exitCode, 0);
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("doc.uni")), EncryptText(plainLog, u"kq")).ok());
    // Depending on the row, the input is empty, a document, a password line, or a password line
    // with a document straight after it. In the last case the document has newline bytes of its
    // own, and only the first newline may end the password.
    const Run run = admin(arguments, input);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    if (outFile.isEmpty()) {
        QCOMPARE(run.out, expected);
    } else {
        // With a file as OUT the text must not go to standard output as well.
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readAll(path(outFile)), expected);
    }
}

void tst_AdminDocuments::catRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("cat, a missing document") << QStringList{QStringLiteral("cat"), QStringLiteral("missing.uni")}
                                             << QByteArray("missing.uni: no such file");
    // The device exists and can be written to, so only a check of the file's type can refuse it.
    QTest::newRow("decrypt --text onto a device")
        << QStringList{QStringLiteral("decrypt"), QStringLiteral("--text"), QStringLiteral("doc.uni"),
                       QStringLiteral("/dev/null"), QStringLiteral("--password-stdin")}
        << QByteArray("/dev/null: is not a regular file");
}

void tst_AdminDocuments::catRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);

    QCOMPARE(setUp("kq").exitCode, 0);
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("doc.uni")), EncryptText(plainLog, u"kq")).ok());
    const Run run = admin(arguments, passwordLine);
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(expected), run.err.constData());
    // cat only reads, so the missing document must not appear as an empty file.
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.uni"))));
    struct stat status {};
    // A tool run as root that replaced its output by renaming could put a regular file in place of
    // the device, which would harm the whole system; the device must still be one.
    QVERIFY(::stat("/dev/null", &status) == 0 && S_ISCHR(status.st_mode));
}

void tst_AdminDocuments::catLooksAtTheText_data()
{
    QTest::addColumn<QByteArray>("content"); // of the file given as DOC
    QTest::addColumn<bool>("gzipped"); // content goes through gzip first
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("expected"); // null: refused; empty: as decrypt --text shows it

    const QByteArray document = unicodeBytes(EncryptText(plainLog, u"kq"));
    const QByteArray log = plainLog.toUtf8();
    QTest::newRow("a document") << document << false << false << log;
    QTest::newRow("a document, --force") << document << false << true << log;
    // QByteArray() is null while QByteArray("") is empty but not null, and the test tells its two
    // special cases apart by this. Swapping them would turn a refusal row into a forced one.
    QTest::newRow("a plain log") << log << false << false << QByteArray();
    QTest::newRow("a plain log, --force") << log << false << true << QByteArray("");
    QTest::newRow("a gzip file") << log << true << false << QByteArray();
    QTest::newRow("a gzip file, --force") << log << true << true << QByteArray("");
}

// A file that does not decrypt to text is refused unless --force is given;
// forced, cat shows what decrypt --text makes of it.
void tst_AdminDocuments::catLooksAtTheText()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, gzipped);
    QFETCH(bool, force);
    QFETCH(QByteArray, expected);

    QCOMPARE(setUp("kq").exitCode, 0);
    if (gzipped) {
        // With -n gzip stores no name or time, so the same log gives the same bytes on each run;
        // with -c the result comes back on standard output.
        const Run gzip = run(u"gzip"_s, {u"-9"_s, u"-n"_s, u"-c"_s}, content);
        QCOMPARE(gzip.exitCode, 0);
        content = gzip.out;
    }
    write(u"in"_s, content);
    const Run cat = admin(QStringList{u"cat"_s, u"in"_s} + (force ? QStringList{u"--force"_s} : QStringList{}));
    if (expected.isNull()) {
        QCOMPARE(cat.exitCode, 1);
        // The decision must be made before any output: a pipeline mustn't receive the start of
        // something that is then refused.
        QVERIFY(cat.out.isEmpty());
        QVERIFY2(cat.err.contains("in does not look like text: was it encrypted with another key?"), cat.err.constData());
        return;
    }
    QVERIFY2(cat.exitCode == 0, cat.err.constData());
    QVERIFY2(cat.err.isEmpty(), cat.err.constData());
    // Without this check, the comparison below would also pass if cat and decrypt both printed
    // nothing.
    QVERIFY(!cat.out.isEmpty());
    const Run decrypt = admin({u"decrypt"_s, u"--text"_s, u"in"_s, u"-"_s, u"--password-stdin"_s}, passwordLine);
    QCOMPARE(decrypt.exitCode, 0);
    // The forced rows on files that aren't documents have no fixed text to expect, so decrypt
    // --text, which needs no --force, supplies it.
    QCOMPARE(cat.out, expected.isEmpty() ? decrypt.out : expected);
}

// A UNICODE document on a terminal would be binary noise; text goes there fine.
void tst_AdminDocuments::noDocumentToATerminal()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    QVERIFY(WriteUnicodeFile(path(QStringLiteral("doc.uni")), EncryptText(plainLog, u"kq")).ok());
    for (const bool asText : {false, true}) {
        int controller = -1;
        int terminal = -1;
        // The child writes to the terminal side. Nobody reads the other side while it runs, which
        // works because the text is only 35 bytes and the terminal's buffer holds it.
        QCOMPARE(::openpty(&controller, &terminal, nullptr, nullptr, nullptr), 0);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The child gets the configuration folders of the test, so it reads what setUp wrote and
        // not the settings of the user who runs the tests.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("sys")));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_dir->path());
        // This runs in the child after QProcess has set up its pipes and before the program
        // starts, so the terminal replaces the output pipe. Standard error stays a pipe and can be
        // read below.
        process.setChildProcessModifier([terminal] { ::dup2(terminal, STDOUT_FILENO); });
        QStringList arguments{QStringLiteral("decrypt"), QStringLiteral("doc.uni"), QStringLiteral("-"),
                              QStringLiteral("--password-stdin")};
        if (asText)
            arguments << QStringLiteral("--text");
        process.start(QStringLiteral(QUORVALE_ADMIN_PATH), arguments);
        QVERIFY(process.waitForStarted());
        process.write(passwordLine);
        // Closing the channel sends the password on its way and gives the child an end of input,
        // so a read for more can't wait for ever.
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(60000));
        ::close(terminal);
        ::close(controller);
        const QByteArray err = process.readAllStandardError();
        // Only the form of the output differs between the two passes: the document is refused with
        // 1, the text goes through with 0.
        QCOMPARE(process.exitCode(), asText ? 0 : 1);
        if (!asText)
            QVERIFY2(err.contains("standard output: is a terminal"), err.constData());
    }
}

QTEST_GUILESS_MAIN(tst_AdminDocuments)
#include "tst_admindocuments.moc"
