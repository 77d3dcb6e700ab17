// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "rulepainter.h"

#include "celltable.h"
#include "documenttext.h"
#include "highlightcolours.h"
#include "infobar.h"
#include "lineindex.h"
#include "translate.h"

#include <QPainter>
#include <QPalette>

// Judges the visible lines by the highlight rules, filling tints itself and handing text colours
// back through rowText. Painting posts no notes: a rule switched off meanwhile shows in
// hasNewNotes(), and postNotes() names it afterwards. m_noteTopics remembers the notes posted, so
// a rule is named once and setRules() can clear its note. The index and cells are held by
// reference and must outlive the painter.
RulePainter::RulePainter(const LineIndex &index, const CellTable &cells)
    : m_index(index)
    , m_cells(cells)
{
}

void RulePainter::setRules(HighlightRules rules, InfoBar *bar)
{
    for (const QString &topic : std::as_const(m_noteTopics)) {
        if (bar)
            bar->clear(topic);
    }
    // Topics go by index, so one left over would keep a new rule at that index from being noted.
    m_noteTopics.clear();
    m_rules = std::move(rules);
}

void RulePainter::postNotes(InfoBar &bar)
{
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        const QString topic = QStringLiteral("highlight rule %1").arg(i);
        if (!m_rules.isSwitchedOff(i) || m_noteTopics.contains(topic))
            continue;
        m_noteTopics << topic;
        bar.post(topic, InfoBar::Level::Warning,
                 quorvale::tr("Highlight rule %1 is too costly and was switched off").arg(m_rules.numberOf(i)), {},
                 m_rules.rule(i).pattern);
    }
}

void RulePainter::paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
                        std::vector<QColor> &rowText) const
{
    // Cleared even with no rules, or the last frame's colours would stay.
    rowText.clear();
    if (m_rules.isEmpty())
        return;
    const int lineHeight = m_cells.lineHeight();
    const qsizetype rows = qMin<qsizetype>(slice.rowCount(lineHeight), m_index.lineCount() - slice.firstLine);
    // The colours of each rule, worked out once a frame.
    const std::vector<highlightcolours::LineColours> colours = highlightcolours::of(m_rules, palette);
    const DocumentText text(m_index.document());
    for (qsizetype row = 0; row < rows; ++row) {
        const qsizetype index = slice.firstLine + row;
        // A line starting at 0 is still judged when slice.end is 0.
        if (m_index.lineStart(index) >= slice.end && m_index.lineStart(index) > 0)
            break; // past the units shown, as the text itself stops there
        const qsizetype rule = m_rules.ruleFor(text, m_index.lineStart(index), m_index.lineEnd(index));
        if (rule < 0) {
            // An invalid colour holds the row's place, so that rowText stays in step with the
            // rows.
            rowText.emplace_back();
            continue;
        }
        const highlightcolours::LineColours &line = colours[size_t(rule)];
        if (line.background.isValid())
            painter.fillRect(QRect(0, slice.top + int(row) * lineHeight, slice.size.width(), lineHeight),
                             line.background);
        rowText.push_back(line.text);
    }
}
