// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "regularfile.h"
#include "testhelpers.h"
#include "uniquefd.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lets the optional error kind be stored in a column of a test table and fetched again.
Q_DECLARE_METATYPE(std::optional<ErrorKind>)

namespace {

// Rows at and over the limit are built from this value, but the expected message in readSmall_data
// spells out 16 bytes, so the two have to change together.
constexpr qint64 limit = 16;

// Reads the descriptor's flags, which has no side effect and fails if the number is not open. It
// cannot tell which file the number stands for, so a number that was closed and reused would count
// as open.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

// The one read of a small regular file that configuration, key and signature
// files share, and the descriptor it owns on the way.
class tst_RegularFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Replacing the pointer destroys the previous row's folder together with its contents.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void readSmall_data();
    void readSmall();
    void descriptorOwnership_data();
    void descriptorOwnership();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Puts what kind names at name; false where it cannot.
    bool make(const QString &kind, const QString &name, const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> m_dir; // a fresh one for each row
};

bool tst_RegularFile::make(const QString &kind, const QString &name, const QByteArray &bytes)
{
    // The POSIX calls below need the name in the file system's encoding, while the Qt calls take
    // the QString.
    const QByteArray native = QFile::encodeName(path(name));
    if (kind == "file"_L1)
        return testhelpers::writeAll(path(name), bytes);
    if (kind == "FIFO"_L1)
        return ::mkfifo(native.constData(), 0600) == 0;
    if (kind == "folder"_L1)
        return ::mkdir(native.constData(), 0700) == 0;
    // The target gets a second name in the same folder, so the row's own name is the link.
    if (kind == "link to a file"_L1)
        return testhelpers::writeAll(path(u"target"_s), bytes) && QFile::link(path(u"target"_s), path(name));
    if (kind == "link to a FIFO"_L1)
        return ::mkfifo(QFile::encodeName(path(u"pipe"_s)).constData(), 0600) == 0
            && QFile::link(path(u"pipe"_s), path(name));
    // A symbolic link can be made to a name that does not exist, so this succeeds although nothing
    // is ever put at "gone".
    if (kind == "dangling link"_L1)
        return QFile::link(path(u"gone"_s), path(name));
    // The mode is changed after writing. 0200 leaves the owner write access alone, so opening the
    // file for reading fails with EACCES.
    if (kind == "unreadable file"_L1)
        return testhelpers::writeAll(path(name), bytes) && ::chmod(native.constData(), 0200) == 0;
    // Makes nothing and reports success for the kind "nothing". A misspelt kind in the table ends
    // here as false and fails its row.
    return kind == "nothing"_L1;
}

void tst_RegularFile::readSmall_data()
{
    // What stands at the name, what it holds, how it is read (the limit is 16
    // bytes), and what comes back: the bytes, or a failure of a kind.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<bool>("read");
    QTest::addColumn<std::optional<ErrorKind>>("failure");
    QTest::addColumn<QString>("reason");

    const std::optional<ErrorKind> none;
    // 0xC3 opens a two-byte UTF-8 sequence whose second byte must lie in 0x80 to 0xBF, and 0x28
    // does not.
    const QByteArray notUtf8("key \xC3\x28\n");
    const QString larger = u"is larger than 16 bytes, more than such a file holds"_s;
    QTest::newRow("regular file") << u"file"_s << u"f"_s << QByteArray("key\n") << false << true << none << QString();
    QTest::newRow("empty file") << u"file"_s << u"f"_s << QByteArray() << false << true << none << QString();
    // The limit is inclusive: 16 bytes are read, 17 are refused.
    QTest::newRow("file at the limit")
        << u"file"_s << u"f"_s << QByteArray(limit, 'x') << false << true << none << QString();
    QTest::newRow("file over the limit") << u"file"_s << u"f"_s << QByteArray(limit + 1, 'x') << false << true
                                         << std::optional(ErrorKind::TooLarge) << larger;
    // The size limit holds even where the content is not asked for.
    QTest::newRow("file over the limit, only checked") << u"file"_s << u"f"_s << QByteArray(limit + 1, 'x') << false
                                                       << false << std::optional(ErrorKind::TooLarge) << larger;
    // An ordinary blocking open for reading waits until a writer comes, so a reader that opened
    // the FIFO that way would hang here instead of failing.
    QTest::newRow("FIFO without a writer") << u"FIFO"_s << u"f"_s << QByteArray() << false << true
                                           << std::optional(ErrorKind::NotRegular) << u"is not a regular file"_s;
    QTest::newRow("endless character device") << u"nothing"_s << u"/dev/zero"_s << QByteArray() << false << true
                                              << std::optional(ErrorKind::NotRegular) << u"is not a regular file"_s;
    QTest::newRow("folder") << u"folder"_s << u"f"_s << QByteArray() << false << true
                            << std::optional(ErrorKind::NotRegular) << u"is a folder, not a file"_s;
    QTest::newRow("missing") << u"nothing"_s << u"f"_s << QByteArray() << false << true
                             << std::optional(ErrorKind::NotFound) << QString::fromLocal8Bit(std::strerror(ENOENT));
    // The path leads through a regular file, which the system reports as ENOTDIR. It counts as not
    // found, just like a missing name.
    QTest::newRow("a file where a folder should be")
        << u"file"_s << u"f/inside"_s << QByteArray() << false << true << std::optional(ErrorKind::NotFound)
        << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    QTest::newRow("link to a regular file")
        << u"link to a file"_s << u"f"_s << QByteArray("key\n") << false << true << none << QString();
    QTest::newRow("link to a FIFO") << u"link to a FIFO"_s << u"f"_s << QByteArray() << false << true
                                    << std::optional(ErrorKind::NotRegular) << u"is not a regular file"_s;
    QTest::newRow("dangling link") << u"dangling link"_s << u"f"_s << QByteArray() << false << true
                                   << std::optional(ErrorKind::NotFound)
                                   << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("unreadable file") << u"unreadable file"_s << u"f"_s << QByteArray("key\n") << false << true
                                     << std::optional(ErrorKind::Permission)
                                     << QString::fromLocal8Bit(std::strerror(EACCES));
    QTest::newRow("UTF-8 text, UTF-8 asked")
        << u"file"_s << u"f"_s << QByteArray("k\xC3\xA9y\n") << true << true << none << QString();
    // Shares its bytes with the last row. The utf8 flag alone decides between refusal and success.
    QTest::newRow("not UTF-8, UTF-8 asked") << u"file"_s << u"f"_s << notUtf8 << true << true
                                            << std::optional(ErrorKind::Invalid) << u"is not UTF-8 text"_s;
    QTest::newRow("not UTF-8, bytes asked") << u"file"_s << u"f"_s << notUtf8 << false << true << none << QString();
}

void tst_RegularFile::readSmall()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(bool, read);
    QFETCH(std::optional<ErrorKind>, failure);
    QFETCH(QString, reason);

    if (kind == "unreadable file"_L1 && ::geteuid() == 0)
        QSKIP("root reads a file whatever its permissions");
    // The file itself is made at the first part of a longer name.
    QVERIFY(make(kind, name.section(u'/', 0, 0), bytes));
    // An absolute name such as /dev/zero is used as it stands. Other names are placed in the row's
    // folder.
    const QString at = name.startsWith(u'/') ? name : path(name);
    const auto got = regularfile::readSmall(at, {.maxBytes = limit, .utf8 = utf8, .bytes = read});
    if (failure) {
        QVERIFY(!got.ok());
        // The error carries the path as it was asked for, so for a link it names the link and not
        // its target.
        QCOMPARE(got.error().path, at);
        QCOMPARE(got.error().reason, reason);
        QCOMPARE(got.error().kind, *failure);
    } else {
        QVERIFY2(got.ok(), qPrintable(got.error().message()));
        QCOMPARE(got.value().bytes, read ? bytes : QByteArray());
        // Holds for the row that reads through a link too, so the mode is that of the file the
        // link leads to.
        QVERIFY(S_ISREG(got.value().mode));
    }
}

void tst_RegularFile::descriptorOwnership_data()
{
    // What is done with an owner of an open descriptor, and whether the
    // descriptor is still open once every owner has gone.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("stillOpen");

    QTest::newRow("owner goes") << u"nothing"_s << false;
    QTest::newRow("moved to another owner, which stays") << u"move"_s << true;
    QTest::newRow("released") << u"release"_s << true;
    QTest::newRow("reset to nothing") << u"reset"_s << false;
    QTest::newRow("assigned over by another owner") << u"assign over"_s << false;
    QTest::newRow("reset to itself") << u"reset to itself"_s << true;
}

void tst_RegularFile::descriptorOwnership()
{
    QFETCH(QString, step);
    QFETCH(bool, stillOpen);

    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // Lives outside the inner block, so after a move it still holds the descriptor when the final
    // check runs, and closes it when the function returns.
    UniqueFd keeper;
    int released = -1;
    {
        UniqueFd owner(fd);
        if (step == "move"_L1) {
            keeper = std::move(owner);
            // The source must give up the number, or its destructor would close a descriptor that
            // keeper now owns.
            QVERIFY(!owner.isValid());
        } else if (step == "release"_L1) {
            released = owner.release();
        } else if (step == "reset"_L1) {
            owner.reset();
            QVERIFY(!isOpen(fd));
        } else if (step == "assign over"_L1) {
            // The second open happens while fd is still in use, so it gets a different number. A
            // closed fd afterwards therefore shows that the assignment closed the old descriptor.
            owner = UniqueFd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            QVERIFY(!isOpen(fd));
        } else if (step == "reset to itself"_L1) {
            // Resetting to the number already held must not close it. If it did, the released
            // number would be dead and the check after the block would fail.
            owner.reset(fd);
            released = owner.release();
        }
    }
    // Must come before anything else opens a file, because the system hands out the lowest free
    // number and could reuse fd.
    QCOMPARE(isOpen(fd), stillOpen);
    // After a release no owner is left to close the descriptor, so the test does it. In the other
    // steps released stays -1.
    if (released >= 0)
        QCOMPARE(::close(released), 0);
}

QTEST_GUILESS_MAIN(tst_RegularFile)
#include "tst_regularfile.moc"
