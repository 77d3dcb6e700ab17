// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "highlightrules.h"
#include "textviewpainter.h"

#include <QColor>
#include <QStringList>

#include <vector>

class CellTable;
class InfoBar;
class LineIndex;
class QPainter;
class QPalette;

// Colours the visible lines of a slice by the view's highlight rules: a
// rule's tint across the viewport behind the line, before the text is drawn,
// or a text colour for the TextViewPainter. Only visible lines are judged.
// A rule found too costly while painting is switched off (see HighlightRules)
// and named in a note on the view's info bar.
class RulePainter {
public:
    RulePainter(const LineIndex &index, const CellTable &cells);

    // Takes the notes of the rules it had off the bar first.
    void setRules(HighlightRules rules, InfoBar *bar = nullptr);
    const HighlightRules &rules() const { return m_rules; }

    // Fills the tints and sets rowText to each visible row's text colour.
    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               std::vector<QColor> &rowText) const;

    // Whether a rule was switched off since the last postNotes(): a note for
    // each such rule, posted when painting is over.
    bool hasNewNotes() const { return m_rules.switchedOffCount() > m_noteTopics.size(); }
    void postNotes(InfoBar &bar);

private:
    const LineIndex &m_index;
    const CellTable &m_cells;
    HighlightRules m_rules = HighlightRules::defaults();
    QStringList m_noteTopics; // the info bar's topics of the notes posted, one a rule
};
