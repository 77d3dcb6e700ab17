// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "docfile.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// What reads and saves refuse, and how a save keeps what it replaces: special
// files, names that are not UTF-8, hard links, owners, read-only folders, a
// write that fails half-way.
class tst_DocFileSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readRefusesSpecialFiles_data();
    void readRefusesSpecialFiles();
    void readRefusesFileLargerThanMemory();
    void writeRefusesSpecialFiles_data();
    void writeRefusesSpecialFiles();
    void nameNotUtf8_data();
    void nameNotUtf8();
    void saveKeepsWhatItReplaces_data();
    void saveKeepsWhatItReplaces();
    void saveInReadOnlyFolder();
    void failedSaveGivesReasonAndKeepsOldFile_data();
    void failedSaveGivesReasonAndKeepsOldFile();
    void fullDisk_data();
    void fullDisk();

private:
    // Paths come in two forms: path() gives the QString that Qt and the tested functions take,
    // native() the encoded bytes that the POSIX calls take.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QByteArray native(const QString &name) const { return QFile::encodeName(path(name)); }
    // Tests take this list before and after a save and compare the two, so a temporary file left
    // behind or a name lost shows up.
    QStringList entries() const;
    void writeBytes(const QString &name, const QByteArray &bytes) const;
    QByteArray readBytes(const QString &name) const;
    // Makes the special file kind at name; false (with a skip) where it cannot.
    bool makeSpecial(const QString &kind, const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Set by makeSpecial() for the "link to an open file" kind, closed by cleanup(). -1 means none
    // is open, which writeRefusesSpecialFiles() also reads as "there is no redirected file to
    // check".
    int m_openFile = -1;
};

namespace {

// The length is passed because the text holds zero bytes: without it the array would end at the
// first one, after 3 bytes. Here it is 2 bytes of byte order mark and 3 units of 2 bytes, 8 in
// all.
const QByteArray oldDocument("\xFF\xFE" "o\0l\0d\0", 8);
const QString newText = u"new text"_s;
// What a save of newText must leave on disk: 2 + 8 * 2 = 18 bytes. Change the two together.
const QByteArray newDocument("\xFF\xFE" "n\0e\0w\0 \0t\0e\0x\0t\0", 18);

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

void tst_DocFileSafety::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after each data row, also after a failed or skipped one, so it has to undo whatever state a
// test stopped in.
void tst_DocFileSafety::cleanup()
{
    if (m_openFile >= 0)
        ::close(m_openFile);
    m_openFile = -1;
    // The order matters: a folder still marked immutable refuses the change of permissions, and
    // without write permission its files could not be removed with it. The exit code is ignored,
    // since only saveInReadOnlyFolder() sets the flag and elsewhere there is nothing to undo.
    QProcess::execute(u"chattr"_s, {u"-i"_s, m_dir->path()});
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

QStringList tst_DocFileSafety::entries() const
{
    return testhelpers::rawEntries(m_dir->path());
}

// A failed check in here records the failure but returns only from this helper; the calling test
// goes on.
void tst_DocFileSafety::writeBytes(const QString &name, const QByteArray &bytes) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// QVERIFY cannot be used in a function that returns a value, so a file that does not open gives a
// marker text, which differs from both documents and fails the caller's comparison.
QByteArray tst_DocFileSafety::readBytes(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool tst_DocFileSafety::makeSpecial(const QString &kind, const QString &name)
{
    if (kind == "FIFO"_L1)
        return ::mkfifo(native(name).constData(), 0644) == 0;
    if (kind == "character device"_L1) {
        // The same device as /dev/null, made here so a fault cannot harm the real one.
        if (!isRoot())
            return false;
        return ::mknod(native(name).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    }
    // A symbolic link to the real device, so these kinds also cover a special file reached through
    // a link. Only the read tests use them.
    if (kind == "/dev/zero"_L1 || kind == "/dev/urandom"_L1)
        return QFile::link(kind, path(name));
    if (kind == "link to an open file"_L1) {
        // What /dev/stdout is when the output goes to a file.
        writeBytes(u"redirected"_s, oldDocument);
        // Opened without O_TRUNC, so the old document stays in the file and can be compared later.
        // The descriptor must stay open as long as the link is used, because its /proc/self/fd
        // entry goes away when it is closed.
        m_openFile = ::open(native(u"redirected"_s).constData(), O_WRONLY);
        return m_openFile >= 0 && QFile::link(u"/proc/self/fd/%1"_s.arg(m_openFile), path(name));
    }
    // A kind not handled above counts as one that cannot be made, so its row is skipped, not
    // failed.
    return false;
}

void tst_DocFileSafety::readRefusesSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Encoding>("encoding");
    for (const char *kind : {"FIFO", "/dev/zero", "/dev/urandom", "character device"}) {
        QTest::addRow("%s, ASCII", kind) << QString::fromLatin1(kind) << Encoding::Ascii;
        QTest::addRow("%s, UNICODE", kind) << QString::fromLatin1(kind) << Encoding::Unicode;
    }
}

void tst_DocFileSafety::readRefusesSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(Encoding, encoding);
    if (!makeSpecial(kind, u"special"_s))
        QSKIP("this special file cannot be made here (a character device needs root)");

    // Neither blocks (a FIFO without a writer) nor grows without end.
    const Result<QString> read = ReadTextFile(path(u"special"_s), encoding);
    QVERIFY(!read.ok());
    // The error names the path the caller gave, not the device a link leads to.
    QCOMPARE(read.error().path, path(u"special"_s));
    QCOMPARE(read.error().reason, u"is not a regular file"_s);
}

void tst_DocFileSafety::readRefusesFileLargerThanMemory()
{
    struct sysinfo system {};
    QCOMPARE(::sysinfo(&system), 0);
    // sysinfo counts in units of mem_unit bytes, hence the product. With 8 GiB of memory and 2 GiB
    // of swap this is 10 GiB, and the file below gets 20 GiB and 4 bytes.
    const qint64 memory = qint64((system.totalram + system.totalswap) * system.mem_unit);
    // A sparse file twice the memory: a document of its size cannot be held.
    QFile file(path(u"huge.uni"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Growing a file by resize() writes no data, so the size costs hardly any disk space; a
    // filesystem with a lower limit on file size refuses it.
    if (!file.resize(2 * memory + 4))
        QSKIP("the filesystem refuses so large a sparse file");
    file.close();

    for (const Encoding encoding : {Encoding::Unicode, Encoding::Ascii}) {
        const Result<QString> read = ReadTextFile(file.fileName(), encoding);
        QVERIFY(!read.ok());
        QVERIFY2(read.error().reason.startsWith(u"is too large to open"_s), qPrintable(read.error().reason));
    }
}

void tst_DocFileSafety::writeRefusesSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << u"FIFO"_s << u"is not a regular file"_s;
    QTest::newRow("character device") << u"character device"_s << u"is not a regular file"_s;
    QTest::newRow("link to an open file, as /dev/stdout") << u"link to an open file"_s << u"/dev/stdout"_s;
    // The reason column is a part the message must contain, not the whole message.
    QTest::newRow("/dev/fd/N of an open file") << u"/dev/fd"_s << u"/dev/stdout"_s;
}

void tst_DocFileSafety::writeRefusesSpecialFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // This row needs the same open descriptor as the row before it, but saves to /dev/fd/N
    // directly instead of through the link named out.
    const bool viaFd = kind == "/dev/fd"_L1;
    if (!makeSpecial(viaFd ? u"link to an open file"_s : kind, u"out"_s))
        QSKIP("this special file cannot be made here (a character device needs root)");
    const QString out = viaFd ? u"/dev/fd/%1"_s.arg(m_openFile) : path(u"out"_s);
    struct stat before {};
    // stat() follows links, so for the descriptor rows this describes the redirected file itself.
    // On a FIFO it does not block, as an open could.
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &before), 0);
    const QStringList names = entries();

    const Result<void> written = WriteUnicodeFile(out, newText);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().path, out);
    QVERIFY2(written.error().reason.contains(reason), qPrintable(written.error().reason));
    // The same file, of the same kind, under every name.
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(out).constData(), &after), 0);
    // A save that put a new file in place by renaming would show here as another inode, and a
    // device or FIFO turned into a regular file as another mode.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(entries(), names);
    if (m_openFile >= 0)
        QCOMPARE(readBytes(u"redirected"_s), oldDocument);
}

void tst_DocFileSafety::nameNotUtf8_data()
{
    QTest::addColumn<QByteArray>("rawName");  // created with these bytes
    QTest::addColumn<QString>("operation");
    for (const char *operation : {"read ASCII", "read UNICODE", "write"}) {
        QTest::addRow("file, %s", operation) << QByteArray("bad\xFFname.txt") << QString::fromLatin1(operation);
        QTest::addRow("folder, %s", operation) << QByteArray("dir\xFE") << QString::fromLatin1(operation);
    }
}

void tst_DocFileSafety::nameNotUtf8()
{
    QFETCH(QByteArray, rawName);
    QFETCH(QString, operation);
    // Joined as bytes, since a trip through QString would replace the very byte under test.
    const QByteArray rawPath = QFile::encodeName(m_dir->path()) + '/' + rawName;
    // The suffix alone tells the two kinds of row apart: a new file row has to end in .txt, and a
    // folder row must not.
    const bool folder = !rawName.endsWith(".txt");
    // In the file branch one comparison covers both calls: a failed open() gives -1, and close(-1)
    // fails as well.
    if (folder)
        QCOMPARE(::mkdir(rawPath.constData(), 0755), 0);
    else
        QCOMPARE(::close(::open(rawPath.constData(), O_WRONLY | O_CREAT, 0644)), 0);
    // The name as the program receives it: U+FFFD where the bytes were.
    const QString listed = path(QFile::decodeName(rawName));
    QVERIFY(listed.contains(QChar(QChar::ReplacementCharacter)));
    const QString target = folder ? listed + u"/inside.uni"_s : listed;
    const QStringList names = entries();

    const Error failure = operation == "write"_L1 ? WriteUnicodeFile(target, newText).error()
                          : ReadTextFile(target, operation == "read ASCII"_L1 ? Encoding::Ascii : Encoding::Unicode)
                                .error();
    QCOMPARE(failure.path, target);
    QVERIFY2(failure.reason.startsWith(u"the name cannot be used"_s), qPrintable(failure.reason));
    // U+FFFD would be encoded as the bytes EF BF BD, which is a different name from the one on
    // disk. A write that went ahead with it would add a second entry here.
    QCOMPARE(entries(), names);
    // Still empty; QTemporaryDir cannot remove a name that is not UTF-8.
    QCOMPARE(folder ? ::rmdir(rawPath.constData()) : ::unlink(rawPath.constData()), 0);
}

void tst_DocFileSafety::saveKeepsWhatItReplaces_data()
{
    QTest::addColumn<QString>("kept");
    QTest::newRow("hard link") << u"hard link"_s;
    QTest::newRow("owner and group") << u"owner and group"_s;
    // Under the common umask 022 a new file gets 0644, so 0604 can only come from the file that
    // was replaced.
    QTest::newRow("mode 0604") << u"mode"_s;
}

void tst_DocFileSafety::saveKeepsWhatItReplaces()
{
    QFETCH(QString, kept);
    writeBytes(u"doc.uni"_s, oldDocument);
    if (kept == "hard link"_L1)
        QCOMPARE(::link(native(u"doc.uni"_s).constData(), native(u"other name.uni"_s).constData()), 0);
    if (kept == "owner and group"_L1) {
        if (!isRoot())
            QSKIP("only root can give a file to another user");
        // The ids are plain numbers and need no account. They differ from each other so that a
        // mixed-up user and group would be noticed.
        QCOMPARE(::chown(native(u"doc.uni"_s).constData(), 4242, 4343), 0);
    }
    QCOMPARE(::chmod(native(u"doc.uni"_s).constData(), 0604), 0);
    struct stat before {};
    QCOMPARE(::stat(native(u"doc.uni"_s).constData(), &before), 0);

    const Result<void> written = WriteUnicodeFile(path(u"doc.uni"_s), newText);
    QVERIFY2(written.ok(), qPrintable(written.error().message()));
    QCOMPARE(readBytes(u"doc.uni"_s), newDocument);
    struct stat after {};
    QCOMPARE(::stat(native(u"doc.uni"_s).constData(), &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    // In the hard link row the count is 2. Replacing the file by a rename would leave 1 here, with
    // the old text still under the other name, so the save has to write into the existing file.
    QCOMPARE(after.st_nlink, before.st_nlink);
    if (kept == "hard link"_L1)
        QCOMPARE(readBytes(u"other name.uni"_s), newDocument);
    // No temporary or backup file is left behind.
    QCOMPARE(entries().size(), kept == "hard link"_L1 ? 2 : 1);
}

void tst_DocFileSafety::saveInReadOnlyFolder()
{
    // A folder that takes no new file, holding a file that may be written.
    writeBytes(u"doc.uni"_s, oldDocument);
    // Permission bits do not hold root back, so root needs the immutable flag, which stops names
    // being added or removed but still lets the existing file be written. execute() also returns a
    // nonzero value when chattr cannot be started.
    if (isRoot()) {
        if (QProcess::execute(u"chattr"_s, {u"+i"_s, m_dir->path()}) != 0)
            QSKIP("root writes into read-only folders, and chattr +i does not work here");
    } else {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    const Result<void> written = WriteUnicodeFile(path(u"doc.uni"_s), newText);
    QVERIFY2(written.ok(), qPrintable(written.error().message()));
    QCOMPARE(readBytes(u"doc.uni"_s), newDocument);
    // With no temporary file possible beside it, the document can only have been written in place.
    QCOMPARE(entries(), QStringList{u"doc.uni"_s});
}

void tst_DocFileSafety::failedSaveGivesReasonAndKeepsOldFile_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("linked");
    QTest::newRow("new file") << u"new.uni"_s << false;
    QTest::newRow("replaced file") << u"doc.uni"_s << false;
    QTest::newRow("hard-linked file, written in place") << u"doc.uni"_s << true;
}

void tst_DocFileSafety::failedSaveGivesReasonAndKeepsOldFile()
{
    QFETCH(QString, target);
    QFETCH(bool, linked);
    // Written in the "new file" row too, where it shows that a failed save of new.uni leaves its
    // neighbour alone.
    writeBytes(u"doc.uni"_s, oldDocument);
    if (linked)
        QCOMPARE(::link(native(u"doc.uni"_s).constData(), native(u"other name.uni"_s).constData()), 0);
    const QStringList names = entries();

    // A file size limit fails the write half-way as a full disk does, and
    // binds root too.
    const QString text = newText.repeated(4096);
    // By default this signal ends the process; ignored, it lets the write return EFBIG. It stays
    // ignored for the tests that follow.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    // Only the soft limit is lowered. A process without privileges could not raise the hard limit
    // again.
    limit.rlim_cur = 4096;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const Result<void> written = WriteUnicodeFile(path(target), text);
    // Put back before the first check of the result, because a failing check returns at once and
    // would leave the limit on for all later tests.
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);

    QVERIFY(!written.ok());
    QCOMPARE(written.error().path, path(target));
    QCOMPARE(written.error().reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(entries(), names);
    // In the linked row the file itself is the one being written, so the old bytes have to be
    // there again under both names once the save has failed.
    QCOMPARE(readBytes(u"doc.uni"_s), oldDocument);
    if (linked)
        QCOMPARE(readBytes(u"other name.uni"_s), oldDocument);
}

void tst_DocFileSafety::fullDisk_data()
{
    QTest::addColumn<bool>("linked");
    QTest::newRow("replaced file") << false;
    QTest::newRow("hard-linked file, written in place") << true;
}

void tst_DocFileSafety::fullDisk()
{
    QFETCH(bool, linked);
    // A filesystem of 64 KiB, mounted over the test folder.
    if (!testhelpers::mountSmallFilesystem(m_dir->path()))
        QSKIP("a small filesystem can be mounted only by root, where mounting is allowed");
    // Runs on every way out, a failed check included, and before cleanup(), which could not remove
    // a folder that is still a mount point. It is set up only after the mount succeeded, so a
    // skipped row unmounts nothing.
    const auto unmount = qScopeGuard([this] { testhelpers::unmount(m_dir->path()); });
    // Has to come after the mount, which would otherwise hide the file.
    writeBytes(u"doc.uni"_s, oldDocument);
    if (linked)
        QCOMPARE(::link(native(u"doc.uni"_s).constData(), native(u"other name.uni"_s).constData()), 0);
    const QStringList names = entries();

    // 8192 * 8 units and the byte order mark make 131074 bytes, about twice what the whole
    // filesystem holds.
    const Result<void> written = WriteUnicodeFile(path(u"doc.uni"_s), newText.repeated(8192));
    QVERIFY(!written.ok());
    QCOMPARE(written.error().reason, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QCOMPARE(entries(), names);
    QCOMPARE(readBytes(u"doc.uni"_s), oldDocument);
    if (linked)
        QCOMPARE(readBytes(u"other name.uni"_s), oldDocument);
}

// No application object is created: nothing here needs an event loop, and QProcess::execute()
// waits for its program by itself.
QTEST_APPLESS_MAIN(tst_DocFileSafety)
#include "tst_docfilesafety.moc"
