// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "celltable.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <vector>

class LineIndex;
class QPainter;
class QPalette;

// Draws the part of an indexed text that a viewport shows: only the cells
// of the visible lines between the viewport's edges are laid out, so a
// line of millions of units paints as fast at its far end as at its start.
// Glyphs go out as one glyph run per font and colour; a box cell is a
// rectangle with its unit's hex code. The selection is drawn in the
// palette's highlight colours, a selected line end as a space-wide
// highlight after the line. A row may have a text colour of its own.
class TextViewPainter {
public:
    // What the viewport shows, in document terms.
    struct Slice {
        qsizetype firstLine = 0;
        qint64 origin = 0; // pen x at the viewport's left edge, 1/64 px
        int top = 0;       // y of the first line's top edge
        QSize size;        // of the viewport
        qsizetype selectionStart = 0;
        qsizetype selectionEnd = 0;
        qsizetype end = 0; // units shown, from the start: nothing at or past it is drawn
        // Per visible row from firstLine: its text colour, invalid for the
        // palette's (null or short: the palette's).
        const std::vector<QColor> *rowText = nullptr;
        qsizetype rows = -1; // rows drawn; -1: as many as the viewport's height may show
        qsizetype rowCount(int lineHeight) const { return rows >= 0 ? rows : size.height() / lineHeight + 2; }
    };

    TextViewPainter(const LineIndex &index, const CellTable &cells);

    void paint(QPainter &painter, const QPalette &palette, const Slice &slice);

private:
    struct Batch {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Batch &batchFor(qsizetype slot, bool selected);
    qsizetype colourOf(const Slice &slice, qsizetype row);
    void startFrame();
    void layOutLine(const Slice &slice, qsizetype row);
    void addGlyph(const CellTable::Glyph &glyph, QPointF position, bool selected);
    void addBox(const QRectF &cell, int code, bool selected);
    void flush(QPainter &painter, const QPalette &palette);

    const LineIndex &m_index;
    const CellTable &m_cells;
    // For each text colour of the frame (m_colours, the palette's first):
    // plain and selected box digits, then plain and selected glyphs of each
    // font; kept between frames to avoid reallocating.
    std::vector<std::vector<Batch>> m_batches;
    std::vector<QColor> m_colours;
    size_t m_colour = 0; // of the line being laid out
    QList<QRectF> m_boxes[2]; // outlines of plain and selected box cells
    QList<QRectF> m_highlights;
};
