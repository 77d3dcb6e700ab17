// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "printerobject.h"

#include "celltable.h"
#include "documenttext.h"
#include "highlightcolours.h"
#include "lineindex.h"
#include "subpixel.h"
#include "twips.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qreal EdgeTwips = twips::fromCentimetres(1); // right and bottom margin
constexpr qint64 IndexStepUnits = qint64(1) << 20;     // indexed at a time, ahead of the lines printed

// Lays out the document's lines through the text model, as the text view
// does: the line index splits them, the cell table measures each cell (in
// the print font at the printer's resolution) and sets the tab stops. A
// line wider than the column goes on in the next printed line, its pen back
// at the left margin. The document is indexed as far as the lines printed.
// Highlights are painted under the text as the view paints them.
class PrintedLines {
public:
    // The rules and words, which are not copied, colour the lines unless both are empty.
    PrintedLines(const DocumentBuffer &document, const QFont &font, const QPaintDevice *device, qreal width,
                 const HighlightRules &rules, const WordHighlights &words);

    bool atEnd() const { return m_position >= qsizetype(m_index.document().size()); }
    qsizetype position() const { return m_position; } // where the next printed line begins

    // Lays out the next printed line and draws it in row, its baseline
    // `ascent` below the row's top, its highlights across the row.
    void drawNext(QPainter &painter, const QRectF &row, qreal ascent);

private:
    QColor paintHighlights(QPainter &painter, const QRectF &row, qsizetype to);
    qreal xOf(qsizetype position) const;
    void addCell(const LineIndex::CellStep &step);
    void flush(QPainter &painter, QPointF origin);

    CellTable m_cells;
    LineIndex m_index{m_cells};
    DocumentText m_text; // what the rules and marked texts are found in
    QFont m_font;
    qint64 m_width; // of the column, 1/64 device pixel
    qsizetype m_line = 0;
    qsizetype m_position = 0;
    const HighlightRules *m_rules = nullptr;
    const WordHighlights *m_words = nullptr;
    std::vector<highlightcolours::LineColours> m_ruleColours;
    std::vector<QColor> m_wordColours;
    qsizetype m_ruleLine = -1; // the line m_rule was found for
    qsizetype m_rule = -1;
    std::vector<LineIndex::CellStep> m_steps; // the printed line's cells
    // The printed line's glyphs by font slot, kept between lines to avoid reallocating.
    std::vector<QList<quint32>> m_glyphs;
    std::vector<QList<QPointF>> m_positions;
    QList<QRectF> m_boxes; // stand-ins where no font has U+FFFD
};

PrintedLines::PrintedLines(const DocumentBuffer &document, const QFont &font, const QPaintDevice *device, qreal width,
                           const HighlightRules &rules, const WordHighlights &words)
    : m_text(document)
    , m_font(font)
    , m_width(qint64(qBound<qreal>(0, width * qreal(subpixel::perPixel), 1e15)))
{
    m_cells.setStandIn(U'\uFFFD'); // for what the view shows as a box
    m_cells.setFont(QFont(font, device));
    m_index.begin(document);
    if (rules.isEmpty() && words.isEmpty())
        return;
    const QPalette paper = highlightcolours::paper();
    m_rules = &rules;
    m_words = &words;
    m_ruleColours = highlightcolours::of(rules, paper);
    for (qsizetype i = 0; i < words.size(); ++i)
        m_wordColours.push_back(words.colour(i, paper));
}

void PrintedLines::drawNext(QPainter &painter, const QRectF &row, qreal ascent)
{
    const QPointF origin(row.left(), row.top() + ascent);
    // The line's end is known once the next line is found or the index is complete.
    while (!m_index.isComplete() && m_line + 1 >= m_index.lineCount())
        m_index.indexMore(IndexStepUnits);
    const qsizetype start = m_position;
    const qsizetype end = m_index.lineEnd(m_line);
    m_steps.clear();
    const LineIndex::WalkEnd stop = m_index.walk(start, 0, end, [&](const LineIndex::CellStep &step) {
        if (step.position > start && step.x + step.width > m_width)
            return false; // cut at the margin; the first cell always goes in
        m_steps.push_back(step);
        return true;
    });
    const QColor text = paintHighlights(painter, row, stop.position);
    const QPen pen = painter.pen();
    if (text.isValid())
        painter.setPen(text);
    for (const LineIndex::CellStep &step : m_steps) {
        if (step.tab)
            flush(painter, origin); // the runs of text between tabs are underlined apart
        else
            addCell(step);
    }
    flush(painter, origin);
    painter.setPen(pen);
    if (stop.position < end)
        m_position = stop.position;
    else if (m_line + 1 < m_index.lineCount())
        m_position = m_index.lineStart(++m_line);
    else
        m_position = qsizetype(m_index.document().size());
}

// Paints the tint of the rule the line matches and each marked text on the
// printed line's cells, which end at `to`; returns the rule's text colour.
QColor PrintedLines::paintHighlights(QPainter &painter, const QRectF &row, qsizetype to)
{
    if (!m_rules)
        return {};
    const qsizetype lineStart = m_index.lineStart(m_line);
    if (m_ruleLine != m_line) {
        m_ruleLine = m_line;
        m_rule = m_rules->ruleFor(m_text, lineStart, m_index.lineEnd(m_line));
    }
    const highlightcolours::LineColours line = m_rule >= 0 ? m_ruleColours[size_t(m_rule)]
                                                           : highlightcolours::LineColours{};
    if (line.background.isValid())
        painter.fillRect(row, line.background);
    const qsizetype from = m_position;
    for (qsizetype i = 0; i < m_words->size(); ++i) {
        const Finder &finder = m_words->finder(i);
        // A match begun on the printed line before may reach into this one.
        const qsizetype start = qMax(lineStart, from - finder.pattern().size());
        finder.scan(m_text, start, to, [&](const Finder::Match &match) {
            const qreal a = xOf(qMax(match.position, from));
            const qreal b = xOf(qMin(match.end(), to));
            if (b > a)
                painter.fillRect(QRectF(row.left() + a, row.top(), b - a, row.height()), m_wordColours[size_t(i)]);
            return true;
        });
    }
    return line.text;
}

// The pen x of a position on the printed line, from its left end.
qreal PrintedLines::xOf(qsizetype position) const
{
    const auto cell = std::lower_bound(m_steps.begin(), m_steps.end(), position,
                                       [](const LineIndex::CellStep &step, qsizetype p) { return step.position < p; });
    if (cell != m_steps.end())
        return subpixel::toPixelsF(cell->x);
    return m_steps.empty() ? 0 : subpixel::toPixelsF(m_steps.back().x + m_steps.back().width);
}

// A glyph at its cell's pen position, from the line's origin.
void PrintedLines::addCell(const LineIndex::CellStep &step)
{
    const CellTable::Glyph &glyph = step.cell.glyph;
    const qreal x = subpixel::toPixelsF(step.x);
    if (glyph.kind == CellTable::CellKind::Box) {
        m_boxes.append(QRectF(x, -m_cells.ascent(), subpixel::toPixelsF(step.width), m_cells.ascent()));
        return;
    }
    const size_t slot = glyph.font;
    if (slot >= m_glyphs.size()) {
        m_glyphs.resize(slot + 1);
        m_positions.resize(slot + 1);
    }
    m_glyphs[slot].append(glyph.index);
    m_positions[slot].append(QPointF(x, 0));
}

// One glyph run a font, with the font's underline and strikeout, which
// begin where the run is drawn: at its first glyph.
void PrintedLines::flush(QPainter &painter, QPointF origin)
{
    for (size_t slot = 0; slot < m_glyphs.size(); ++slot) {
        if (m_glyphs[slot].isEmpty())
            continue;
        const QPointF first = m_positions[slot].constFirst();
        for (QPointF &position : m_positions[slot])
            position -= first;
        QGlyphRun run;
        run.setRawFont(m_cells.font(qsizetype(slot)));
        run.setGlyphIndexes(m_glyphs[slot]);
        run.setPositions(m_positions[slot]);
        run.setUnderline(m_font.underline());
        run.setStrikeOut(m_font.strikeOut());
        painter.drawGlyphRun(origin + first, run);
        m_glyphs[slot].clear();
        m_positions[slot].clear();
    }
    if (!m_boxes.isEmpty()) {
        for (QRectF &box : m_boxes)
            box.translate(origin);
        painter.drawRects(m_boxes);
        m_boxes.clear();
    }
}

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

void PrinterObject::setHighlights(HighlightRules rules, WordHighlights words)
{
    m_rules = std::move(rules);
    m_words = std::move(words);
}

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

Result<void> PrinterObject::PrintDocument(const DocumentBuffer &document, const Progress &progress)
{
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

    PrintedLines lines(document, bodyFont, &m_printer, pageWidth - edge - left, m_rules, m_words);
    for (int page = 1;; ++page) {
        qreal y = top;
        do {
            if (lines.atEnd())
                break;
            lines.drawNext(painter, QRectF(left, y, pageWidth - edge - left, lineHeight), metrics.ascent());
            y += lineHeight;
        } while (y + metrics.height() <= bodyBottom);

        painter.setFont(footFont);
        painter.drawText(QRectF(0, footTop, pageWidth, lineHeight), Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(page));

        // A page of a file found changed on disk may hold units of no version.
        Result<void> going = document.checkReadable();
        if (going && !lines.atEnd() && progress && !progress(lines.position(), qsizetype(document.size())))
            going = Error{target, u"Printing was cancelled"_s};
        if (!going) {
            m_printer.abort();
            painter.end();
            return going;
        }
        if (lines.atEnd())
            break;
        if (!m_printer.newPage()) {
            painter.end();
            return Error{target, u"Page %1 could not be started"_s.arg(page + 1)};
        }
    }

    if (!painter.end() || m_printer.printerState() == QPrinter::Error)
        return Error{target, u"The print job could not be finished"_s};
    return {};
}
