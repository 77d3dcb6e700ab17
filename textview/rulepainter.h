// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "highlightrules.h"
#include "textviewpainter.h"

#include <QColor>

#include <vector>

class CellTable;
class LineIndex;
class QPainter;
class QPalette;

// Colours the visible lines of a slice by the view's highlight rules: a
// rule's tint across the viewport behind the line, before the text is drawn,
// or a text colour for the TextViewPainter. Only visible lines are judged.
class RulePainter {
public:
    RulePainter(const LineIndex &index, const CellTable &cells);

    void setRules(HighlightRules rules) { m_rules = std::move(rules); }
    const HighlightRules &rules() const { return m_rules; }

    // Fills the tints and sets rowText to each visible row's text colour.
    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               std::vector<QColor> &rowText) const;

private:
    const LineIndex &m_index;
    const CellTable &m_cells;
    HighlightRules m_rules = HighlightRules::defaults();
};
