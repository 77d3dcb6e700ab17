// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminharness.h"
#include "cipher.h"
#include "testhelpers.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using testhelpers::readAll;
using testhelpers::unicodeBytes;
using namespace Qt::StringLiterals;

// encrypt --append: text added to a document at the positions it lands on, from
// a file or from standard input as it comes, and what it refuses or puts back.
class tst_AdminAppend : public QObject, protected AdminHarness {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void knownVector();
    void matchesWholeEncrypt_data();
    void matchesWholeEncrypt();
    void everyPhaseOfALongKey();
    void liveStandardInput_data();
    void liveStandardInput();
    void appendWaitsForAnotherAppend();
    void followsTheName_data();
    void followsTheName();
    void refusedTargets_data();
    void refusedTargets();
    void wrongPasswordWritesNothing();
    void fullDisk_data();
    void fullDisk();
    void signsTheWholeDocument();
    void signsAsItGrows_data();
    void signsAsItGrows();
    void growingVerdicts_data();
    void growingVerdicts();

private:
    // keygen sign.key and sign.pub with keyPassword, fast.
    void makeSigningKey() const;
    static inline const QByteArray keyPassword = "k3y pass";
    // encrypt --password-stdin with arguments; input follows the password line.
    Run encrypt(const QStringList &arguments, const QByteArray &input = QByteArray()) const
    {
        return admin(QStringList{u"encrypt"_s, u"--password-stdin"_s} + arguments, passwordLine + input);
    }
    // What a whole-file encrypt of text writes.
    QByteArray wholeDocument(const QByteArray &text, const QStringList &options = {}) const;
    // Starts quorvale-admin in the test's folders and writes the password line.
    void startAdmin(QProcess &process, const QStringList &arguments) const;
    // Starts encrypt --append - document so.
    void startFollowing(QProcess &process, const QStringList &options, const QString &document) const;
};

namespace {

// A key of length units: digits and letters with a few units above 0xFF, no two
// neighbours alike, so that a unit paired with the wrong key unit shows.
QByteArray keyOf(qsizetype length)
{
    static const QString alphabet = u"0123456789abcdefghijklmnopqrstuvwxyz\u00E9\u20AC"_s;
    QString key;
    quint32 state = 4711;
    for (qsizetype at = 0; at < length; ++at) {
        state = state * 1103515245u + 12345u;
        key += alphabet.at(qsizetype((state >> 16) % quint32(alphabet.size())));
        if (at > 0 && key.at(at) == key.at(at - 1))
            key[at] = key.at(at) == u'0' ? u'1' : u'0';
    }
    return key.toUtf8();
}

// A windows-1252 log of length bytes: CR LF and LF line ends, bytes above 0x7F.
QByteArray logOf(qsizetype length)
{
    QByteArray log;
    for (int line = 0; log.size() < length; ++line)
        log += "09:" + QByteArray::number(line % 60) + " caf\xE9 \x80" + QByteArray::number(line)
               + (line % 3 == 0 ? " ERROR\r\n" : " ok\n");
    log.truncate(length);
    return log;
}

// Runs the event loop until done() holds, woken by every change to the watched
// files and folder (a file that appears at a watched name is watched too).
bool waitUntil(QFileSystemWatcher &watcher, const QString &file, const std::function<bool()> &done)
{
    QEventLoop loop;
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, &QEventLoop::quit);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, &QEventLoop::quit);
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(20000);
    const QDeadlineTimer deadline(20000);
    for (;;) {
        if (!watcher.files().contains(file) && QFileInfo::exists(file))
            watcher.addPath(file);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        loop.exec();
    }
}

bool holds(const QString &file, const QByteArray &bytes)
{
    return QFileInfo(file).size() >= bytes.size() && readAll(file) == bytes;
}

} // namespace

void tst_AdminAppend::init()
{
    QVERIFY(prepare());
}

QByteArray tst_AdminAppend::wholeDocument(const QByteArray &text, const QStringList &options) const
{
    write(u"whole.txt"_s, text);
    const Run run = encrypt(options + QStringList{u"whole.txt"_s, u"whole.uni"_s});
    if (run.exitCode != 0)
        qFatal("encrypt failed: %s", run.err.constData());
    return readAll(path(u"whole.uni"_s));
}

void tst_AdminAppend::startAdmin(QProcess &process, const QStringList &arguments) const
{
    placeInFolders(process);
    process.start(QStringLiteral(QUORVALE_ADMIN_PATH), arguments);
    QVERIFY(process.waitForStarted());
    process.write(passwordLine);
}

void tst_AdminAppend::startFollowing(QProcess &process, const QStringList &options, const QString &document) const
{
    startAdmin(process, QStringList{u"encrypt"_s, u"--append"_s, u"--password-stdin"_s} + options
                            + QStringList{u"-"_s, document});
}

// Worked by hand with key "kq": "A" is unit 1 and meets 'q' (0x71), the "B"
// appended is unit 2 and meets 'k' (0x6B); the mark FF FE is no unit.
// 'A' 0x0041 -> 0x4100 ^ 0x71 = 0x4171; 'B' 0x0042 -> 0x4200 ^ 0x6B = 0x426B.
void tst_AdminAppend::knownVector()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"a.txt"_s, "A");
    write(u"b.txt"_s, "B");
    for (const QString &in : {u"a.txt"_s, u"b.txt"_s}) {
        const Run run = encrypt({u"--append"_s, in, u"doc.uni"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.err.isEmpty(), run.err.constData());
    }
    QCOMPARE(readAll(path(u"doc.uni"_s)), QByteArray("\xFF\xFE\x71\x41\x6B\x42", 6));
}

void tst_AdminAppend::matchesWholeEncrypt_data()
{
    QTest::addColumn<int>("keyLength");
    QTest::addColumn<int>("first"); // the length of the first part
    QTest::addColumn<int>("length"); // of the whole text

    // Every split up to one past the key (the first 41 of the long key, whose
    // every phase everyPhaseOfALongKey covers); then the ends of the cipher's
    // key stream (4096 units, or the key's multiple above it) and a second part
    // longer than the 64 Ki units the tool encrypts and writes at a time.
    for (const int key : {1, 2, 31, 4099}) {
        QList<int> firsts;
        for (int first = 0; first <= key + 1 && first <= 40; ++first)
            firsts << first;
        const int period = key >= 4096 ? key : (4096 + key - 1) / key * key;
        firsts << key - 1 << key << key + 1 << period - 1 << period << period + 1 << 2 * period + 1;
        std::sort(firsts.begin(), firsts.end());
        firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
        for (const int first : firsts) {
            if (first >= 0)
                QTest::addRow("key %d, first part %d", key, first) << key << first << first + 700;
        }
        QTest::addRow("key %d, second part over 64 Ki units", key) << key << key + 3 << key + 3 + 70000;
    }
}

void tst_AdminAppend::matchesWholeEncrypt()
{
    QFETCH(int, keyLength);
    QFETCH(int, first);
    QFETCH(int, length);

    QCOMPARE(setUp(keyOf(keyLength)).exitCode, 0);
    const QByteArray text = logOf(length);
    write(u"first.txt"_s, text.first(first));
    write(u"second.txt"_s, text.sliced(first));
    for (const QString &in : {u"first.txt"_s, u"second.txt"_s}) {
        const Run run = encrypt({u"--append"_s, in, u"doc.uni"_s});
        QVERIFY2(run.exitCode == 0, run.err.constData());
    }
    const QByteArray whole = wholeDocument(text);
    QCOMPARE(whole.size(), 2 + 2 * length);
    QVERIFY(readAll(path(u"doc.uni"_s)) == whole);
}

// Lines of one unit from standard input, each appended before the next is
// written: appends start at every position modulo a key of 4099 units.
void tst_AdminAppend::everyPhaseOfALongKey()
{
    constexpr int keyLength = 4099;
    QCOMPARE(setUp(keyOf(keyLength)).exitCode, 0);
    const QString document = path(u"doc.uni"_s);
    write(u"doc.uni"_s, "\xFF\xFE");
    QFileSystemWatcher watcher({document});
    QProcess process;
    startFollowing(process, {}, document);
    for (int line = 1; line <= keyLength + 1; ++line) {
        process.write("\n");
        QVERIFY2(waitUntil(watcher, document, [&] { return QFileInfo(document).size() >= 2 + 2 * line; }),
                 qPrintable(u"line %1 was not appended: %2"_s.arg(line).arg(QString::fromUtf8(process.readAllStandardError()))));
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QVERIFY(readAll(document) == wholeDocument(QByteArray(keyLength + 1, '\n')));
}

void tst_AdminAppend::liveStandardInput_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QList<QByteArray>>("writes"); // to standard input, in this order
    QTest::addColumn<QStringList>("shown");        // the text the document holds after each write

    QTest::newRow("windows-1252 lines")
        << QStringList() << QList<QByteArray>{"09:00 start\n", "09:01 caf\xE9\r\n09:02 half", " a line\n"}
        << QStringList{u"09:00 start\n"_s, u"09:00 start\n09:01 café\r\n"_s,
                       u"09:00 start\n09:01 café\r\n09:02 half a line\n"_s};
    QTest::newRow("UTF-8 cut inside a character")
        << QStringList{u"--code-page"_s, u"UTF-8"_s} << QList<QByteArray>{"caf\xC3\xA9\n", "\xE2\x82", "\xAC 5\n"}
        << QStringList{u"café\n"_s, u"café\n"_s, u"café\n€ 5\n"_s};
    QTest::newRow("UTF-16 cut inside a unit")
        << QStringList{u"--unicode"_s} << QList<QByteArray>{QByteArray("\xFF\xFEo\0k\0\n\0e", 9), QByteArray("\0\n\0", 3)}
        << QStringList{u"ok\n"_s, u"ok\ne\n"_s};
}

// Lines appear in the document as they are written, whole lines only; the
// document at the end, a last line without its end included, is what
// encrypting all the input at once gives.
void tst_AdminAppend::liveStandardInput()
{
    QFETCH(QStringList, options);
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QStringList, shown);

    const QString key = u"0123456789abcdefghijklmnopqrstu"_s;
    QCOMPARE(setUp(key.toLatin1()).exitCode, 0);
    const QString document = path(u"live.uni"_s);
    QFileSystemWatcher watcher({m_dir->path()});
    QProcess process;
    startFollowing(process, options, document);
    QByteArray all;
    for (qsizetype at = 0; at < writes.size(); ++at) {
        process.write(writes.at(at));
        all += writes.at(at);
        const QByteArray expected = unicodeBytes(EncryptText(shown.at(at), key));
        QVERIFY2(waitUntil(watcher, document, [&] { return holds(document, expected); }),
                 qPrintable(u"after write %1: %2 bytes"_s.arg(at).arg(QFileInfo(document).size())));
    }
    all += "no line end";
    process.write("no line end");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QVERIFY(readAll(document) == wholeDocument(all, options));
}

namespace {

// Whether /proc/locks shows a process waiting for a flock on the file.
bool flockAwaited(const QString &file)
{
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return false;
    const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino)) + ' ';
    for (const QByteArray &line : readAll(u"/proc/locks"_s).split('\n')) {
        if (line.contains("-> FLOCK") && line.contains(inode))
            return true;
    }
    return false;
}

} // namespace

// An append waits while another holds the document, then writes after what
// that one wrote, at the position that gives it.
void tst_AdminAppend::appendWaitsForAnotherAppend()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    const QString document = path(u"doc.uni"_s);
    const QByteArray two = unicodeBytes(EncryptText(u"one\ntwo\n", u"kq"));
    write(u"doc.uni"_s, two.first(2 + 2 * 4));
    write(u"in.txt"_s, "three\n");
    QFile other(document);
    QVERIFY(other.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(other.handle(), LOCK_EX), 0);

    QProcess process;
    startAdmin(process, {u"encrypt"_s, u"--append"_s, u"--password-stdin"_s, u"in.txt"_s, document});
    QTRY_VERIFY_WITH_TIMEOUT(flockAwaited(document), 20000);
    QVERIFY(other.seek(other.size()));
    QCOMPARE(other.write(two.sliced(other.size())), two.size() - other.size());
    QVERIFY(other.flush());
    QCOMPARE(::flock(other.handle(), LOCK_UN), 0);

    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QVERIFY(readAll(document) == wholeDocument("one\ntwo\nthree\n"));
}

void tst_AdminAppend::followsTheName_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("renamed away") << u"rename"_s;
    QTest::newRow("removed") << u"remove"_s;
    QTest::newRow("cut to nothing") << u"truncate"_s;
}

// A log rotated under a running append: the next lines start a new document
// at the name, from its first unit, and the old file keeps what it held.
void tst_AdminAppend::followsTheName()
{
    QFETCH(QString, change);
    QCOMPARE(setUp("kq").exitCode, 0);
    const QString document = path(u"doc.uni"_s);
    QFileSystemWatcher watcher({m_dir->path()});
    QProcess process;
    startFollowing(process, {}, document);
    process.write("one\n");
    const QByteArray one = unicodeBytes(EncryptText(u"one\n", u"kq"));
    QVERIFY(waitUntil(watcher, document, [&] { return holds(document, one); }));

    if (change == u"rename"_s)
        QVERIFY(QFile::rename(document, path(u"doc.uni.1"_s)));
    else if (change == u"remove"_s)
        QVERIFY(QFile::remove(document));
    else
        QVERIFY(QFile::resize(document, 0));
    process.write("two\n");
    const QByteArray two = unicodeBytes(EncryptText(u"two\n", u"kq"));
    QVERIFY(waitUntil(watcher, document, [&] { return holds(document, two); }));
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(readAll(document), two);
    if (change == u"rename"_s)
        QCOMPARE(readAll(path(u"doc.uni.1"_s)), one);
}

void tst_AdminAppend::refusedTargets_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("a FIFO") << u"in.txt"_s << u"fifo"_s << 1 << QByteArray("fifo: is not a regular file");
    QTest::newRow("a FIFO, standard input as IN") << u"-"_s << u"fifo"_s << 1
                                                  << QByteArray("fifo: is not a regular file");
    QTest::newRow("a folder") << u"in.txt"_s << u"folder"_s << 1 << QByteArray("folder: is a folder, not a file");
    QTest::newRow("a device") << u"in.txt"_s << u"/dev/null"_s << 1
                              << QByteArray("/dev/null: is not a regular file");
    QTest::newRow("below a regular file") << u"in.txt"_s << u"plain.txt/doc.uni"_s << 1
                                          << QByteArray("plain.txt/doc.uni: Not a directory");
    QTest::newRow("in a missing folder") << u"in.txt"_s << u"missing/doc.uni"_s << 1
                                         << QByteArray("missing/doc.uni: No such file or directory");
    QTest::newRow("plain text") << u"in.txt"_s << u"plain.txt"_s << 1
                                << QByteArray("plain.txt: is not a UNICODE document: it does not begin with the "
                                              "byte-order mark FF FE");
    QTest::newRow("an odd length") << u"in.txt"_s << u"odd.uni"_s << 1
                                   << QByteArray("odd.uni: is not a UNICODE document: its length (5 bytes) is odd");
    QTest::newRow("standard output") << u"in.txt"_s << u"-"_s << 2
                                     << QByteArray("--append adds to a document file: OUT must be a file, not -");
}

// Refused at once, with the reason, and nothing changed: no FIFO or device is
// waited on or written to, standard input is not read.
void tst_AdminAppend::refusedTargets()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);

    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"in.txt"_s, "text\n");
    write(u"plain.txt"_s, "plain text!\n");
    write(u"odd.uni"_s, QByteArray("\xFF\xFE" "a\0b", 5));
    QVERIFY(QDir(m_dir->path()).mkdir(u"folder"_s));
    QCOMPARE(::mkfifo(QFile::encodeName(path(u"fifo"_s)).constData(), 0644), 0);

    const Run run = encrypt({u"--append"_s, in, out}, "more text\n");
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    QCOMPARE(readAll(path(u"plain.txt"_s)), QByteArray("plain text!\n"));
    QCOMPARE(readAll(path(u"odd.uni"_s)), QByteArray("\xFF\xFE" "a\0b", 5));
    QVERIFY(QDir(path(u"folder"_s)).isEmpty());
    QVERIFY(!QFileInfo::exists(path(u"missing"_s)));
    struct stat fifo {};
    QVERIFY(::stat(QFile::encodeName(path(u"fifo"_s)).constData(), &fifo) == 0 && S_ISFIFO(fifo.st_mode));
}

void tst_AdminAppend::wrongPasswordWritesNothing()
{
    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"in.txt"_s, "text\n");
    const QByteArray old = unicodeBytes(EncryptText(u"old\n", u"kq"));
    write(u"doc.uni"_s, old);
    for (const QString &out : {u"doc.uni"_s, u"new.uni"_s}) {
        const Run run = admin({u"encrypt"_s, u"--append"_s, u"--password-stdin"_s, u"in.txt"_s, out}, "wrong\n");
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("wrong administrator password"), run.err.constData());
    }
    QCOMPARE(readAll(path(u"doc.uni"_s)), old);
    QVERIFY(!QFileInfo::exists(path(u"new.uni"_s)));
}

void tst_AdminAppend::fullDisk_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QByteArray>("old"); // the document before; empty: none
    const QByteArray document = unicodeBytes(EncryptText(u"old\n", u"kq"));
    QTest::newRow("a file onto a document") << u"big.txt"_s << document;
    QTest::newRow("standard input onto a document") << u"-"_s << document;
    QTest::newRow("a file onto an empty file") << u"big.txt"_s << QByteArray("");
    QTest::newRow("a file, no document yet") << u"big.txt"_s << QByteArray();
}

// An append that does not fit: exit 1 with the system's reason, and the
// document as it was (a document the append would have made is not there).
void tst_AdminAppend::fullDisk()
{
    QFETCH(QString, in);
    QFETCH(QByteArray, old);
    QCOMPARE(setUp("kq").exitCode, 0);
    const QString small = path(u"small"_s);
    QVERIFY(QDir().mkpath(small));
    // A filesystem of 64 KiB, mounted over a folder of the test's.
    if (::geteuid() != 0
        || QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=64k"_s, u"tmpfs"_s, small}) != 0)
        QSKIP("a small filesystem can be mounted only by root, where mounting is allowed");
    const auto unmount = qScopeGuard([small] { QProcess::execute(u"umount"_s, {small}); });
    const QString document = path(u"small/doc.uni"_s);
    if (!old.isNull())
        write(u"small/doc.uni"_s, old);
    // One line: standard input has it appended at its end, in one go.
    const QByteArray big = QByteArray(100 * 1024, 'x') + '\n';
    write(u"big.txt"_s, big);

    const Run run = encrypt({u"--append"_s, in, document}, in == u"-"_s ? big : QByteArray());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("doc.uni: No space left on device"), run.err.constData());
    QCOMPARE(QFileInfo::exists(document), !old.isNull());
    QCOMPARE(readAll(document), old);
}

void tst_AdminAppend::makeSigningKey() const
{
    const Run made = admin({u"keygen"_s, u"--secret-key"_s, path(u"sign.key"_s), u"--password-stdin"_s,
                            u"--kdf-strength"_s, u"minimum"_s},
                           keyPassword + '\n');
    QVERIFY2(made.exitCode == 0, made.err.constData());
}

void tst_AdminAppend::signsTheWholeDocument()
{
    makeSigningKey();
    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"in.txt"_s, "line\n");
    for (int round = 0; round < 2; ++round) {
        const Run run = encrypt({u"--append"_s, u"--sign"_s, u"--secret-key"_s, path(u"sign.key"_s), u"in.txt"_s,
                                 u"doc.uni"_s},
                                keyPassword + '\n');
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.contains("doc.uni.minisig: signature written"), run.out.constData());
        const Run checked = admin({u"verify"_s, u"doc.uni"_s, u"--public-key"_s, path(u"sign.pub"_s)});
        QVERIFY2(checked.exitCode == 0, checked.err.constData());
    }
    QCOMPARE(readAll(path(u"doc.uni"_s)), wholeDocument("line\nline\n"));

    // Appended again without --sign: the old signature is stale, and said so.
    const Run unsignedAgain = encrypt({u"--append"_s, u"in.txt"_s, u"doc.uni"_s});
    QVERIFY2(unsignedAgain.exitCode == 0, unsignedAgain.err.constData());
    QVERIFY2(unsignedAgain.out.contains("doc.uni.minisig no longer matches"), unsignedAgain.out.constData());
}

namespace {

// The length the signature file's trusted comment says it covers; -1 without one.
qint64 signedSize(const QString &signature)
{
    const QByteArrayList lines = readAll(signature).split('\n');
    const qsizetype at = lines.size() > 2 ? lines.at(2).lastIndexOf("\tsize:") : -1;
    return at < 0 ? -1 : lines.at(2).mid(at + 6).toLongLong();
}

} // namespace

void tst_AdminAppend::signsAsItGrows_data()
{
    QTest::addColumn<QByteArray>("before"); // the document's text before the live append; null: none
    QTest::newRow("a new document") << QByteArray();
    QTest::newRow("appended to an existing document") << QByteArray("09:00 start\r\n");
}

// With - as IN and --sign-interval 0 every batch is signed as soon as it is on
// disk, each signature covering the whole file then; the last one covers all
// of it, and minisign -V takes it.
void tst_AdminAppend::signsAsItGrows()
{
    QFETCH(QByteArray, before);
    makeSigningKey();
    QCOMPARE(setUp("kq").exitCode, 0);
    const QString document = path(u"live.uni"_s);
    const QString signature = document + u".minisig"_s;
    if (!before.isNull()) {
        write(u"before.txt"_s, before);
        QCOMPARE(encrypt({u"--append"_s, u"before.txt"_s, document}).exitCode, 0);
    }
    QFileSystemWatcher watcher({m_dir->path()});
    QProcess process;
    startFollowing(process, {u"--sign"_s, u"--secret-key"_s, path(u"sign.key"_s), u"--sign-interval"_s, u"0"_s},
                   document);
    process.write(keyPassword + '\n');
    QByteArray all = before;
    for (const QByteArray &batch : {QByteArray("09:01 one\n"), QByteArray("09:02 two\r\n09:03 three\n")}) {
        process.write(batch);
        all += batch;
        const qint64 expected = wholeDocument(all).size();
        QVERIFY2(waitUntil(watcher, signature, [&] { return signedSize(signature) == expected; }),
                 qPrintable(u"%1 signed, %2 expected"_s.arg(signedSize(signature)).arg(expected)));
        const Run checked = admin({u"verify"_s, document, u"--public-key"_s, path(u"sign.pub"_s)});
        QVERIFY2(checked.exitCode == 0, checked.err.constData());
    }
    process.write("09:04 last");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(readAll(document), wholeDocument(all + "09:04 last"));
    QCOMPARE(signedSize(signature), QFileInfo(document).size());

    const QString minisign = QStandardPaths::findExecutable(u"minisign"_s);
    if (minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/test installs it)");
    const Run checkedThere = run(minisign, {u"-V"_s, u"-p"_s, path(u"sign.pub"_s), u"-m"_s, document});
    QVERIFY2(checkedThere.exitCode == 0, checkedThere.err.constData());
    QVERIFY2(checkedThere.out.contains("\tsize:" + QByteArray::number(QFileInfo(document).size())),
             checkedThere.out.constData());
}

void tst_AdminAppend::growingVerdicts_data()
{
    QTest::addColumn<QByteArray>("change"); // what is done to the signed document
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("begins");
    QTest::addColumn<QByteArray>("ends");

    QTest::newRow("fully signed") << QByteArray() << 0 << QByteArray("doc.uni: Signed on ")
                                  << QByteArray(" as doc.uni\n");
    QTest::newRow("grew after signing") << QByteArray("grow") << 4
                                        << QByteArray("doc.uni: Signed up to line 2 — Signed on ")
                                        << QByteArray(" as doc.uni; 2 lines added since are not signed yet\n");
    QTest::newRow("altered inside the signed part") << QByteArray("alter") << 1
                                                    << QByteArray("quorvale-admin: doc.uni: the document was altered")
                                                    << QByteArray("\n");
    QTest::newRow("shorter than signed") << QByteArray("cut") << 1
                                         << QByteArray("quorvale-admin: doc.uni: the document was altered")
                                         << QByteArray("\n");
}

// A signature of the first bytes, and what verify says once the document grew,
// changed inside them or lost some of them. The window says the same.
void tst_AdminAppend::growingVerdicts()
{
    QFETCH(QByteArray, change);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, begins);
    QFETCH(QByteArray, ends);
    makeSigningKey();
    QCOMPARE(setUp("kq").exitCode, 0);
    write(u"in.txt"_s, "one\r\ntwo\n"); // 2 + 9 * 2 = 20 bytes
    QCOMPARE(encrypt({u"--append"_s, u"--sign"_s, u"--secret-key"_s, path(u"sign.key"_s), u"in.txt"_s, u"doc.uni"_s},
                     keyPassword + '\n')
                 .exitCode,
             0);
    const QString document = path(u"doc.uni"_s);
    write(u"more.txt"_s, "three\nfour");
    if (change == "grow")
        QCOMPARE(encrypt({u"--append"_s, u"more.txt"_s, u"doc.uni"_s}).exitCode, 0);
    QByteArray bytes = readAll(document);
    if (change == "alter")
        bytes[4] = char(bytes[4] ^ 1);
    if (change == "cut")
        bytes.chop(2);
    if (change != "grow")
        write(u"doc.uni"_s, bytes);

    const Run checked = admin({u"verify"_s, u"doc.uni"_s, u"--public-key"_s, path(u"sign.pub"_s)});
    QCOMPARE(checked.exitCode, exitCode);
    const QByteArray shown = exitCode == 1 ? checked.err : checked.out;
    QVERIFY2(shown.startsWith(begins) && shown.endsWith(ends), shown.constData());
}

QTEST_GUILESS_MAIN(tst_AdminAppend)
#include "tst_adminappend.moc"
