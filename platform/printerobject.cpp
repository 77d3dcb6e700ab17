// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "printerobject.h"

#include "twips.h"
#include "unitshape.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal EdgeTwips = twips::fromCentimetres(1); // right and bottom margin
constexpr int TabWidthInSpaces = 8;

// Whether the font, or one Qt falls back on, has a glyph for u.
bool canShow(const QFont &font, QPaintDevice *device, char16_t u)
{
    QTextLayout layout(QString(QChar(u)), font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return !runs.isEmpty() && !runs.first().glyphIndexes().contains(0);
}

// What a unit prints as: its control picture when the fonts have them, and
// U+FFFD for every other stand-in UnitShape names (the view draws a box).
// Tabs, line ends and surrogate pairs are the caller's business.
char16_t visibleUnit(char16_t u, bool controlPictures)
{
    const UnitShape shape = UnitShape::of(u);
    if (shape.kind == UnitShape::Kind::Itself)
        return u;
    if (shape.kind == UnitShape::Kind::ControlPicture && controlPictures)
        return char16_t(shape.shown);
    return u'\uFFFD';
}

// Cuts the document into printed lines of at most one column's width and
// draws them. Holds the text of a single printed line at a time.
class LinePrinter {
public:
    LinePrinter(const QFont &font, QPaintDevice *device, qreal width)
        : m_metrics(font, device), m_width(width),
          m_tab(std::max<qreal>(1, TabWidthInSpaces * m_metrics.horizontalAdvance(u' '))),
          m_sumIsShaped(QFontInfo(font).fixedPitch() || !font.kerning()),
          m_controlPictures(canShow(font, device, u'\u2400')), m_advance(0x10000, -1.f)
    {
    }

    // Reads the printed line that begins at pos; returns where the next begins.
    qsizetype take(QStringView text, qsizetype pos)
    {
        m_line.clear();
        m_simple = true;
        qsizetype i = pos;
        // Greedy cut on per-character advances, which cost a table look-up...
        Stop stop = fill(text, i, 0);
        if (m_sumIsShaped && m_simple)
            return stop.next;
        // ...then fitted to the shaped line, which kerning makes narrower and
        // complex scripts either way: fill the room the shaping left, and give
        // characters back while the line is too wide.
        for (int round = 0; round < 4 && stop.full; ++round) {
            const qreal width = shapedWidth();
            if (width > m_width)
                break;
            const qsizetype before = i;
            stop = fill(text, i, width);
            if (i == before)
                break;
        }
        const qsizetype filled = m_line.size();
        while (m_line.size() > 1 && shapedWidth() > m_width) {
            const qsizetype size = m_line.size();
            const bool pair = m_line[size - 1].isLowSurrogate() && m_line[size - 2].isHighSurrogate();
            if (pair && size == 2)
                break;
            m_line.chop(pair ? 2 : 1);
        }
        return m_line.size() == filled ? stop.next : pos + m_line.size();
    }

    // Draws the line taken last with its left end at x and its baseline at y.
    void draw(QPainter &painter, qreal x, qreal y) const
    {
        forEachSegment([&](QStringView segment, qreal at) {
            if (!segment.isEmpty())
                painter.drawText(QPointF(x + at, y), QString::fromRawData(segment.data(), segment.size()));
        });
    }

private:
    struct Stop {
        bool full;      // cut at the right margin, not at a line end or the end
        qsizetype next; // where the next printed line begins
    };

    // Appends text from i to the line while its advances, from x on, stay
    // within the width; the first character of a line always goes in.
    Stop fill(QStringView text, qsizetype &i, qreal x)
    {
        const qsizetype n = text.size();
        while (i < n) {
            const char16_t u = text[i].unicode();
            if (u == u'\n' || u == u'\r')
                return {false, i + 1 + (u == u'\r' && i + 1 < n && text[i + 1] == u'\n')};
            qsizetype len = 1;
            qreal advance;
            if (u == u'\t') {
                advance = nextTab(x) - x;
            } else if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
                len = 2;
                advance = m_metrics.horizontalAdvance(QString::fromRawData(text.data() + i, 2));
            } else {
                advance = advanceOf(u);
            }
            if (x + advance > m_width && !m_line.isEmpty())
                return {true, i};
            if (len == 2) {
                m_line.append(text.sliced(i, 2));
                m_simple = false;
            } else {
                const QChar c = u == u'\t' ? QChar(u) : shown(u);
                m_line.append(c);
                m_simple = m_simple && c.unicode() < 0x300;
            }
            x += advance;
            i += len;
        }
        return {false, n};
    }

    qreal nextTab(qreal x) const { return (std::floor(x / m_tab) + 1) * m_tab; }

    // A unit outside a surrogate pair, as printed.
    QChar shown(char16_t u) const
    {
        return QChar(visibleUnit(u, m_controlPictures));
    }

    qreal advanceOf(char16_t u)
    {
        float &cached = m_advance[u];
        if (cached < 0)
            cached = float(m_metrics.horizontalAdvance(shown(u)));
        return cached;
    }

    // Calls f(segment, x) for the runs between tabs, x from the left margin;
    // returns the width up to the end of the last run or tab.
    template <typename F>
    qreal forEachSegment(F f) const
    {
        const QStringView line(m_line);
        qreal x = 0;
        qsizetype start = 0;
        for (;;) {
            const qsizetype tab = line.indexOf(u'\t', start);
            const QStringView segment = line.sliced(start, (tab < 0 ? line.size() : tab) - start);
            f(segment, x);
            if (!segment.isEmpty())
                x += m_metrics.horizontalAdvance(QString::fromRawData(segment.data(), segment.size()));
            if (tab < 0)
                return x;
            x = nextTab(x);
            start = tab + 1;
        }
    }

    qreal shapedWidth() const
    {
        return forEachSegment([](QStringView, qreal) {});
    }

    QFontMetricsF m_metrics;
    qreal m_width;
    qreal m_tab;
    bool m_sumIsShaped; // the font's advances add up to its shaped width below U+0300
    bool m_simple = true; // the line holds only units below U+0300
    bool m_controlPictures;
    std::vector<float> m_advance; // by UTF-16 unit; negative: not measured yet
    QString m_line;
};

// Why the job could not start. The printer says nothing, so for a file the
// reason is asked of the file system.
QString startFailure(const QString &file)
{
    if (!file.isEmpty()) {
        QFile probe(file);
        const bool existed = probe.exists();
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return probe.errorString();
        probe.close();
        if (!existed)
            probe.remove();
    }
    return u"The print job could not be started"_s;
}

} // namespace

PrinterObject::PrinterObject() : m_printer(QPrinter::HighResolution) {}

QFont PrinterObject::font() const
{
    QFont font;
    if (!FontName.isEmpty())
        font.setFamily(FontName);
    if (FontSize > 0)
        font.setPointSizeF(FontSize);
    font.setBold(FontBold);
    font.setItalic(FontItalic);
    font.setUnderline(FontUnderline);
    font.setStrikeOut(FontStrikethru);
    return font;
}

namespace {

// The units of a document around a print position: a text in memory whole,
// a file in windows reaching at least Ahead units past the position, more
// than any printed line holds.
class TextWindow {
public:
    static constexpr qsizetype Ahead = qsizetype(1) << 16;

    explicit TextWindow(const DocumentBuffer &document)
        : m_document(document)
    {
        if (!document.isInFile())
            m_units = document.memoryText();
    }

    // The window holding pos; *start gets the document position of its first unit.
    QStringView at(qsizetype pos, qsizetype *start)
    {
        const qsizetype size = qsizetype(m_document.size());
        if (m_document.isInFile() && (pos < m_start || (pos + Ahead > m_start + m_units.size() && m_start + m_units.size() < size))) {
            m_start = pos;
            m_units = m_document.text(pos, qMin(size - pos, 16 * Ahead));
        }
        *start = m_start;
        return m_units;
    }

private:
    const DocumentBuffer &m_document;
    QString m_units;
    qsizetype m_start = 0;
};

} // namespace

Result<void> PrinterObject::PrintDocument(const DocumentBuffer &document, const Progress &progress)
{
    const qsizetype total = qsizetype(document.size());
    TextWindow window(document);
    const QString file = m_printer.outputFileName();
    const QString target = file.isEmpty() ? m_printer.printerName() : file;

    QPainter painter;
    if (!painter.begin(&m_printer))
        return Error{target, startFailure(file)};

    const qreal dotsPerTwip = m_printer.resolution() / twips::perInch;
    const QFont bodyFont = font();
    QFont footFont = bodyFont;
    footFont.setUnderline(false);
    footFont.setStrikeOut(false);
    const QFontMetricsF metrics(bodyFont, &m_printer);

    // Device pixels, from the top-left of the printable area.
    const qreal pageWidth = m_printer.width();
    const qreal left = CurrentX * dotsPerTwip;
    const qreal top = CurrentY * dotsPerTwip;
    const qreal edge = EdgeTwips * dotsPerTwip;
    const qreal lineHeight = metrics.lineSpacing();
    const qreal footTop = m_printer.height() - edge - lineHeight;
    const qreal bodyBottom = footTop - lineHeight;

    LinePrinter lines(bodyFont, &m_printer, pageWidth - edge - left);
    qsizetype pos = 0;
    for (int page = 1;; ++page) {
        painter.setFont(bodyFont);
        qreal y = top;
        do {
            if (pos >= total)
                break;
            qsizetype start = 0;
            const QStringView text = window.at(pos, &start);
            pos = start + lines.take(text, pos - start);
            lines.draw(painter, left, y + metrics.ascent());
            y += lineHeight;
        } while (y + metrics.height() <= bodyBottom);

        painter.setFont(footFont);
        painter.drawText(QRectF(0, footTop, pageWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(page));

        if (pos >= total)
            break;
        if (progress && !progress(pos, total)) {
            m_printer.abort();
            painter.end();
            return Error{target, u"Printing was cancelled"_s};
        }
        if (!m_printer.newPage()) {
            painter.end();
            return Error{target, u"Page %1 could not be started"_s.arg(page + 1)};
        }
    }

    if (!painter.end() || m_printer.printerState() == QPrinter::Error)
        return Error{target, u"The print job could not be finished"_s};
    return {};
}
