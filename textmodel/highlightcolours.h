// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "highlightrules.h"

#include <QColor>
#include <QPalette>

#include <vector>

// The colours a highlight rule paints with, taken from the palette so that
// they read on light and dark palettes alike: a tint is the base colour
// blended with red, amber or the rule's own colour at TintShare, and dim
// text is the text colour blended towards the base at DimShare. Both keep
// the text at 4.5:1 contrast (WCAG 2) on the usual palettes.
namespace highlightcolours {

inline constexpr qreal TintShare = 0.22;
inline constexpr qreal DimShare = 0.35;

struct LineColours {
    QColor background; // invalid: the base shows
    QColor text; // invalid: the palette's text colour
};

// a with `share` of b mixed in, channel by channel.
QColor blend(const QColor &a, const QColor &b, qreal share);
// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
qreal contrast(const QColor &a, const QColor &b);
LineColours of(const HighlightRule &rule, const QPalette &palette);
// The colours of each rule, in order.
std::vector<LineColours> of(const HighlightRules &rules, const QPalette &palette);
// What printed lines are coloured on: white paper, black text.
QPalette paper();

// Eight distinct tints behind marked words, the base blended with a hue at
// WordShare; index is taken modulo WordColours.
inline constexpr int WordColours = 8;
inline constexpr qreal WordShare = 0.30;
// A stronger share (TickShare) makes the overview strip's ticks.
inline constexpr qreal TickShare = 0.8;
QColor wordColour(int index, const QPalette &palette, qreal share = WordShare);

} // namespace highlightcolours
