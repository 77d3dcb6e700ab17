// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "highlightcolours.h"
#include "printerobject.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// Prints to PDF and reads the pages back with pdftotext: -layout for the
// text of each page, -bbox for where each word landed (in points).
class tst_PrinterObject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. A missing tool is no failure here; the tests that need it skip
    // themselves.
    void initTestCase();
    void pagesKeepTheMarginsAndAreNumbered();
    void lineEnds_data();
    void lineEnds();
    void longLineIsCutAtTheRightMargin_data();
    void longLineIsCutAtTheRightMargin();
    void tabsStopEveryEightSpaces();
    void unprintableUnitsShowUp_data();
    void unprintableUnitsShowUp();
    void unwritableOutputFails_data();
    void unwritableOutputFails();
    void fontFromProperties_data();
    void fontFromProperties();
    void progressCanCancel();
    void documentInAFilePrintsAsInMemory();
    void highlightsArePrinted_data();
    void highlightsArePrinted();

private:
    // The box is in points from the top left corner of the page, as pdftotext reports it.
    struct Word {
        QString text;
        QRectF box;
    };
    struct Page {
        QSizeF size;
        QList<Word> words;
    };

    // A printer writing to a fresh A4 PDF whose printable area is the whole page.
    void preparePdf(PrinterObject &printer, const QString &name);
    // Gives an empty string when the tool fails or takes more than a minute.
    QString pdfToText(const QStringList &arguments);
    QStringList pageTexts(const QString &pdf);
    QList<Page> pageWords(const QString &pdf);
    // Gives a null image when the tool fails, which the caller has to check.
    QImage firstPage(const QString &pdf);

    // Holds each PDF and image the tests make and is removed with the test object. Data rows reuse
    // file names, so a later row overwrites an earlier one's output.
    QTemporaryDir m_dir;
    // Empty when the tool is not installed.
    QString m_pdftotext;
    QString m_pdftoppm;
};

// 1/20 point, so 1440 units are one inch, or 72 points.
static constexpr qreal PointsPerTwip = 72.0 / 1440;
// 567 twips are 28.35 points, 1 cm.
static constexpr qreal EdgePoints = 567 * PointsPerTwip; // the right and bottom margin

static QString numberedLine(int n)
{
    return u"line %1"_s.arg(n, 3, 10, QLatin1Char('0'));
}

static QString numberedLines(int count)
{
    QStringList lines;
    for (int n = 1; n <= count; ++n)
        lines << numberedLine(n);
    // No line end after the last line, so the text ends with its last number.
    return lines.join(u'\n');
}

// The page's lines above the page number, which is the last one.
static QStringList bodyLines(const QString &page)
{
    // Blank lines and indents are lost here, so tests about those go by word positions from
    // pageWords() instead.
    QStringList lines;
    for (const QString &line : page.split(u'\n'))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    // A page without any text has no number to take off, and removeLast() needs a list that is not
    // empty.
    if (!lines.isEmpty())
        lines.removeLast();
    return lines;
}

void tst_PrinterObject::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
    m_pdftoppm = QStandardPaths::findExecutable(u"pdftoppm"_s);
}

// CurrentX and CurrentY are left alone, so a test can call this again on the same printer to
// switch to another file.
void tst_PrinterObject::preparePdf(PrinterObject &printer, const QString &name)
{
    printer.printer().setOutputFormat(QPrinter::PdfFormat);
    printer.printer().setOutputFileName(m_dir.filePath(name));
    printer.printer().setPageSize(QPageSize(QPageSize::A4));
    // With no printer margins, positions in the PDF can be compared directly with CurrentX and
    // CurrentY: 1440 comes out at 72 points.
    printer.printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    // A fixed-pitch font, so that tests can turn horizontal positions into columns.
    printer.FontName = u"DejaVu Sans Mono"_s;
    printer.FontSize = 10;
}

QString tst_PrinterObject::pdfToText(const QStringList &arguments)
{
    QProcess process;
    // The last argument, a dash, sends the text to standard output instead of a file.
    process.start(m_pdftotext, QStringList{u"-enc"_s, u"UTF-8"_s} + arguments + QStringList{u"-"_s});
    // waitForFinished() also returns false when the program could not be started.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

QStringList tst_PrinterObject::pageTexts(const QString &pdf)
{
    // pdftotext ends each page with a form feed, so three pages split into four parts, the last
    // one empty. A failed run gives one empty part, and removing that leaves no pages.
    QStringList pages = pdfToText({u"-layout"_s, pdf}).split(u'\f');
    pages.removeLast(); // after the last form feed
    return pages;
}

// The first page at 144 dots an inch: two pixels a point.
QImage tst_PrinterObject::firstPage(const QString &pdf)
{
    const QString stem = pdf + u"-page"_s;
    QProcess process;
    // With -singlefile the image is named stem plus .png, without a page number, which is the name
    // read back below.
    process.start(m_pdftoppm, {u"-r"_s, u"144"_s, u"-png"_s, u"-singlefile"_s, u"-f"_s, u"1"_s, pdf, stem});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // One fixed pixel format whatever the PNG holds; a file that cannot be loaded stays a null
    // image.
    return QImage(stem + u".png"_s).convertToFormat(QImage::Format_RGB32);
}

QList<tst_PrinterObject::Page> tst_PrinterObject::pageWords(const QString &pdf)
{
    // One pattern for both tags, so the matches come in document order and each word follows its
    // page. Groups 1 and 2 are filled for a page, 3 to 7 for a word.
    static const QRegularExpression tag(
        uR"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"_s);
    QList<Page> pages;
    for (const QRegularExpressionMatch &m : tag.globalMatch(pdfToText({u"-bbox"_s, pdf}))) {
        // Group 1 is empty in a word match, which tells the two kinds apart.
        if (!m.captured(1).isEmpty()) {
            pages.append({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!pages.isEmpty()) {
            const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
            const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
            // The text is taken as it stands in the output, so a character written as an entity
            // stays one.
            pages.last().words.append({m.captured(7), QRectF(topLeft, bottomRight)});
        }
    }
    return pages;
}

void tst_PrinterObject::pagesKeepTheMarginsAndAreNumbered()
{
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    // First find how many lines a page holds under a 1 inch left and 2 inch top margin...
    PrinterObject printer;
    preparePdf(printer, u"probe.pdf"_s);
    // 1440 and 2880 twips are the 72 and 144 points checked below.
    printer.CurrentX = 1440;
    printer.CurrentY = 2880;
    // 200 lines should fill at least three pages, so the first two are full ones that can be
    // compared.
    const Result<void> probed = printer.PrintDocument(numberedLines(200));
    QVERIFY2(probed.ok(), qPrintable(probed.error().message()));
    const QStringList probe = pageTexts(printer.printer().outputFileName());
    QVERIFY(probe.size() >= 3);
    // Counted and not written down, because it depends on the metrics of the font found on the
    // machine.
    const qsizetype perPage = bodyLines(probe[0]).size();
    QVERIFY(perPage > 10);
    QCOMPARE(bodyLines(probe[1]).size(), perPage);
    QCOMPARE(bodyLines(probe[1]).first(), numberedLine(int(perPage) + 1));

    // The margins hold on every page: the first line starts at the same place.
    const QList<Page> words = pageWords(printer.printer().outputFileName());
    QVERIFY(words.size() >= 2);
    for (const Page &page : words.first(2)) {
        const QRectF first = page.words.first().box;
        QVERIFY2(qAbs(first.left() - 72) < 1.5, qPrintable(QString::number(first.left())));
        // The word's box starts a little below the margin, by less than one 12 point line.
        QVERIFY2(first.top() > 144 && first.top() < 144 + 12, qPrintable(QString::number(first.top())));
        QCOMPARE(first.top(), words[0].words.first().box.top());
    }

    // ...then print two pages and one line.
    preparePdf(printer, u"three.pdf"_s);
    const int count = int(2 * perPage + 1);
    const Result<void> printed = printer.PrintDocument(numberedLines(count));
    QVERIFY2(printed.ok(), qPrintable(printed.error().message()));
    const QStringList pages = pageTexts(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 3);
    QCOMPARE(bodyLines(pages[0]).first(), numberedLine(1));
    QCOMPARE(bodyLines(pages[2]), QStringList{numberedLine(count)});

    // Page numbers: centred at the foot, 1 cm above the bottom edge.
    const QList<Page> feet = pageWords(printer.printer().outputFileName());
    QCOMPARE(feet.size(), 3);
    for (int n = 0; n < 3; ++n) {
        // The number is the last word on the page; bodyLines() relies on the same order.
        const Word &number = feet[n].words.last();
        QCOMPARE(number.text, QString::number(n + 1));
        QVERIFY(qAbs(number.box.center().x() - feet[n].size.width() / 2) < 1);
        // On A4, about 842 points high, this is near 813.6. The number's box must end at most half
        // a point below that and less than 12 above.
        const qreal bottom = feet[n].size.height() - EdgePoints;
        QVERIFY2(number.box.bottom() <= bottom + 0.5 && number.box.bottom() > bottom - 12,
                 qPrintable(QString::number(number.box.bottom())));
    }
}

void tst_PrinterObject::lineEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines"); // "" for an empty line

    QTest::newRow("LF") << u"alpha\nbeta\ngamma"_s << QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s};
    // If CR and LF counted separately, beta would land two lines below alpha and the result would
    // hold an extra empty string.
    QTest::newRow("CR LF is one line end")
        << u"alpha\r\nbeta\r\ngamma\r\n"_s << QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s};
    QTest::newRow("lone CR") << u"alpha\rbeta\rgamma"_s << QStringList{u"alpha"_s, u"beta"_s, u"gamma"_s};
    // The LF ends alpha's line and the CR ends an empty one.
    QTest::newRow("LF CR is two")
        << u"alpha\n\rbeta"_s << QStringList{u"alpha"_s, QString(), u"beta"_s};
    // CR LF, CR LF and a lone CR are three line ends, which leaves two empty lines before beta;
    // the two LFs leave one before gamma.
    QTest::newRow("empty lines between")
        << u"alpha\r\n\r\n\rbeta\n\ngamma"_s
        << QStringList{u"alpha"_s, QString(), QString(), u"beta"_s, QString(), u"gamma"_s};
}

void tst_PrinterObject::lineEnds()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    PrinterObject printer;
    preparePdf(printer, u"lines.pdf"_s);
    QVERIFY(printer.PrintDocument(text).ok());

    // Each word's line, counted from the first by the font's line spacing.
    const qreal pitch = QFontMetricsF(printer.font(), &printer.printer()).lineSpacing() * 72
                        / printer.printer().resolution();
    const QList<Page> pages = pageWords(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 1);
    QList<Word> words = pages[0].words;
    // Taken off first, as its position at the foot would otherwise add many empty lines.
    words.removeLast(); // the page number
    QStringList printed;
    for (const Word &word : words) {
        // Rounding absorbs small differences in the boxes: a word two line spacings below the
        // first gets index 2.
        const int line = qRound((word.box.top() - words[0].box.top()) / pitch);
        // Lines that hold no word are filled in as empty strings, which is how an empty line shows
        // up in the result.
        while (printed.size() <= line)
            printed << QString();
        printed[line] += word.text;
    }
    QCOMPARE(printed, lines);
}

void tst_PrinterObject::longLineIsCutAtTheRightMargin_data()
{
    QTest::addColumn<QString>("font");

    // A fixed-pitch font is cut on the sum of advances, a kerned one is checked shaped.
    QTest::newRow("fixed pitch") << u"DejaVu Sans Mono"_s;
    QTest::newRow("proportional, kerned") << u"DejaVu Serif"_s;
}

void tst_PrinterObject::longLineIsCutAtTheRightMargin()
{
    QFETCH(QString, font);
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    QString line;
    // No spaces, so each printed line reads back as a single word. The pattern is full of pairs
    // such as AV, WA and To that a kerned font draws closer together.
    for (int i = 0; i < 1000; ++i)
        line += u"0123456789AVAWATavaYoWeLTo"[i % 26];
    PrinterObject printer;
    preparePdf(printer, u"long.pdf"_s);
    // Set after preparePdf(), which puts in its own font.
    printer.FontName = font;
    // 2835 twips are 141.75 points, a 5 cm margin, which leaves about 425 points of an A4 page for
    // the text.
    printer.CurrentX = 2835;
    QVERIFY(printer.PrintDocument(line + u"\nnext"_s).ok());

    const QList<Page> pages = pageWords(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 1);
    QList<Word> words = pages[0].words;
    words.removeLast(); // the page number
    // Taken off here so that only the pieces of the long line remain; it also shows that printing
    // goes on after that line.
    QCOMPARE(words.takeLast().text, u"next"_s);
    QVERIFY(words.size() > 5);
    QString joined;
    // On A4, about 595 points wide, this is near 566.6.
    const qreal right = pages[0].size.width() - EdgePoints;
    for (qsizetype i = 0; i < words.size(); ++i) {
        joined += words[i].text;
        QVERIFY(words[i].box.right() <= right + 0.5);
        // Continued lines start at the same left margin as the first.
        QCOMPARE(words[i].box.left(), words[0].box.left());
        // The last piece holds whatever is left and may be short.
        if (i + 1 < words.size()) // full up to the margin, give or take one character
            QVERIFY2(words[i].box.right() > right - 10, qPrintable(QString::number(words[i].box.right())));
    }
    // Put together, the pieces give the line again, so no character was dropped or repeated at a
    // cut.
    QCOMPARE(joined, line);
}

void tst_PrinterObject::tabsStopEveryEightSpaces()
{
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    PrinterObject printer;
    preparePdf(printer, u"tabs.pdf"_s);
    printer.CurrentX = 1440;
    // Stops are counted from the left margin, also on a continued line.
    QVERIFY(printer.PrintDocument(u"a\tb\nabcdefghi\tc\n\t\td"_s).ok());

    // The metrics are in printer pixels; times 72 over the resolution turns them into points.
    const qreal space = QFontMetricsF(printer.font(), &printer.printer()).horizontalAdvance(u' ') * 72
                        / printer.printer().resolution();
    const QList<Page> pages = pageWords(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 1);
    const QList<Word> &words = pages[0].words;
    QCOMPARE(words.size(), 6); // a b abcdefghi c d and the page number
    // Counted from the 72 point left margin in widths of a space, rounded to the nearest column.
    const auto column = [&](int i) { return qRound((words[i].box.left() - 72) / space); };
    QCOMPARE(words[1].text, u"b"_s);
    // The a takes column 0, so the tab goes on to column 8.
    QCOMPARE(column(1), 8);
    QCOMPARE(words[3].text, u"c"_s);
    // Nine characters are already past the stop at 8, so the next one is 16.
    QCOMPARE(column(3), 16);
    QCOMPARE(words[4].text, u"d"_s);
    // Two tabs at the start of a line go to 8 and then 16: the second must move on, not stay on
    // the stop it stands on.
    QCOMPARE(column(4), 16);
}

void tst_PrinterObject::unprintableUnitsShowUp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // A control character below 20 is shown by the picture at U+2400 plus its code, so 1B gives
    // U+241B.
    QTest::newRow("zero unit") << units({u'a', 0x0000, u'b'}) << u"a\u2400b"_s;
    // DEL does not follow that sum; its picture is U+2421.
    QTest::newRow("escape and DEL") << units({u'x', 0x001B, 0x007F, u'y'}) << u"x\u241B\u2421y"_s;
    // 0C and 0B give U+240C and U+240B, and the three words stay on one line.
    QTest::newRow("form feed and vertical tab are not line ends")
        << u"alpha\fbeta\vgamma"_s << u"alpha\u240Cbeta\u240Bgamma"_s;
    // Unicode has no pictures for the C1 controls, so they become U+FFFD.
    QTest::newRow("C1 control") << units({u'x', 0x0085, u'y'}) << u"x\uFFFDy"_s;
    // A surrogate without its partner is no character; the b after it must still be printed.
    QTest::newRow("lone high surrogate") << units({u'a', 0xD800, u'b'}) << u"a\uFFFDb"_s;
    QTest::newRow("lone low surrogate") << units({0xDC00, u'z'}) << u"\uFFFDz"_s;
    QTest::newRow("U+FFFF") << units({u'a', 0xFFFF, u'b'}) << u"a\uFFFDb"_s;
    QTest::newRow("line separator") << units({u'a', 0x2028, u'b'}) << u"a\uFFFDb"_s;
    // What the text view shows as a box prints as U+FFFD: a mark that would
    // merge with its neighbour, a format character that would draw nothing.
    QTest::newRow("combining mark") << units({u'a', 0x0301, u'b'}) << u"a\uFFFDb"_s;
    QTest::newRow("zero width space") << units({u'a', 0x200B, u'b'}) << u"a\uFFFDb"_s;
}

void tst_PrinterObject::unprintableUnitsShowUp()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");

    PrinterObject printer;
    preparePdf(printer, u"units.pdf"_s);
    // Without a font for the control pictures, U+FFFD stands in for them too.
    if (!QFontMetricsF(printer.font()).inFont(QChar(0x2400))) {
        // Only the pictures from U+2400 to U+2421 change, so rows that already expect U+FFFD stay
        // as they are.
        for (QChar &c : shown)
            if (c.unicode() >= 0x2400 && c.unicode() <= 0x2421)
                c = QChar(0xFFFD);
    }
    QVERIFY(printer.PrintDocument(text).ok());
    const QStringList pages = pageTexts(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 1);
    // Comparing the whole list also shows that no unit was taken for a line end, since that would
    // add a second line.
    QCOMPARE(bodyLines(pages[0]), QStringList{shown});
}

// A document read from its file a window at a time prints page for page as
// the same text in memory; the lines cross several windows.
void tst_PrinterObject::documentInAFilePrintsAsInMemory()
{
    if (m_pdftotext.isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    const QString text = numberedLines(20000); // 160,000 units
    const QString path = m_dir.filePath(u"doc.uni"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The units are written as they lie in memory, two bytes each and without a mark.
    QVERIFY(file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2) == text.size() * 2);
    // Flushes the last buffered units, so that the document opened next sees the whole text.
    file.close();
    auto opened = UnicodeFile::open(path);
    QVERIFY(opened.ok());

    PrinterObject fromMemory;
    preparePdf(fromMemory, u"memory.pdf"_s);
    QVERIFY(fromMemory.PrintDocument(text).ok());
    // A second printer, so nothing left over from the first job can affect this one.
    PrinterObject fromFile;
    preparePdf(fromFile, u"file.pdf"_s);
    QVERIFY(fromFile.PrintDocument(DocumentBuffer(UnicodeDocument(opened.value()))).ok());
    const QStringList pages = pageTexts(fromFile.printer().outputFileName());
    // Two failed pdftotext runs would give two empty lists, which compare equal; this rules that
    // out.
    QVERIFY(pages.size() > 100);
    QCOMPARE(pages, pageTexts(fromMemory.printer().outputFileName()));
}

void tst_PrinterObject::unwritableOutputFails_data()
{
    QTest::addColumn<QString>("path");

    // No test creates this folder.
    QTest::newRow("missing folder") << u"missing/out.pdf"_s;
    QTest::newRow("folder as target") << u"folder"_s;
    QTest::newRow("parent is a file") << u"file/out.pdf"_s;
}

void tst_PrinterObject::unwritableOutputFails()
{
    QFETCH(QString, path);
    // Made again for each row, which does no harm: mkpath() also succeeds for a folder that
    // exists, and opening the file only empties it.
    QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_s));
    QFile file(m_dir.filePath(u"file"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    PrinterObject printer;
    preparePdf(printer, path);
    // Keeps the expected warning out of the log. Qt Test fails the test if the warning does not
    // come, so the text has to match exactly.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    const Result<void> result = printer.PrintDocument(u"text"_s);
    QVERIFY(!result.ok());
    // The error names the full path given to the printer, not just the relative one of the row.
    QCOMPARE(result.error().path, m_dir.filePath(path));
    QVERIFY(!result.error().reason.isEmpty());
}

void tst_PrinterObject::fontFromProperties_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strikethru");

    QTest::newRow("plain") << u"DejaVu Sans"_s << 10.0f << false << false << false << false;
    // 13.5 and 8.25 are exact in a float, so turning them into qreal for the comparison loses
    // nothing.
    QTest::newRow("every style, fractional size") << u"DejaVu Serif"_s << 13.5f << true << true << true << true;
    QTest::newRow("underline only") << u"Liberation Mono"_s << 8.25f << false << false << true << false;
}

void tst_PrinterObject::fontFromProperties()
{
    QFETCH(QString, name);
    QFETCH(float, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strikethru);

    PrinterObject printer;
    printer.FontName = name;
    printer.FontSize = size;
    printer.FontBold = bold;
    printer.FontItalic = italic;
    printer.FontUnderline = underline;
    printer.FontStrikethru = strikethru;

    const QFont font = printer.font();
    // family() gives the name asked for, not the font found for it, so the row's fonts need not be
    // installed.
    QCOMPARE(font.family(), name);
    QCOMPARE(font.pointSizeF(), qreal(size));
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.italic(), italic);
    QCOMPARE(font.underline(), underline);
    QCOMPARE(font.strikeOut(), strikethru);
}

void tst_PrinterObject::progressCanCancel()
{
    PrinterObject printer;
    preparePdf(printer, u"cancelled.pdf"_s);
    // 1000 lines of 7 units, 7000 units in all, enough for several pages.
    const QString text = u"a line\n"_s.repeated(1000);

    // Reported after every page, with the units printed so far.
    QList<qsizetype> reports;
    // The callback also checks the total: a wrong one makes it return false, which cancels the job
    // and fails the ok() check.
    QVERIFY(printer.PrintDocument(text, [&](qsizetype done, qsizetype total) {
        reports.append(done);
        return total == text.size();
    }).ok());
    QVERIFY(reports.size() >= 2);
    QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
    // The first report already counts a printed page, and even the last one stays below the 7000
    // units of the text.
    QVERIFY(reports.constFirst() > 0 && reports.constLast() < text.size());

    // Returning false ends the job after that page.
    int calls = 0;
    const Result<void> cancelled = printer.PrintDocument(text, [&](qsizetype, qsizetype) {
        ++calls;
        return false;
    });
    // A cancelled job comes back as an error, so callers can tell it from a finished one.
    QVERIFY(!cancelled.ok());
    QCOMPARE(calls, 1);
}

// Where on the page a colour is looked for: in a word's box, right of the
// word past the end of its line's text, or as the word's darkest ink.
enum class Probe { InWord, RightOfLine, Ink };
// Lets Probe be a test data column, whose values go through Qt's meta-type system.
Q_DECLARE_METATYPE(Probe)

void tst_PrinterObject::highlightsArePrinted_data()
{
    // The words count on across lines: plain is 0, ERROR 3, needle 6, here 7, DEBUG 8 and dim 9.
    QTest::addColumn<int>("word"); // its index among the words printed
    QTest::addColumn<Probe>("probe");
    // For Ink this says whether the word's text has the colour; for the other probes, whether the
    // area behind has it.
    QTest::addColumn<bool>("tinted");
    QTest::addColumn<QRgb>("colour");

    // plain line / an ERROR line / plain needle here / DEBUG dim
    const QRgb red =
        highlightcolours::of(HighlightRules::defaults().rule(0), highlightcolours::paper()).background.rgb();
    // The tint of the first marked word; the test adds only one.
    const QRgb yellow = highlightcolours::wordColour(0, highlightcolours::paper()).rgb();
    QTest::newRow("a line a rule matches is tinted to the margin") << 3 << Probe::RightOfLine << true << red;
    QTest::newRow("a plain line is not tinted") << 1 << Probe::RightOfLine << false << red;
    QTest::newRow("a marked word is tinted") << 6 << Probe::InWord << true << yellow;
    // The plain just before needle, so the tint must not spread to a neighbour on the same line.
    QTest::newRow("a word beside it is not") << 5 << Probe::InWord << false << yellow;
    QTest::newRow("nor is the rest of its line") << 7 << Probe::RightOfLine << false << yellow;
    const QRgb dim = highlightcolours::of(HighlightRules::defaults().rule(2), highlightcolours::paper()).text.rgb();
    QTest::newRow("a rule's text colour prints its line") << 8 << Probe::Ink << true << dim;
    QTest::newRow("other lines print black") << 0 << Probe::Ink << false << dim;
}

// On white paper: a rule's tint behind its line, a marked word's behind it,
// in the light palette's tints; a rule's text colour for its line's text.
void tst_PrinterObject::highlightsArePrinted()
{
    QFETCH(int, word);
    QFETCH(Probe, probe);
    QFETCH(bool, tinted);
    QFETCH(QRgb, colour);
    if (m_pdftotext.isEmpty() || m_pdftoppm.isEmpty())
        QSKIP("pdftotext and pdftoppm (poppler-utils) are not installed");

    PrinterObject printer;
    preparePdf(printer, u"highlights.pdf"_s);
    printer.CurrentX = 1440;
    printer.CurrentY = 1440;
    WordHighlights words;
    QVERIFY(words.add(u"needle"_s));
    // Set before printing, as the colours are part of the PDF.
    printer.setHighlights(HighlightRules::defaults(), words);
    QVERIFY(printer.PrintDocument(u"plain line\nan ERROR line\nplain needle here\nDEBUG dim"_s).ok());
    const QList<Page> pages = pageWords(printer.printer().outputFileName());
    QCOMPARE(pages.size(), 1);
    // Ten words and the number. The indices in the rows hold only if pdftotext splits the text in
    // just this way.
    QCOMPARE(pages[0].words.size(), 11); // and the page number
    const QImage page = firstPage(printer.printer().outputFileName());
    QVERIFY(!page.isNull());

    const QRectF box = pages[0].words[word].box;
    // Points times two are pixels of the image. A word's box is drawn in by one pixel on each side
    // to keep its edge out. The other probe is 60 by 4 pixels, starting 40 pixels right of the
    // word at half its height: for a right edge at 100 points it starts at x 240.
    const QRect pixels = probe != Probe::RightOfLine
                             ? QRectF(box.topLeft() * 2, box.bottomRight() * 2).toAlignedRect().adjusted(1, 1, -1, -1)
                             : QRect(int(box.right() * 2) + 40, int(box.center().y() * 2) - 2, 60, 4);
    // The sum of the differences in red, green and blue: 0 for equal colours, 765 between black
    // and white.
    const auto offBy = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
    };
    int matching = 0;
    QColor darkest = Qt::white;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor seen = page.pixelColor(x, y);
            // A difference of up to 6 in all still counts as the same colour, which leaves room
            // for rounding in the PDF and the image.
            matching += offBy(seen, QColor(colour)) <= 6 ? 1 : 0;
            // Starting from white, this ends on the darkest pixel, where a stroke covers the paper
            // most fully.
            if (seen.lightness() < darkest.lightness())
                darkest = seen;
        }
    }
    const int area = pixels.width() * pixels.height();
    // The edges of letters blend with the paper, so only the darkest pixel is compared with the
    // text colour. For a tint, a third of the area is enough, as letters may cover part of it;
    // where none is expected, not one pixel may match.
    if (probe == Probe::Ink)
        QVERIFY2((offBy(darkest, QColor(colour)) <= 12) == tinted, qPrintable(darkest.name()));
    else if (tinted)
        QVERIFY2(matching * 3 >= area, qPrintable(u"%1 of %2"_s.arg(matching).arg(area)));
    else
        QCOMPARE(matching, 0);
}

// Unlike the plain text tests, these need an application object, for fonts and for painting.
QTEST_MAIN(tst_PrinterObject)
#include "tst_printerobject.moc"
