// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

#include <QColor>
#include <QString>

#include <vector>

// One way of colouring whole lines: every line holding a match of pattern
// (found as the Finder finds it, with the same options) gets a tint behind
// it or its text in a colour.
struct HighlightRule {
    enum class Kind { Background, Text };
    // The built-in tints follow the palette (see highlightcolours.h); Own
    // takes colour.
    enum class Tint { Error, Warning, Dim, Own };

    QString pattern;
    Finder::Options options;
    Kind kind = Kind::Background;
    Tint tint = Tint::Own;
    QColor colour; // for Tint::Own
};

// The rules of a view, first match wins. A line is judged by its first
// ScanUnits units only, so a line of millions of units paints as fast as a
// short one.
class HighlightRules {
public:
    static constexpr qsizetype ScanUnits = 4096;

    // ERROR, FATAL, CRIT: red behind the line; WARN, WARNING: amber;
    // DEBUG, TRACE: grey text. Whole words, in capitals.
    static HighlightRules defaults();

    // Appends a rule; one whose pattern finds nothing (empty, or an invalid
    // expression: then error says why) is refused.
    bool add(const HighlightRule &rule, QString *error = nullptr);
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const HighlightRule &rule(qsizetype index) const { return m_entries[size_t(index)].rule; }

    // The first rule that matches the line of text that runs from start to
    // end (where its line end, if any, begins), or -1.
    qsizetype ruleFor(const Finder::Text &text, qsizetype start, qsizetype end) const;

private:
    struct Entry {
        HighlightRule rule;
        Finder finder;
    };
    std::vector<Entry> m_entries;
};
