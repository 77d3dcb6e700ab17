// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textviewpainter.h"

#include "celltable.h"
#include "lineindex.h"
#include "subpixel.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QRectF>

#include <algorithm>

// Paints the visible lines of a text in two phases. paint() clears the previous frame, then walks
// each row's cells and collects glyphs, box outlines and selection highlights; flush() finally
// draws them grouped by font and colour. The batches, boxes, highlights and colour list are shared
// by these steps, so the frame must be cleared and the colour list reset before a row is laid out,
// and a row's colour chosen before its cells are added.
TextViewPainter::TextViewPainter(const LineIndex &index, const CellTable &cells)
    : m_index(index)
    , m_cells(cells)
{
}

TextViewPainter::Batch &TextViewPainter::batchFor(qsizetype slot, bool selected)
{
    // Selected text keeps the selection's colour.
    const size_t colour = selected ? 0 : m_colour;
    if (colour >= m_batches.size())
        m_batches.resize(colour + 1);
    std::vector<Batch> &batches = m_batches[colour];
    // Each font slot takes two neighbouring entries, plain then selected, and slot -1 is the box
    // digits' font. Slot 0 selected gives 2 * 1 + 1 = 3, which flush() turns back into slot 3 / 2
    // - 1 = 0. The returned reference lasts only until a later call resizes a vector.
    const size_t index = size_t(2 * (slot + 1) + (selected ? 1 : 0));
    if (index >= batches.size())
        batches.resize(index + 1);
    return batches[index];
}

// The index in m_colours of a row's text colour, added when new.
qsizetype TextViewPainter::colourOf(const Slice &slice, qsizetype row)
{
    // Rows without a valid colour of their own use entry 0, the palette's text colour.
    if (!slice.rowText || row >= qsizetype(slice.rowText->size()) || !(*slice.rowText)[size_t(row)].isValid())
        return 0;
    const QColor &colour = (*slice.rowText)[size_t(row)];
    // The search skips entry 0, so the list must already hold it; paint() sees to that.
    const auto found = std::find(m_colours.cbegin() + 1, m_colours.cend(), colour);
    if (found != m_colours.cend())
        return found - m_colours.cbegin();
    m_colours.push_back(colour);
    return qsizetype(m_colours.size()) - 1;
}

void TextViewPainter::paint(QPainter &painter, const QPalette &palette, const Slice &slice)
{
    startFrame();
    const qsizetype rows = slice.rowCount(m_cells.lineHeight());
    m_colours.assign(1, palette.color(QPalette::Text));
    for (qsizetype row = 0; row < rows && slice.firstLine + row < m_index.lineCount(); ++row) {
        const qsizetype start = m_index.lineStart(slice.firstLine + row);
        if (start >= slice.end && start > 0)
            break;
        m_colour = size_t(colourOf(slice, row));
        layOutLine(slice, row);
    }
    flush(painter, palette);
}

void TextViewPainter::startFrame()
{
    // The batches are emptied but stay in place, so flush() has to skip empty ones, and m_batches
    // may hold more colours than the current frame uses.
    for (std::vector<Batch> &batches : m_batches) {
        for (Batch &batch : batches) {
            batch.glyphs.clear();
            batch.positions.clear();
        }
    }
    m_boxes[0].clear();
    m_boxes[1].clear();
    m_highlights.clear();
}

// Lays out the cells of one visible line between the viewport's edges, and
// its selection highlight.
void TextViewPainter::layOutLine(const Slice &slice, qsizetype row)
{
    const qsizetype line = slice.firstLine + row;
    const qint64 right = slice.origin + subpixel::fromPixels(slice.size.width());
    const int lineHeight = m_cells.lineHeight();
    const qreal top = slice.top + qreal(row) * lineHeight;
    const qsizetype lineEnd = m_index.lineEnd(line);
    const qsizetype end = qMin(lineEnd, slice.end);
    qint64 x = 0;
    // Layout begins at the position found for the left edge, with x as its place in the line, so
    // cells scrolled off to the left are not added.
    const qsizetype first = m_index.positionAtX(line, slice.origin, false, &x);
    qint64 highlightFrom = -1;
    qint64 highlightTo = -1;
    const LineIndex::WalkEnd stop = m_index.walk(first, x, end, [&](const LineIndex::CellStep &step) {
        if (step.x >= right)
            return false;
        const bool selected = step.position >= slice.selectionStart && step.position < slice.selectionEnd;
        if (selected) {
            // The selection is one contiguous range, so the first selected cell's left edge and
            // the last one's right edge describe the row's highlight. -1 means no selected cell
            // yet. Tabs count here too, although nothing else is drawn for them.
            if (highlightFrom < 0)
                highlightFrom = step.x;
            highlightTo = step.x + step.width;
        }
        const qreal sx = subpixel::toPixelsF(step.x - slice.origin);
        if (!step.tab && step.cell.glyph.kind == CellTable::CellKind::Glyph)
            addGlyph(step.cell.glyph, QPointF(sx, top + m_cells.ascent()), selected);
        else if (!step.tab)
            addBox(QRectF(sx, top, subpixel::toPixelsF(step.width), lineHeight), step.length == 1 ? step.unit : -1,
                   selected);
        return true;
    });
    // A selected line end shows as a space-wide highlight after the line.
    if (stop.position == lineEnd && slice.selectionStart <= lineEnd && slice.selectionEnd > lineEnd) {
        // The selection must reach past lineEnd: with lineEnd 10, a selection of 4 to 11 gets the
        // extra space and 4 to 10 does not. On an empty line no cell has set the start, so it is
        // taken from where the walk stopped.
        if (highlightFrom < 0)
            highlightFrom = stop.x;
        highlightTo = stop.x + m_cells.spaceAdvance();
    }
    if (highlightFrom >= 0)
        m_highlights.append(QRectF(subpixel::toPixelsF(highlightFrom - slice.origin), top,
                                   subpixel::toPixelsF(highlightTo - highlightFrom), lineHeight));
}

void TextViewPainter::addGlyph(const CellTable::Glyph &glyph, QPointF position, bool selected)
{
    Batch &batch = batchFor(glyph.font, selected);
    batch.glyphs.append(glyph.index);
    batch.positions.append(position);
}

// A box cell: its outline and, for a single unit (code >= 0), the unit's
// four hex digits in two rows.
void TextViewPainter::addBox(const QRectF &cell, int code, bool selected)
{
    const qreal digitWidth = m_cells.boxDigitWidth();
    m_boxes[selected].append(cell.adjusted(1.5, 1.5, -1.5, -1.5));
    if (code < 0)
        return;
    Batch &batch = batchFor(-1, selected);
    // Centres a pair of digits: a cell 20 wide with digits 6 wide leaves 8, so they start 4 from
    // the left.
    const qreal dx = cell.left() + (cell.width() - 2 * digitWidth) / 2;
    const qreal row1 = cell.top() + (cell.height() - 1) / 2.0;
    const qreal row2 = cell.top() + cell.height() - 3;
    for (int d = 0; d < 4; ++d) {
        // Takes the hex digits from the highest down, with shifts 12, 8, 4 and 0: 0x00AD puts 0 0
        // in the upper row and A D in the lower.
        batch.glyphs.append(m_cells.boxDigit((code >> (12 - 4 * d)) & 0xF));
        batch.positions.append(QPointF(dx + (d % 2) * digitWidth, d < 2 ? row1 : row2));
    }
}

// Draws what the lines laid out: highlights, box outlines, then one glyph
// run per font and colour.
void TextViewPainter::flush(QPainter &painter, const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    // Highlights are filled first, as they would otherwise cover the outlines and glyphs.
    for (const QRectF &r : std::as_const(m_highlights))
        painter.fillRect(r, highlight);
    const QColor colours[2] = {palette.color(QPalette::Text), palette.color(QPalette::HighlightedText)};
    painter.setBrush(Qt::NoBrush);
    for (int selected = 0; selected < 2; ++selected) {
        if (!m_boxes[selected].isEmpty()) {
            // Width 0 is a cosmetic pen, one pixel wide whatever the painter's scale.
            painter.setPen(QPen(colours[selected], 0));
            painter.drawRects(m_boxes[selected]);
        }
    }
    // Batches beyond m_colours are left from earlier frames and were emptied by startFrame(), so
    // stopping at the shorter list loses nothing.
    for (size_t colour = 0; colour < m_batches.size() && colour < m_colours.size(); ++colour) {
        const std::vector<Batch> &batches = m_batches[colour];
        for (size_t index = 0; index < batches.size(); ++index) {
            const Batch &batch = batches[index];
            if (batch.glyphs.isEmpty())
                continue;
            const qsizetype slot = qsizetype(index / 2) - 1;
            QGlyphRun run;
            run.setRawFont(slot < 0 ? m_cells.boxFont() : m_cells.font(slot));
            run.setGlyphIndexes(batch.glyphs);
            run.setPositions(batch.positions);
            painter.setPen(index % 2 ? colours[1] : m_colours[colour]);
            // The positions already hold full painter coordinates, so the run is drawn from the
            // origin.
            painter.drawGlyphRun(QPointF(), run);
        }
    }
}
