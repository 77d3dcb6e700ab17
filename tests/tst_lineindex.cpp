// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "lineindex.h"
#include "unicodedocument.h"

#include <QGuiApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Units drawn from the ones the pass treats apart: line ends, tabs, both
// halves of a surrogate pair (paired or not), zero, a combining mark, CJK.
QString randomUnits(qsizetype length, quint32 seed)
{
    static const char16_t alphabet[] = {u'a', u'b', u' ', u'\n', u'\r', u'\t', 0xD83D, 0xDE00,
                                        0x0000, 0x0301, 0x65E5, 0x00E9, u'a', u'a', u'a'};
    QRandomGenerator random(seed);
    QString s(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        s[i] = QChar(alphabet[random.bounded(int(std::size(alphabet)))]);
    return s;
}

QString logLines(int count)
{
    QString s;
    for (int i = 0; i < count; ++i)
        s += QStringLiteral("2026-12-22 16:49:%1\tINFO\t[worker-%2] request %3\r\n").arg(i % 60).arg(i % 8).arg(i);
    return s;
}

// Lines, checkpoints and the widest line of two indexes of text agree.
void compareIndexes(const LineIndex &index, const LineIndex &one, qsizetype size)
{
    QCOMPARE(index.lineCount(), one.lineCount());
    for (qsizetype line = 0; line < one.lineCount(); ++line)
        QCOMPARE(index.lineStart(line), one.lineStart(line));
    QCOMPARE(index.maxWidth(), one.maxWidth());
    for (qsizetype p = 0; p <= size; ++p) {
        const qsizetype line = one.lineAt(p);
        const qint64 x = one.xAt(line, p);
        QCOMPARE(index.xAt(line, p), x);
        QCOMPARE(index.positionAtX(line, x + 3, false), one.positionAtX(line, x + 3, false));
    }
}

void writeUnits(const QString &path, const QString &text, QIODevice::OpenMode mode)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    const qint64 bytes = text.size() * 2;
    QCOMPARE(file.write(reinterpret_cast<const char *>(text.utf16()), bytes), bytes);
}

} // namespace

class tst_LineIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void piecesIndexAsOnePass_data();
    void piecesIndexAsOnePass();
    void standInTakesTheBoxesPlace_data();
    void standInTakesTheBoxesPlace();
    void textLetGoAtOnce();
    void extendedAsOneBuild_data();
    void extendedAsOneBuild();
};

void tst_LineIndex::piecesIndexAsOnePass_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("pieceUnits");
    QTest::addColumn<bool>("measured"); // every unit's cell known before the pass
    QTest::addColumn<bool>("inFile");
    const QList<std::pair<const char *, QString>> texts = {
        {"log lines with tabs", logLines(200)},
        {"random units", randomUnits(6000, 7)},
        {"pairs and CR LF on every boundary", QString::fromUtf8("ab\r\n\xF0\x9F\x98\x80\r\r\n\t\xF0\x9F\x98\x80x").repeated(300)},
        {"one line with tabs", QStringLiteral("\xE6\x97\xA5\tword ").repeated(700)},
        {"line ends only", QStringLiteral("\r\n\n\r").repeated(500)},
    };
    for (const auto &[name, text] : texts) {
        for (qsizetype piece : {1, 2, 3, 7, 64, 1000}) {
            for (bool measured : {false, true})
                QTest::addRow("%s, pieces of %lld, %s", name, qlonglong(piece), measured ? "measured" : "unmeasured")
                    << text << piece << measured << false;
        }
    }
    QTest::newRow("random units in a file, pieces of 5") << randomUnits(6000, 11) << qsizetype(5) << false << true;
    QTest::newRow("log lines in a file, pieces of 100") << logLines(200) << qsizetype(100) << true << true;
}

// The pass split into pieces on worker threads gives what one pass gives:
// the line starts, every pen checkpoint (a small step, so xAt() meets many)
// and the widest line, across every kind of piece boundary.
void tst_LineIndex::piecesIndexAsOnePass()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, pieceUnits);
    QFETCH(bool, measured);
    QFETCH(bool, inFile);
    constexpr qsizetype Step = 5;

    CellTable oneCells;
    oneCells.setFont(QGuiApplication::font());
    LineIndex one(oneCells);
    one.setWorkerThreads(0);
    one.setCheckpointStep(Step);
    one.build(DocumentBuffer(text));

    QTemporaryDir dir;
    DocumentBuffer document(text);
    if (inFile) {
        const QString path = dir.filePath(QStringLiteral("doc.uni"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        file.close();
        auto opened = UnicodeFile::open(path, 7, 3);
        QVERIFY(opened.ok());
        document = DocumentBuffer(UnicodeDocument(opened.value()));
    }
    CellTable piecesCells;
    piecesCells.setFont(QGuiApplication::font());
    if (measured) {
        LineIndex warm(piecesCells);
        warm.build(DocumentBuffer(text));
    }
    LineIndex pieces(piecesCells);
    pieces.setWorkerThreads(3);
    pieces.setCheckpointStep(Step);
    pieces.setPieceUnits(pieceUnits);
    pieces.begin(document);
    // A short first step on this thread alone, then steps of a few pieces,
    // as the view indexes between events.
    pieces.indexMore(1 + pieceUnits / 2);
    while (!pieces.indexMore(3 * pieceUnits)) {
    }

    compareIndexes(pieces, one, text.size());
}

void tst_LineIndex::standInTakesTheBoxesPlace_data()
{
    QTest::addColumn<QString>("unit");

    QTest::newRow("lone high surrogate") << units({0xD800});
    QTest::newRow("lone low surrogate") << units({0xDC00});
    QTest::newRow("C1 control") << units({0x0085});
    QTest::newRow("combining mark") << units({0x0301});
    QTest::newRow("U+FFFF") << units({0xFFFF});
}

// With a stand-in (the printer's U+FFFD), a unit the view shows as a hex box
// is the stand-in's glyph in the stand-in's width, on this thread as in the
// pieces the workers index.
void tst_LineIndex::standInTakesTheBoxesPlace()
{
    QFETCH(QString, unit);
    CellTable cells;
    cells.setStandIn(U'\uFFFD');
    cells.setFont(QGuiApplication::font());
    int length = 0;
    const CellTable::Cell standIn = cells.cellAt(u"\uFFFD", 0, 1, &length);
    if (standIn.glyph.kind != CellTable::CellKind::Glyph)
        QSKIP("No font has U+FFFD");
    const char16_t boxed = unit[0].unicode();
    const CellTable::Cell cell = cells.cellAt(&boxed, 0, 1, &length);
    QCOMPARE(cell.glyph.kind, CellTable::CellKind::Glyph);
    QCOMPARE(cell.glyph.index, standIn.glyph.index);
    QCOMPARE(cell.advance, standIn.advance);

    constexpr int Count = 500;
    const QString text = (QStringLiteral("a") + unit).repeated(Count);
    LineIndex index(cells);
    index.setWorkerThreads(3);
    index.setPieceUnits(7);
    index.begin(DocumentBuffer(text));
    while (!index.indexMore(21)) {
    }
    const qint64 a = cells.cellAt(u"a", 0, 1, &length).advance;
    QCOMPARE(index.maxWidth(), Count * (a + standIn.advance));
}

// A text in memory is free again as soon as the index moves on to another
// document, pieces still on their way included: the window transforms such a
// text in place, and a piece still holding it would make that a second copy.
void tst_LineIndex::textLetGoAtOnce()
{
    CellTable cells;
    cells.setFont(QGuiApplication::font());
    for (int round = 0; round < 20; ++round) {
        const QString text = logLines(2000);
        LineIndex index(cells);
        index.setWorkerThreads(3);
        index.setPieceUnits(64);
        index.begin(DocumentBuffer(text));
        index.indexMore(64);
        index.begin(DocumentBuffer());
        QVERIFY(text.isDetached());
    }
}

void tst_LineIndex::extendedAsOneBuild_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("ends"); // the sizes it grows through before its whole
    QTest::addColumn<bool>("small");            // segments of 3, checkpoints of 5, pieces of 7 on 3 workers
    QTest::addColumn<bool>("inFile");           // grown in place (UnicodeFile::grown()), blocks of 7

    const QString crLf = QStringLiteral("ab\r\ncd\r\nef");
    const QString pair = QStringLiteral("ab") + units({0xD83D, 0xDE00}) + QStringLiteral("cd\n");
    const QString log = logLines(40);
    const QString random = randomUnits(3000, 5);
    struct Row {
        const char *name;
        QString text;
        QList<qsizetype> ends;
    };
    const QList<Row> rows = {
        {"CR | LF", crLf, {3}},
        {"CR | LF, twice", crLf, {3, 7}},
        {"lone CR | a letter", QStringLiteral("ab\rcd"), {3}},
        {"inside a surrogate pair", pair, {3}},
        {"a lone high surrogate | a letter", QStringLiteral("ab") + units({0xD83D}) + QStringLiteral("x"), {3}},
        {"inside a line", log, {10}},
        {"right after LF", log, {qsizetype(log.indexOf(u'\n') + 1)}},
        {"from nothing", log, {0}},
        {"by one unit at a time", crLf + pair, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"random units, in five growths", random, {1, 499, 1200, 1201, 2950}},
    };
    for (const Row &row : rows) {
        for (const bool small : {false, true}) {
            for (const bool inFile : {false, true})
                QTest::addRow("%s%s%s", row.name, small ? ", small settings" : "", inFile ? ", in a file" : "")
                    << row.text << row.ends << small << inFile;
        }
    }
}

// An index extended as its document grows is the index of one build of the
// whole: lines, checkpoints and the widest line.
void tst_LineIndex::extendedAsOneBuild()
{
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, ends);
    QFETCH(bool, small);
    QFETCH(bool, inFile);

    CellTable cells;
    cells.setFont(QGuiApplication::font());
    const auto setUp = [&](LineIndex &index) {
        index.setWorkerThreads(small ? 3 : 0);
        if (small) {
            index.setSegmentUnits(3);
            index.setCheckpointStep(5);
            index.setPieceUnits(7);
        }
    };
    LineIndex one(cells);
    setUp(one);
    one.build(DocumentBuffer(text));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.uni"));
    ends.append(text.size());
    writeUnits(path, text.left(ends.constFirst()), QIODevice::WriteOnly);
    auto opened = UnicodeFile::open(path, 7, 3);
    QVERIFY(opened.ok());
    std::shared_ptr<const UnicodeFile> file = opened.value();
    LineIndex grown(cells);
    setUp(grown);
    grown.build(inFile ? DocumentBuffer(UnicodeDocument(file)) : DocumentBuffer(text.left(ends.constFirst())));
    for (qsizetype k = 1; k < ends.size(); ++k) {
        DocumentBuffer next(text.left(ends[k]));
        if (inFile) {
            writeUnits(path, text.mid(ends[k - 1], ends[k] - ends[k - 1]), QIODevice::Append);
            auto taken = file->grown();
            QVERIFY2(taken.ok() && taken.value(), qPrintable(taken.ok() ? QString() : taken.error().reason));
            file = taken.value();
            next = grown.document().grownTo(file);
        }
        grown.extend(next);
        while (!grown.indexMore(small ? 11 : 1 << 20)) {
        }
    }
    QCOMPARE(grown.document().size(), text.size());
    compareIndexes(grown, one, text.size());
    if (inFile)
        QCOMPARE(grown.document().text(), text);
}

QTEST_MAIN(tst_LineIndex)
#include "tst_lineindex.moc"
