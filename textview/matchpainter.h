// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"
#include "textviewpainter.h"

#include <functional>

class CellTable;
class DocumentText;
class QColor;
class LineIndex;
class MatchCounter;
class QPainter;
class QPalette;
class WordHighlights;

// Marks matches on the visible part of each visible line of a slice, before
// the text is drawn over it: those a counter has counted (it finds them off
// the window's thread; past those it keeps, they are searched for as they
// are painted), in the palette's highlight colour made lighter, or
// those a finder finds on the visible lines alone, searched as they are
// painted, in a colour of one's own (the WordHighlights' texts).
class MatchPainter {
public:
    MatchPainter(const LineIndex &index, const CellTable &cells);

    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               const MatchCounter &matches) const;
    // Searches the visible lines of the view's document with finder.
    void paint(QPainter &painter, const TextViewPainter::Slice &slice, const Finder &finder,
               const QColor &colour) const;
    // Each marked text in its colour, the first one lowest.
    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               const WordHighlights &words) const;

private:
    using Visit = std::function<void(const Finder::Match &)>;
    // Calls visit with each match on the visible units [from, to) of a line.
    using MatchesIn = std::function<void(qsizetype line, qsizetype from, qsizetype to, const Visit &visit)>;
    void paintLines(QPainter &painter, const TextViewPainter::Slice &slice, const QColor &colour,
                    const MatchesIn &matchesIn) const;
    // The matches finder finds on the visible units [from, to) of a line.
    void searchLine(const DocumentText &text, const Finder &finder, qsizetype line, qsizetype from, qsizetype to,
                    const Visit &visit) const;

    const LineIndex &m_index;
    const CellTable &m_cells;
};
