// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"
#include "docfile.h"
#include "testhelpers.h"
#include "unicodedocument.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(FileChange)

namespace {

// A key of n units with values of every byte pattern, surrogates too.
QString keyOf(qsizetype n)
{
    QString key(n, Qt::Uninitialized);
    QRandomGenerator random{quint32(n)};
    for (qsizetype i = 0; i < n; ++i)
        key[i] = QChar(char16_t(random.bounded(0x10000)));
    return key;
}

QString randomText(qsizetype n, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text(n, Qt::Uninitialized);
    static const char16_t pool[] = {u'a', u'\n', u'\r', u'\t', 0, 0xD83D, 0xDE00, 0xFEFF, 0xFFFF, u'e'};
    for (qsizetype i = 0; i < n; ++i)
        text[i] = QChar(random.bounded(4) == 0 ? char16_t(random.bounded(0x10000)) : pool[random.bounded(10)]);
    return text;
}

bool writeDocument(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return file.write(bytes) == bytes.size();
}

// What the in-memory path gives: the whole text through the same steps.
QString applied(QString text, const QString &steps, const QString &key)
{
    for (QChar step : steps)
        text = step == u'E' ? EncryptText(text, key) : DecryptText(text, key);
    return text;
}

} // namespace

class tst_UnicodeDocument : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheWholeBufferTransformed_data();
    void readsAsTheWholeBufferTransformed();
    void knownVector();
    void savesOntoItsOwnFile();
    void savesInPlaceOntoItsOwnFile();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void fileCutShortFailsTheRead();
    void changeOnDisk_data();
    void changeOnDisk();
    void saveAfterChange_data();
    void saveAfterChange();
    void grownInPlace_data();
    void grownInPlace();

private:
    QTemporaryDir m_dir;
};

void tst_UnicodeDocument::readsAsTheWholeBufferTransformed_data()
{
    QTest::addColumn<QString>("text");
    addAwkwardTexts();
    QTest::newRow("random 5000 units") << randomText(5000, 7);
    QTest::newRow("random 9001 units, a key's length and more") << randomText(9001, 11);
}

// Every key phase, every block boundary (blocks as small as 1 unit), a
// surrogate pair split across blocks, after sequences of steps.
void tst_UnicodeDocument::readsAsTheWholeBufferTransformed()
{
    QFETCH(QString, text);
    const QString path = m_dir.filePath(u"doc.uni"_s);
    QVERIFY(writeDocument(path, text));
    const QStringList sequences = {u""_s, u"E"_s, u"D"_s, u"ED"_s, u"DE"_s, u"EE"_s, u"DDE"_s, u"EDEEDD"_s};
    for (qsizetype keyLength : {1, 2, 31, 4099}) {
        const QString key = keyOf(keyLength);
        // Blocks of one unit only for the short texts: a read a unit.
        for (qsizetype block : text.size() < 100 ? QList<qsizetype>{1, 3, 64} : QList<qsizetype>{7, 64, 1000}) {
            auto opened = UnicodeFile::open(path, block, 4);
            QVERIFY2(opened.ok(), qPrintable(opened.error().message()));
            for (const QString &steps : sequences) {
                UnicodeDocument document(opened.value());
                for (QChar step : steps)
                    step == u'E' ? document.encrypt(key) : document.decrypt(key);
                const QString expected = applied(text, steps, key);
                QCOMPARE(document.size(), expected.size());
                QCOMPARE(document.text(), expected);
                QRandomGenerator random{quint32(keyLength * 100 + block)};
                const int ranges = text.size() < 40 ? 0 : 300;
                for (int r = 0; r < ranges; ++r) {
                    const qsizetype at = random.bounded(qsizetype(text.size()));
                    const qsizetype n = random.bounded(qMin<qsizetype>(text.size() - at, 3000) + 1);
                    if (document.text(at, n) != expected.sliced(at, n))
                        QFAIL(qPrintable(u"key %1, block %2, steps %3: range %4+%5 differs"_s.arg(keyLength)
                                             .arg(block).arg(steps).arg(at).arg(n)));
                }
                for (qsizetype at = 0; text.size() < 40 && at < text.size(); ++at)
                    for (qsizetype n = 0; at + n <= text.size(); ++n)
                        QCOMPARE(document.text(at, n), expected.sliced(at, n));
            }
        }
    }
}

// Worked by hand: 'A' (0x0041) with key "\u0100\u0002": unit 1 meets key
// unit 2. Encrypt: 0x4100 ^ 0x0002 = 0x4102; Decrypt of that gives 'A' back.
void tst_UnicodeDocument::knownVector()
{
    const QString path = m_dir.filePath(u"vector.uni"_s);
    QVERIFY(writeDocument(path, u"A"_s));
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    const QString key = units({0x0100, 0x0002});
    document.encrypt(key);
    QCOMPARE(document.text(), units({0x4102}));
    document.decrypt(key);
    QCOMPARE(document.text(), u"A"_s);
}

// The descriptor keeps the old file readable until the new one replaces it;
// the document then reads as before, and the file holds what was shown.
void tst_UnicodeDocument::savesOntoItsOwnFile()
{
    const QString path = m_dir.filePath(u"self.uni"_s);
    const QString text = randomText(200000, 3);
    const QString key = keyOf(31);
    QVERIFY(writeDocument(path, text));
    auto opened = UnicodeFile::open(path, 1000, 2);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    document.encrypt(key);
    const Result<void> saved = WriteUnicodeFile(path, document);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    const QString expected = EncryptText(text, key);
    QCOMPARE(document.text(), expected);
    const Result<QString> read = ReadTextFile(path, Encoding::Unicode);
    QVERIFY(read.ok());
    QCOMPARE(read.value(), expected);
}

// A file with a second name is written in place, over the blocks the
// document reads: it reads them from the copy kept first. Without FF FE at
// its start, every unit written lands ahead of the one read.
void tst_UnicodeDocument::savesInPlaceOntoItsOwnFile()
{
    const QString path = m_dir.filePath(u"linked.uni"_s);
    const QString other = m_dir.filePath(u"other-name.uni"_s);
    const QString text = randomText(300000, 9).replace(QChar(0xFEFF), u'x');
    const QString key = keyOf(31);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) == text.size() * 2);
    file.close();
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    auto opened = UnicodeFile::open(path, 1000, 2);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    document.encrypt(key);
    const Result<void> saved = WriteUnicodeFile(path, document);
    QVERIFY2(saved.ok(), qPrintable(saved.error().message()));
    const QString expected = EncryptText(text, key);
    for (const QString &name : {path, other}) {
        const Result<QString> read = ReadTextFile(name, Encoding::Unicode);
        QVERIFY(read.ok());
        QVERIFY(read.value() == expected);
    }
}

void tst_UnicodeDocument::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << u"fifo"_s << u"is not a regular file"_s;
    QTest::newRow("device") << u"/dev/zero"_s << u"is not a regular file"_s;
    QTest::newRow("folder") << u"."_s << u"is a folder, not a file"_s;
    QTest::newRow("missing") << u"missing/doc.uni"_s << u"No such file or directory"_s;
}

// A FIFO nobody writes to must not block the open.
void tst_UnicodeDocument::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const QString fifo = m_dir.filePath(u"fifo"_s);
    if (!QFile::exists(fifo))
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString full = path.startsWith(u'/') ? path : m_dir.filePath(path);
    auto opened = UnicodeFile::open(full);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error().reason, reason);
}

void tst_UnicodeDocument::fileCutShortFailsTheRead()
{
    const QString path = m_dir.filePath(u"short.uni"_s);
    QVERIFY(writeDocument(path, randomText(1000, 5)));
    auto opened = UnicodeFile::open(path, 16, 2);
    QVERIFY(opened.ok());
    const UnicodeDocument document(opened.value());
    char16_t units[600];
    QVERIFY(document.read(0, units, 400)); // the blocks' first read, as the open's index makes it
    QVERIFY(QFile::resize(path, 2 + 2 * 500));
    QVERIFY(document.read(0, units, 400));
    const Result<void> cut = document.read(400, units, 600);
    QVERIFY(!cut);
    QCOMPARE(units[599], char16_t(0));
    QVERIFY(!opened.value()->failure().isEmpty());
    QCOMPARE(cut.error().reason, opened.value()->failure());
}

void tst_UnicodeDocument::changeOnDisk_data()
{
    // 100 units in blocks of 16: the last block holds 4. "read" units are
    // read once before the change; the change is made a clock tick later.
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("read");
    QTest::addColumn<qint64>("readable"); // after a read of everything and a verify()
    QTest::addColumn<FileChange>("before"); // inspect() right after the change
    QTest::addColumn<FileChange>("after");  // and once everything was read again

    QTest::newRow("a unit appended") << u"append"_s << qint64(100) << qint64(100) << FileChange::Grew
                                     << FileChange::Grew;
    QTest::newRow("cut to nothing") << u"cut 0"_s << qint64(100) << qint64(0) << FileChange::CutShort
                                    << FileChange::CutShort;
    QTest::newRow("cut inside block 3") << u"cut 53"_s << qint64(100) << qint64(48) << FileChange::CutShort
                                        << FileChange::CutShort;
    QTest::newRow("cut at the end of block 3") << u"cut 64"_s << qint64(100) << qint64(64)
                                               << FileChange::CutShort << FileChange::CutShort;
    QTest::newRow("block 2 written over, its times put back")
        << u"overwrite 35"_s << qint64(100) << qint64(32) << FileChange::Touched << FileChange::Rewritten;
    QTest::newRow("mode changed") << u"chmod"_s << qint64(100) << qint64(100) << FileChange::Touched
                                  << FileChange::None;
    QTest::newRow("mode changed before block 3 was first read")
        << u"chmod"_s << qint64(48) << qint64(48) << FileChange::Touched << FileChange::Rewritten;
    // A log appended to while its open's index runs: the rest is taken as first read.
    QTest::newRow("a unit appended before block 3 was first read")
        << u"append"_s << qint64(48) << qint64(100) << FileChange::Grew << FileChange::Grew;
    QTest::newRow("block 4 written over before it was first read, its times put back")
        << u"overwrite 70"_s << qint64(48) << qint64(48) << FileChange::Touched << FileChange::Rewritten;
    QTest::newRow("cut, then grown past its size, before block 3 was first read")
        << u"cut 20 grow 110"_s << qint64(48) << qint64(16) << FileChange::CutShort << FileChange::CutShort;
    QTest::newRow("renamed over") << u"rename"_s << qint64(100) << qint64(100) << FileChange::Replaced
                                  << FileChange::Replaced;
    QTest::newRow("deleted") << u"delete"_s << qint64(100) << qint64(100) << FileChange::Deleted
                             << FileChange::Deleted;
}

// What was first read is all a read gives: after the change, every unit
// before readableUnits() reads as it did (and is decrypted), every one past it
// is 0, never decrypted.
void tst_UnicodeDocument::changeOnDisk()
{
    QFETCH(QString, change);
    QFETCH(qint64, read);
    QFETCH(qint64, readable);
    QFETCH(FileChange, before);
    QFETCH(FileChange, after);
    const QString path = m_dir.filePath(u"changed.uni"_s);
    const QString text = randomText(100, 17);
    const QString key = keyOf(31);
    QFile::remove(path); // a row before may have left it unwritable
    QVERIFY(writeDocument(path, text));
    auto opened = UnicodeFile::open(path, 16, 2);
    QVERIFY(opened.ok());
    const UnicodeFile &file = *opened.value();
    UnicodeDocument document(opened.value());
    document.decrypt(key);
    QVERIFY(document.read(0, std::vector<char16_t>(size_t(read)).data(), qsizetype(read)));
    QVERIFY(testhelpers::waitPastStatusTime(path));

    const QStringList words = change.split(u' ');
    const QByteArray name = QFile::encodeName(path);
    if (words[0] == "append"_L1) {
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append) && grown.write("x\0", 2) == 2);
    } else if (words[0] == "cut"_L1) {
        QVERIFY(QFile::resize(path, words[1] == "0"_L1 ? 0 : 2 + 2 * words[1].toLongLong()));
        if (words.size() > 3) { // the cut seen, then the file written on past its old size
            QCOMPARE(file.inspect(), FileChange::CutShort);
            QVERIFY(QFile::resize(path, 2 + 2 * words[3].toLongLong()));
        }
    } else if (words[0] == "overwrite"_L1) {
        QVERIFY(testhelpers::overwriteInPlace(path, 2 + 2 * words[1].toLongLong(), QByteArray("\x12\x34", 2)));
    } else if (words[0] == "chmod"_L1) {
        QCOMPARE(::chmod(name.constData(), 0), 0);
    } else if (words[0] == "rename"_L1) {
        const QString next = m_dir.filePath(u"next.uni"_s);
        QVERIFY(writeDocument(next, u"a newer log"_s));
        QCOMPARE(::rename(QFile::encodeName(next).constData(), name.constData()), 0);
    } else {
        QVERIFY(QFile::remove(path));
    }
    QCOMPARE(file.inspect(), before);

    std::vector<char16_t> units(100, char16_t(0xAAAA));
    qsizetype good = -1;
    const Result<void> all = document.read(0, units.data(), 100, &good);
    (void)file.verify();
    QCOMPARE(all.ok(), readable == 100);
    QCOMPARE(file.readableUnits(), readable);
    QCOMPARE(file.inspect(), after);
    const QString decrypted = DecryptText(text, key);
    QCOMPARE(QStringView(reinterpret_cast<const QChar *>(units.data()), good), QStringView(decrypted).first(good));
    QVERIFY(std::all_of(units.begin() + good, units.end(), [](char16_t unit) { return unit == 0; }));
    QCOMPARE(qint64(document.text().size()), readable);
    if (!all)
        QCOMPARE(all.error().kind, ErrorKind::Changed);
}

void tst_UnicodeDocument::saveAfterChange_data()
{
    QTest::addColumn<QString>("change"); // "", or a block of 16 units written over in place
    QTest::addColumn<bool>("linked");    // a second name: the file is written in place
    QTest::addColumn<bool>("own");       // saved onto its own file, or under another name
    QTest::addColumn<bool>("saved");

    QTest::newRow("unchanged, onto itself in place") << QString() << true << true << true;
    QTest::newRow("block 3 written over, onto itself") << u"block 3"_s << false << true << false;
    QTest::newRow("block 3 written over, onto itself in place") << u"block 3"_s << true << true << false;
    QTest::newRow("block 3 written over, under another name") << u"block 3"_s << false << false << false;
    QTest::newRow("appended to, under another name") << u"append"_s << false << false << true;
    QTest::newRow("appended to, onto itself") << u"append"_s << false << true << false;
}

// A save writes what was first read, or nothing: what another program made
// of the file stays as it made it.
void tst_UnicodeDocument::saveAfterChange()
{
    QFETCH(QString, change);
    QFETCH(bool, linked);
    QFETCH(bool, own);
    QFETCH(bool, saved);
    const QString path = m_dir.filePath(u"saved.uni"_s);
    const QString target = own ? path : m_dir.filePath(u"other.uni"_s);
    QFile::remove(m_dir.filePath(u"other.uni"_s));
    QFile::remove(m_dir.filePath(u"link.uni"_s));
    const QString text = randomText(100, 23);
    QVERIFY(writeDocument(path, text));
    const QByteArray link = QFile::encodeName(m_dir.filePath(u"link.uni"_s));
    if (linked)
        QCOMPARE(::link(QFile::encodeName(path).constData(), link.constData()), 0);
    auto opened = UnicodeFile::open(path, 16, 2);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    QCOMPARE(document.text(), text); // every block first read, as the open's index does
    QVERIFY(testhelpers::waitPastStatusTime(path));
    if (change == "append"_L1) {
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append) && grown.write("x\0", 2) == 2);
    } else if (!change.isEmpty()) {
        QVERIFY(testhelpers::overwriteInPlace(path, 2 + 2 * 48, QByteArray(32, 'q')));
    }
    const QByteArray before = testhelpers::readAll(path);

    document.encrypt(u"k"_s);
    const Result<void> written = WriteUnicodeFile(target, document);
    QCOMPARE(written.ok(), saved);
    if (saved) {
        QCOMPARE(testhelpers::readAll(target), testhelpers::unicodeBytes(EncryptText(text, u"k"_s)));
    } else {
        QCOMPARE(written.error().kind, ErrorKind::Changed);
        QVERIFY(!QFile::exists(m_dir.filePath(u"other.uni"_s)));
    }
    QCOMPARE(testhelpers::readAll(path), saved && own ? testhelpers::unicodeBytes(EncryptText(text, u"k"_s)) : before);
}

QTEST_GUILESS_MAIN(tst_UnicodeDocument)
void tst_UnicodeDocument::grownInPlace_data()
{
    // 100 units in blocks of 16, all read, then changed a clock tick later.
    QTest::addColumn<QString>("change");
    QTest::addColumn<qint64>("read");  // units read before the change
    QTest::addColumn<QString>("taken"); // "grown", "not yet" (nullptr) or "refused"

    QTest::newRow("30 units appended") << u"append 30"_s << qint64(100) << u"grown"_s;
    QTest::newRow("a block and more appended") << u"append 40"_s << qint64(100) << u"grown"_s;
    QTest::newRow("half a unit appended") << u"append half"_s << qint64(100) << u"not yet"_s;
    // Taken at once: the block written over is found where it is read again.
    QTest::newRow("block 1 written over, then appended") << u"overwrite 20"_s << qint64(100) << u"grown"_s;
    QTest::newRow("the last partial block written over, then appended")
        << u"overwrite 98"_s << qint64(100) << u"refused"_s;
    // Taken once the rest was read (the open's index ends), the rest as first read.
    QTest::newRow("appended before block 3 was first read") << u"append 30"_s << qint64(40) << u"not yet"_s;
    QTest::newRow("appended before block 3 was first read, then read")
        << u"append 30, then read"_s << qint64(40) << u"grown"_s;
    QTest::newRow("renamed over by a longer file") << u"rename"_s << qint64(100) << u"refused"_s;
}

// Only a file that only grew is taken at its new size: its new units read
// through the same transform, the old file left as it was for its readers.
void tst_UnicodeDocument::grownInPlace()
{
    QFETCH(QString, change);
    QFETCH(qint64, read);
    QFETCH(QString, taken);
    const QString path = m_dir.filePath(u"grown.uni"_s);
    const QString text = randomText(140, 23);
    const QString key = keyOf(31);
    QVERIFY(writeDocument(path, text.left(100)));
    auto opened = UnicodeFile::open(path, 16, 2);
    QVERIFY(opened.ok());
    UnicodeDocument document(opened.value());
    document.decrypt(key);
    QVERIFY(document.read(0, std::vector<char16_t>(size_t(read)).data(), qsizetype(read)));
    QVERIFY(testhelpers::waitPastStatusTime(path));

    const QStringList words = QString(change).remove(u", then read"_s).split(u' ');
    qint64 size = 100;
    if (words[0] == "overwrite"_L1)
        QVERIFY(testhelpers::overwriteInPlace(path, 2 + 2 * words[1].toLongLong(), QByteArray("\x12\x34", 2)));
    if (words[0] == "rename"_L1) {
        const QString next = m_dir.filePath(u"next.uni"_s);
        QVERIFY(writeDocument(next, text));
        QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(path).constData()), 0);
    } else {
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append));
        if (words[1] == "half"_L1) {
            QCOMPARE(grown.write("x", 1), 1);
        } else {
            size = words[0] == "append"_L1 ? 100 + words[1].toLongLong() : 130;
            const QStringView more = QStringView(text).sliced(100, size - 100);
            QVERIFY(grown.write(reinterpret_cast<const char *>(more.utf16()), more.size() * 2) == more.size() * 2);
        }
    }

    if (change.endsWith(u", then read"_s))
        QCOMPARE(document.text().size(), 100);
    const Result<std::shared_ptr<UnicodeFile>> next = opened.value()->grown();
    QCOMPARE(opened.value()->size(), qint64(100)); // the old one stays as it was
    QCOMPARE(next.ok() ? (next.value() ? u"grown"_s : u"not yet"_s) : u"refused"_s, taken);
    if (!next.ok())
        QCOMPARE(next.error().kind, ErrorKind::Changed);
    if (taken != u"grown"_s)
        return;
    if (words[0] == "overwrite"_L1) {
        std::vector<char16_t> units(static_cast<size_t>(size));
        qsizetype good = -1;
        const Result<void> again = next.value()->read(0, units.data(), qsizetype(size), &good);
        QVERIFY(!again.ok());
        QCOMPARE(again.error().kind, ErrorKind::Changed);
        QCOMPARE(good, qsizetype(16)); // up to block 1, which was written over
        QCOMPARE(next.value()->inspect(), FileChange::Rewritten);
        return;
    }
    QCOMPARE(document.text(), DecryptText(text.left(100), key));
    const UnicodeDocument grown(next.value(), document.transform());
    QCOMPARE(grown.size(), size);
    QCOMPARE(grown.text(), DecryptText(text.left(size), key)); // position-based: the new units too
    QCOMPARE(next.value()->inspect(), FileChange::None);
    QCOMPARE(next.value()->path(), path);
    QVERIFY(next.value()->isFileAt(path));
}

#include "tst_unicodedocument.moc"
