// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"
#include "textviewpainter.h"

class CellTable;
class QColor;
class LineIndex;
class QPainter;
class QPalette;

// Marks every match of a finder's pattern on the visible part of each
// visible line of a slice, in the palette's highlight colour made lighter,
// before the text is drawn over it. Reads the lines as the finder does.
class MatchPainter {
public:
    MatchPainter(const LineIndex &index, const CellTable &cells, const Finder::Lines &lines);

    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               const Finder &finder) const;
    // The same in a colour of one's own.
    void paint(QPainter &painter, const TextViewPainter::Slice &slice, const Finder &finder,
               const QColor &colour) const;

private:
    const LineIndex &m_index;
    const CellTable &m_cells;
    const Finder::Lines &m_lines;
};
