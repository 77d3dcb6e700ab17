// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "highlightrules.h"

#include <algorithm>

HighlightRules HighlightRules::defaults()
{
    using Kind = HighlightRule::Kind;
    using Tint = HighlightRule::Tint;
    const Finder::Options options = Finder::RegularExpression | Finder::MatchCase | Finder::WholeWords;
    // Longer words first: a whole-word search takes the first alternative
    // that matches at a position, and WARN inside WARNING is no whole word.
    HighlightRules rules;
    rules.add({QStringLiteral("ERROR|FATAL|CRIT"), options, Kind::Background, Tint::Error, {}});
    rules.add({QStringLiteral("WARNING|WARN"), options, Kind::Background, Tint::Warning, {}});
    rules.add({QStringLiteral("DEBUG|TRACE"), options, Kind::Text, Tint::Dim, {}});
    return rules;
}

bool HighlightRules::add(const HighlightRule &rule, QString *error)
{
    Entry entry{rule, {}};
    entry.finder.setMatchLimit(MatchSteps);
    entry.finder.setPattern(rule.pattern, rule.options);
    // One window covers what a line is judged by, and a match that might go
    // on past it is looked at no further than another.
    entry.finder.setWindowSize(2 * ScanUnits);
    entry.finder.setReach(4 * ScanUnits);
    if (!entry.finder.isSearchable()) {
        if (error)
            *error = entry.finder.errorString();
        return false;
    }
    m_entries.push_back(std::move(entry));
    return true;
}

qsizetype HighlightRules::ruleFor(const Finder::Text &text, qsizetype start, qsizetype end) const
{
    const qsizetype to = qMin(end, start + ScanUnits);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries[i];
        if (entry.off)
            continue;
        bool matched = false;
        const Finder::Outcome outcome = entry.finder.scan(text, start, to, [&matched](const Finder::Match &) {
            matched = true;
            return false;
        });
        // A match that may run on past the units judged is no reason to stop.
        entry.off = outcome.end == Finder::End::TooCostly && outcome.limited;
        if (matched)
            return qsizetype(i);
    }
    return -1;
}

qsizetype HighlightRules::switchedOffCount() const
{
    return std::count_if(m_entries.cbegin(), m_entries.cend(), [](const Entry &entry) { return entry.off; });
}

int HighlightRules::numberOf(qsizetype index) const
{
    const int number = rule(index).number;
    return number > 0 ? number : int(index) + 1;
}
