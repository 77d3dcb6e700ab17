// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "awkwardtexts.h"
#include "celltable.h"
#include "finder.h"
#include "linefilter.h"
#include "lineindex.h"
#include "unicodefile.h"

#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lines = QList<qsizetype>;

class StringText : public Finder::Text {
public:
    explicit StringText(QStringView text)
        : m_text(text)
    {
    }
    qsizetype size() const override { return m_text.size(); }
    QStringView read(qsizetype from, qsizetype to) const override { return m_text.sliced(from, to - from); }

private:
    QStringView m_text;
};

// Each line's [start, end), split at LF, CR LF and a lone CR.
QList<std::pair<qsizetype, qsizetype>> lineSpans(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines.append({start, i});
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append({start, text.size()});
    return lines;
}

// The lines in which the Finder, given each line alone, finds a match.
Lines reference(const QString &text, const QString &pattern, Finder::Options options, bool invert)
{
    Finder finder;
    finder.setPattern(pattern, options);
    Lines lines;
    if (pattern.isEmpty())
        return lines;
    const auto spans = lineSpans(text);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const StringText line(QStringView(text).sliced(spans[i].first, spans[i].second - spans[i].first));
        if (finder.findNext(line, 0).isValid() != invert)
            lines.append(i);
    }
    return lines;
}

Lines found(const LineFilter &filter)
{
    Lines lines;
    for (qsizetype i = 0; i < filter.count(); ++i)
        lines.append(filter.lineAt(i));
    return lines;
}

Lines filtered(const DocumentBuffer &document, const LineFilter::Pattern &pattern, qsizetype pieceUnits,
               int workers = 3)
{
    LineFilter filter;
    filter.setPieceUnits(pieceUnits);
    filter.setWorkerThreads(workers);
    filter.start(pattern, document);
    filter.finish();
    return found(filter);
}

// Texts whose line ends, pairs and anchors fall on every kind of boundary.
void addFilterTexts()
{
    addAwkwardTexts();
    QTest::newRow("lone CR") << u"ab\rcab\r\rb"_qs;
    QTest::newRow("CR at the end") << u"xab\r"_qs;
    QTest::newRow("LF at the end") << u"ab\n"_qs;
    QTest::newRow("mixed ends") << u"a\r\nb\n\rc\r\r\nab\n\nb a"_qs;
    QTest::newRow("empty lines") << u"\n\n\na\n\n"_qs;
    QTest::newRow("pair around an end") << QString::fromUtf8("\xF0\x9F\x98\x80\na\xF0\x9F\x98\x80 b\r\n\xF0\x9F\x98\x80");
    QTest::newRow("words") << u"ab abc\nabab ab_\n(ab)\nxab ab\nAB\n"_qs;
    QTest::newRow("log") << u"1 INFO start\r\n2 ERROR disk\r\n3 WARN slow\r\n4 error again\r\n5 ERRORS\r\n"_qs;
}

} // namespace

class tst_LineFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesReference_data();
    void matchesReference();
};

void tst_LineFilter::matchesReference_data()
{
    QTest::addColumn<QString>("text");
    addFilterTexts();
}

// Every pattern, inverted or not, over pieces from one unit to more than
// the text, in memory and in a file: the lines the Finder finds line by line.
void tst_LineFilter::matchesReference()
{
    QFETCH(QString, text);
    struct Case {
        const char *name;
        QString pattern;
        int options;
    };
    const Case cases[] = {
        {"literal a", u"a"_qs, Finder::NoOptions},
        {"literal ab case", u"ab"_qs, Finder::MatchCase},
        {"literal ab words", u"ab"_qs, Finder::WholeWords},
        {"literal error", u"error"_qs, Finder::NoOptions},
        {"literal ERROR words case", u"ERROR"_qs, Finder::WholeWords | Finder::MatchCase},
        {"regex ^a", u"^a"_qs, Finder::RegularExpression},
        {"regex b$", u"b$"_qs, Finder::RegularExpression | Finder::MatchCase},
        {"regex ^$", u"^$"_qs, Finder::RegularExpression},
        {"regex ERR(OR)?", u"ERR(OR)?"_qs, Finder::RegularExpression | Finder::MatchCase},
        {"regex a[b] words", u"a[b]"_qs, Finder::RegularExpression | Finder::WholeWords},
        {"regex any", u"."_qs, Finder::RegularExpression},
        {"regex lookbehind", u"(?<=a)b"_qs, Finder::RegularExpression},
        {"regex surrogate", u"\\x{FFFD}|\\x{1F600}"_qs, Finder::RegularExpression},
        {"zero unit", QString(QChar(0)), Finder::MatchCase},
        {"line end in literal", u"a\nb"_qs, Finder::NoOptions},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.uni"_qs);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    file.close();
    auto opened = UnicodeFile::open(path, 7, 3);
    QVERIFY(opened.ok());
    const DocumentBuffer inFile{UnicodeDocument(opened.value())};
    for (const Case &c : cases) {
        for (const bool invert : {false, true}) {
            const LineFilter::Pattern pattern{c.pattern, Finder::Options(c.options), invert};
            const Lines expected = reference(text, c.pattern, pattern.options, invert);
            for (const qsizetype pieces : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(1000)}) {
                const QByteArray what = QByteArray(c.name) + (invert ? " inverted" : "") + ", pieces of "
                    + QByteArray::number(pieces);
                QVERIFY2(filtered(DocumentBuffer(text), pattern, pieces) == expected, what.constData());
                QVERIFY2(filtered(inFile, pattern, pieces) == expected, (what + " in a file").constData());
            }
        }
    }
}

QTEST_MAIN(tst_LineFilter)
#include "tst_linefilter.moc"
