// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchpainter.h"

#include "celltable.h"
#include "documenttext.h"
#include "lineindex.h"
#include "matchcounter.h"
#include "subpixel.h"
#include "wordhighlights.h"

#include <QPainter>
#include <QPalette>

#include <optional>

// Fills a rectangle for each match found in the visible part of the text. The paint() overloads
// differ in where matches come from: the counter's list, with a fresh search past the point it
// reaches, or a search alone for a single finder and for highlighted words. paintLines() is the
// shared part: it works out which stretch of each visible line is in view, asks the overload's
// callback for the matches there and turns each into pixels.
MatchPainter::MatchPainter(const LineIndex &index, const CellTable &cells)
    : m_index(index)
    , m_cells(cells)
{
}

void MatchPainter::paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
                         const MatchCounter &matches) const
{
    if (matches.count() == 0)
        return;
    QColor colour = palette.color(QPalette::Highlight);
    colour.setAlpha(80);
    std::optional<DocumentText> text;
    paintLines(painter, slice, colour, [&](qsizetype line, qsizetype from, qsizetype to, const Visit &visit) {
        matches.forEachIn(from, to, visit);
        // Those the counter did not keep are found again on the visible lines.
        if (to <= matches.keptBefore())
            return;
        // Created for the first line that needs a search and shared by the lines after it; a view
        // the list covers entirely never needs it.
        if (!text)
            text.emplace(m_index.document());
        searchLine(*text, matches.finder(), line, qMax(from, matches.keptBefore()), to, visit);
    });
}

void MatchPainter::paint(QPainter &painter, const TextViewPainter::Slice &slice, const Finder &finder,
                         const QColor &colour) const
{
    if (!finder.isSearchable())
        return;
    const DocumentText text(m_index.document());
    paintLines(painter, slice, colour, [&](qsizetype line, qsizetype from, qsizetype to, const Visit &visit) {
        searchLine(text, finder, line, from, to, visit);
    });
}

// The search is confined to the stretch in view, which keeps painting cheap on very long lines.
// With a pattern of 5 units and from at 100 it starts at 95, or at the line's start if that comes
// later.
void MatchPainter::searchLine(const DocumentText &text, const Finder &finder, qsizetype line, qsizetype from,
                              qsizetype to, const Visit &visit) const
{
    // Matches that begin left of the edge may still reach into view.
    const qsizetype start = qMax(m_index.lineStart(line), from - finder.pattern().size());
    finder.scan(text, start, to, [&visit](const Finder::Match &match) {
        visit(match);
        return true;
    });
}

void MatchPainter::paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
                         const WordHighlights &words) const
{
    // One pass per word, so where matches of two words overlap, the later word's colour is painted
    // over the earlier one's.
    for (qsizetype i = 0; i < words.size(); ++i)
        paint(painter, slice, words.finder(i), words.colour(i, palette));
}

void MatchPainter::paintLines(QPainter &painter, const TextViewPainter::Slice &slice, const QColor &colour,
                              const MatchesIn &matchesIn) const
{
    const int lineHeight = m_cells.lineHeight();
    const qsizetype rows = slice.rowCount(lineHeight);
    const qsizetype last = qMin(slice.firstLine + rows, m_index.lineCount());
    // Pen positions and slice.origin are in subpixels, so the width in pixels is converted before
    // it is added.
    const qint64 right = slice.origin + subpixel::fromPixels(slice.size.width());
    for (qsizetype line = slice.firstLine; line < last; ++line) {
        const qint64 top = slice.top + (line - slice.firstLine) * lineHeight;
        // A position's x in the viewport, as the caret is placed.
        const auto xOf = [&](qsizetype position) {
            constexpr qint64 limit = 1 << 30;
            // Bounded while still 64 bits wide, since a match in a very long line can begin or end
            // farther away than an int can hold.
            return int(qBound(-limit, subpixel::toPixelsRound(m_index.xAt(line, position) - slice.origin), limit));
        };
        const qsizetype from = m_index.positionAtX(line, slice.origin, true);
        // The nearest boundary may lie left of the edge: with the edge a third into the cell at 50
        // it is 50, and the extra unit moves the end to 51, so a match beginning in that cell is
        // included.
        const qsizetype to = qMin(m_index.lineEnd(line), m_index.positionAtX(line, right, true) + 1);
        matchesIn(line, from, to, [&](const Finder::Match &match) {
            const int a = xOf(qMax(match.position, m_index.lineStart(line)));
            const int b = xOf(qMin(match.end(), m_index.lineEnd(line)));
            // QRect's corner points are both inside the rectangle, hence the two subtractions: a =
            // 10 and b = 30 fill pixels 10 to 29, 20 wide.
            painter.fillRect(QRect(QPoint(a, int(top)), QPoint(b - 1, int(top) + lineHeight - 1)), colour);
        });
    }
}
