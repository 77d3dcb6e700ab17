// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchpainter.h"

#include "celltable.h"
#include "lineindex.h"
#include "subpixel.h"

#include <QPainter>
#include <QPalette>

MatchPainter::MatchPainter(const LineIndex &index, const CellTable &cells, const Finder::Lines &lines)
    : m_index(index)
    , m_cells(cells)
    , m_lines(lines)
{
}

void MatchPainter::paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
                         const Finder &finder) const
{
    QColor colour = palette.color(QPalette::Highlight);
    colour.setAlpha(80);
    paint(painter, slice, finder, colour);
}

void MatchPainter::paint(QPainter &painter, const TextViewPainter::Slice &slice, const Finder &finder,
                         const QColor &colour) const
{
    if (!finder.isSearchable())
        return;
    const int lineHeight = m_cells.lineHeight();
    const qsizetype rows = slice.size.height() / lineHeight + 2;
    const qsizetype last = qMin(slice.firstLine + rows, m_index.lineCount());
    const qint64 right = slice.origin + subpixel::fromPixels(slice.size.width());
    for (qsizetype line = slice.firstLine; line < last; ++line) {
        const qsizetype start = m_index.lineStart(line);
        const qint64 top = slice.top + (line - slice.firstLine) * lineHeight;
        // A position's x in the viewport, as the caret is placed.
        const auto xOf = [&](qsizetype position) {
            constexpr qint64 limit = 1 << 30;
            return int(qBound(-limit, subpixel::toPixelsRound(m_index.xAt(line, position) - slice.origin), limit));
        };
        // Matches that begin left of the edge may still reach into view.
        const qsizetype from = m_index.positionAtX(line, slice.origin, true) - start - finder.pattern().size();
        const qsizetype to = m_index.positionAtX(line, right, true) - start + 1;
        finder.scanLine(m_lines, line, qMax<qsizetype>(0, from), to, [&](const Finder::Match &match) {
            const int a = xOf(start + match.column);
            const int b = xOf(start + match.column + match.length);
            painter.fillRect(QRect(QPoint(a, int(top)), QPoint(b - 1, int(top) + lineHeight - 1)), colour);
            return true;
        });
    }
}
