// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textviewpainter.h"

#include "celltable.h"
#include "lineindex.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QRectF>

TextViewPainter::TextViewPainter(const LineIndex &index, const CellTable &cells)
    : m_index(index)
    , m_cells(cells)
{
}

TextViewPainter::Batch &TextViewPainter::batchFor(qsizetype slot, bool selected)
{
    const size_t index = size_t(2 * (slot + 1) + (selected ? 1 : 0));
    if (index >= m_batches.size())
        m_batches.resize(index + 1);
    return m_batches[index];
}

void TextViewPainter::paint(QPainter &painter, const QPalette &pal, const Slice &slice)
{
    const char16_t *s = m_index.text().utf16();
    const qint64 origin = slice.origin;
    const qint64 right = origin + qint64(slice.size.width()) * 64;
    const qsizetype selStart = slice.selectionStart;
    const qsizetype selEnd = slice.selectionEnd;
    const int lineHeight = m_cells.lineHeight();
    const qreal digitWidth = m_cells.boxDigitWidth();

    for (Batch &batch : m_batches) {
        batch.glyphs.clear();
        batch.positions.clear();
    }
    QList<QRectF> boxes[2];
    QList<QRectF> highlights;

    const qsizetype rows = slice.size.height() / lineHeight + 2;
    for (qsizetype row = 0; row < rows && slice.firstLine + row < m_index.lineCount(); ++row) {
        const qsizetype line = slice.firstLine + row;
        const qreal top = slice.top + qreal(row) * lineHeight;
        const qreal baseline = top + m_cells.ascent();
        const qsizetype end = m_index.lineEnd(line);
        qint64 x = 0;
        qsizetype p = m_index.positionAtX(line, origin, false, &x);
        qint64 highlightFrom = -1;
        qint64 highlightTo = -1;
        while (p < end && x < right) {
            int length = 1;
            CellTable::Cell cell;
            const bool tab = s[p] == u'\t';
            const qint64 width =
                tab ? m_cells.nextTabStop(x) - x : (cell = m_cells.cellAt(s, p, end, &length)).advance;
            const bool selected = p >= selStart && p < selEnd;
            if (selected) {
                if (highlightFrom < 0)
                    highlightFrom = x;
                highlightTo = x + width;
            }
            const qreal sx = qreal(x - origin) / 64;
            if (tab) {
                // nothing to draw
            } else if (cell.glyph.kind == CellTable::CellKind::Glyph) {
                Batch &batch = batchFor(cell.glyph.font, selected);
                batch.glyphs.append(cell.glyph.index);
                batch.positions.append(QPointF(sx, baseline));
            } else {
                const qreal w = qreal(width) / 64;
                boxes[selected].append(QRectF(sx + 1.5, top + 1.5, w - 3, lineHeight - 3));
                if (length == 1) {
                    const char16_t code = s[p];
                    Batch &batch = batchFor(-1, selected);
                    const qreal dx = sx + (w - 2 * digitWidth) / 2;
                    const qreal row1 = top + (lineHeight - 1) / 2.0;
                    const qreal row2 = top + lineHeight - 3;
                    for (int d = 0; d < 4; ++d) {
                        batch.glyphs.append(m_cells.boxDigit((code >> (12 - 4 * d)) & 0xF));
                        batch.positions.append(QPointF(dx + (d % 2) * digitWidth, d < 2 ? row1 : row2));
                    }
                }
            }
            x += width;
            p += length;
        }
        // A selected line end shows as a space-wide highlight after the line.
        if (p == end && selStart <= end && selEnd > end) {
            if (highlightFrom < 0)
                highlightFrom = x;
            highlightTo = x + m_cells.spaceAdvance();
        }
        if (highlightFrom >= 0)
            highlights.append(QRectF(qreal(highlightFrom - origin) / 64, top,
                                     qreal(highlightTo - highlightFrom) / 64, lineHeight));
    }

    const QColor highlight = pal.color(QPalette::Highlight);
    for (const QRectF &r : std::as_const(highlights))
        painter.fillRect(r, highlight);
    const QColor colours[2] = {pal.color(QPalette::Text), pal.color(QPalette::HighlightedText)};
    painter.setBrush(Qt::NoBrush);
    for (int selected = 0; selected < 2; ++selected) {
        if (!boxes[selected].isEmpty()) {
            painter.setPen(QPen(colours[selected], 0));
            painter.drawRects(boxes[selected]);
        }
    }
    for (size_t index = 0; index < m_batches.size(); ++index) {
        const Batch &batch = m_batches[index];
        if (batch.glyphs.isEmpty())
            continue;
        const qsizetype slot = qsizetype(index / 2) - 1;
        QGlyphRun run;
        run.setRawFont(slot < 0 ? m_cells.boxFont() : m_cells.font(slot));
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter.setPen(colours[index % 2]);
        painter.drawGlyphRun(QPointF(), run);
    }
}
