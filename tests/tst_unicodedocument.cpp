// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "cipher.h"
#include "docfile.h"
#include "unicodedocument.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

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
    QVERIFY(QFile::resize(path, 2 + 2 * 500));
    const UnicodeDocument document(opened.value());
    char16_t units[600];
    QVERIFY(document.read(0, units, 400));
    const Result<void> cut = document.read(400, units, 600);
    QVERIFY(!cut);
    QCOMPARE(units[599], char16_t(0));
    QVERIFY(!opened.value()->failure().isEmpty());
    QCOMPARE(cut.error().reason, opened.value()->failure());
}

QTEST_GUILESS_MAIN(tst_UnicodeDocument)
#include "tst_unicodedocument.moc"
