// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "highlightconfig.h"

// Turns each configured setting into one rule, in the order given, by mapping its booleans to
// Finder flags and to the rule's kind.
HighlightRules highlightRulesFrom(const std::vector<HighlightSetting> &settings)
{
    HighlightRules rules;
    for (const HighlightSetting &setting : settings) {
        Finder::Options options;
        options.setFlag(Finder::MatchCase, setting.matchCase);
        options.setFlag(Finder::WholeWords, setting.wholeWords);
        options.setFlag(Finder::RegularExpression, setting.regex);
        // This QColor constructor ignores the alpha byte of a QRgb, so the colour is opaque
        // whatever the top byte holds.
        rules.add({setting.pattern, options, setting.text ? HighlightRule::Kind::Text : HighlightRule::Kind::Background,
                   HighlightRule::Tint::Own, QColor(QRgb(setting.rgb)), setting.rule});
    }
    const HighlightRules defaults = HighlightRules::defaults();
    for (qsizetype i = 0; i < defaults.size(); ++i)
        rules.add(defaults.rule(i));
    return rules;
}
