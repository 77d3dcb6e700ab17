// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lineticks.h"

class MatchCounter;
class TextView;

// The lines a MatchCounter's matches lie on, taken in order as they are
// counted and only as far as the view's index has got (the rest once the
// index reaches it). A bucket of LineTicks keeps only its first and last
// line, so of the matches in one bucket's lines only those two are looked
// up; the rest cost a comparison each. The counter's positions are from
// `base` on, for a count begun part way into the document.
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
    void open(qsizetype position, const TextView &view);
    void close(const TextView &view);

    qsizetype m_last = -1;     // the last match taken in the open bucket, -1: none open
    qsizetype m_bucketEnd = 0; // where the open bucket's lines end, or the index's end
};
