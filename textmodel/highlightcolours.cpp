// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "highlightcolours.h"

#include <cmath>

namespace highlightcolours {

namespace {

// Turns highlight rules and word indexes into colours for a given palette. A rule's tint picks
// what blend() mixes, and the overload for a whole rule set runs the single-rule one on each
// entry. Nothing is cached, so a changed palette needs the colours worked out again.
const QColor Red(255, 0, 0);
const QColor Amber(255, 191, 0);

// Relative luminance of an sRGB colour.
qreal luminance(const QColor &colour)
{
    const auto linear = [](qreal c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

} // namespace

QColor blend(const QColor &a, const QColor &b, qreal share)
{
    // Share 0 gives x and 1 gives y: white's green channel with 0.22 of red mixed in is 1 + (0 -
    // 1) * 0.22 = 0.78. Alpha is not carried over.
    const auto mix = [share](float x, float y) { return qreal(x) + (qreal(y) - qreal(x)) * share; };
    return QColor::fromRgbF(float(mix(a.redF(), b.redF())), float(mix(a.greenF(), b.greenF())),
                            float(mix(a.blueF(), b.blueF())));
}

qreal contrast(const QColor &a, const QColor &b)
{
    const qreal la = luminance(a);
    const qreal lb = luminance(b);
    // Lighter over darker, so argument order does not matter; black and white give 1.05 / 0.05 =
    // 21.
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

LineColours of(const HighlightRule &rule, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    switch (rule.tint) {
    case HighlightRule::Tint::Error:
        return {blend(base, Red, TintShare), {}};
    case HighlightRule::Tint::Warning:
        return {blend(base, Amber, TintShare), {}};
    case HighlightRule::Tint::Dim:
        return {{}, blend(text, base, DimShare)};
    // Only Own gets past the switch, so kind has no effect on the built-in tints.
    case HighlightRule::Tint::Own:
        break;
    }
    if (rule.kind == HighlightRule::Kind::Text)
        return {{}, rule.colour};
    return {blend(base, rule.colour, TintShare), {}};
}

std::vector<LineColours> of(const HighlightRules &rules, const QPalette &palette)
{
    // Entry i belongs to rule i, so an index from ruleFor() fits here once -1 is ruled out.
    std::vector<LineColours> colours;
    for (qsizetype i = 0; i < rules.size(); ++i)
        colours.push_back(of(rules.rule(i), palette));
    return colours;
}

QPalette paper()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

QColor wordColour(int index, const QPalette &palette, qreal share)
{
    // Yellow, cyan, green, magenta, orange, blue, pink, lime.
    static const QRgb hues[WordColours] = {0xffd700, 0x00bcd4, 0x4caf50, 0xe040fb,
                                           0xff9800, 0x2196f3, 0xff4081, 0xcddc39};
    // % keeps the sign in C++: index -1 gives -1, then 7, a valid slot.
    const int slot = ((index % WordColours) + WordColours) % WordColours;
    return blend(palette.color(QPalette::Base), QColor(hues[slot]), share);
}

} // namespace highlightcolours
