// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "textviewpainter.h"

class CellTable;
class LineIndex;
class MatchCounter;
class QPainter;
class QPalette;

// Marks every counted match on the visible part of each visible line of a
// slice, in the palette's highlight colour made lighter, before the text is
// drawn over it. It searches nothing itself: the counter has the matches
// (and finds them off the window's thread).
class MatchPainter {
public:
    MatchPainter(const LineIndex &index, const CellTable &cells);

    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               const MatchCounter &matches) const;

private:
    const LineIndex &m_index;
    const CellTable &m_cells;
};
