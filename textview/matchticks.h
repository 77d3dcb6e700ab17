// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lineticks.h"

class MatchCounter;
class TextView;

// The lines a MatchCounter's matches lie on, taken in order as they are
// counted: each match once, a line looked up only where a match leaves the
// line of the one before, and only as far as the view's index has got (the
// rest once the index reaches it). The counter's positions are from `base`
// on, for a count begun part way into the document.
class MatchTicks {
public:
    void reset();
    // The counter counts afresh from next() on; the lines taken stay.
    void rebase();
    // Takes what counter counted since the last call; true if a line came in.
    bool take(const MatchCounter &counter, const TextView &view);
    const LineTicks &ticks() const { return m_ticks; }
    // Where the matches not taken yet begin, in the document.
    qsizetype next() const { return m_next; }
    // Matches taken since the last reset.
    qsizetype taken() const { return m_taken; }

private:
    LineTicks m_ticks;
    qsizetype m_base = 0;
    qsizetype m_next = 0;
    qsizetype m_taken = 0;
    qsizetype m_line = -1; // the line of the last match taken
    qsizetype m_lineEnd = 0; // where the line after it starts, or the index's end
};
