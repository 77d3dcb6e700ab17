// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"
#include "matchlimit.h"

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
    int number = 0; // its number in the configuration, 0 for a built-in one
};

// The rules of a view, first match wins. A line is judged by its first
// ScanUnits units only, so a line of millions of units paints as fast as a
// short one. An expression may take MatchSteps of PCRE2's steps on a line
// (about 0.3 ms); one that takes more is switched off for good, so that a
// catastrophic rule costs one line's bound once, not every line every frame.
// One thread at a time judges lines.
class HighlightRules {
public:
    static constexpr qsizetype ScanUnits = 4096;
    static constexpr int MatchSteps = matchlimit::RuleSteps;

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
    // end (where its line end, if any, begins), or -1. A rule found too
    // costly here is switched off and judged no more.
    qsizetype ruleFor(const Finder::Text &text, qsizetype start, qsizetype end) const;

    bool isSwitchedOff(qsizetype index) const { return m_entries[size_t(index)].off; }
    qsizetype switchedOffCount() const;
    // How the note about a rule switched off names it: its number in the
    // configuration, a built-in one its place among the rules.
    int numberOf(qsizetype index) const;

private:
    struct Entry {
        HighlightRule rule;
        Finder finder;
        // Learnt while judging lines, which otherwise changes nothing.
        mutable bool off = false;
    };
    std::vector<Entry> m_entries;
};
