// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

#include <limits>
#include <utility>
#include <vector>

// Matches in document order (each ending after the one before), kept
// compactly and up to a limit: in segments of up to SegmentSize, a position
// as 32 bits from its segment's first and a length as nothing while a
// segment's lengths are all one (a literal's), else 16 bits, a longer one
// aside. Past the limit, or once memory runs out, matches are refused, not
// kept: keptBefore() says from where.
class MatchStore {
public:
    static constexpr qsizetype SegmentSize = 16384;

    MatchStore();

    void clear();
    // Matches kept at most (tests make it tiny); by default 64 Mi, less on a
    // machine with less than 6 GiB of memory.
    void setLimit(qsizetype matches) { m_limit = qMax<qsizetype>(0, matches); }
    qsizetype limit() const { return m_limit; }

    // Keeps match after the ones kept so far; false once it is refused.
    bool append(const Finder::Match &match);
    qsizetype size() const { return m_size; }
    Finder::Match at(qsizetype index) const;
    // The first kept match that ends after position, or size().
    qsizetype firstEndingAfter(qsizetype position) const;
    // Where the first refused match starts: every match before it is kept.
    qsizetype keptBefore() const { return m_keptBefore; }

    // Keeps the first `size` matches only (at most size()); every match is
    // kept again from there on.
    void truncate(qsizetype size);
    void squeeze(); // gives back what the last segment does not use
    qsizetype memoryUsage() const;

private:
    static constexpr quint16 LongLength = 0xFFFF; // the length is in longLengths
    struct Segment {
        qint64 base = 0;     // the first match's position
        qsizetype first = 0; // the first match's index in the store
        qint64 uniformLength = 0;
        std::vector<quint32> offsets; // positions from base
        std::vector<quint16> lengths; // empty while every length is uniformLength
        std::vector<std::pair<quint32, qint64>> longLengths; // index in the segment, length
        qsizetype size() const { return qsizetype(offsets.size()); }
    };

    void makeRoom(const Finder::Match &match);
    void keepLengthsApart(Segment &segment) const;
    static qint64 lengthAt(const Segment &segment, qsizetype i);
    static qint64 endAt(const Segment &segment, qsizetype i)
    {
        return segment.base + segment.offsets[size_t(i)] + lengthAt(segment, i);
    }
    bool refuse(const Finder::Match &match);

    std::vector<Segment> m_segments;
    qsizetype m_size = 0;
    qsizetype m_limit;
    qsizetype m_keptBefore = std::numeric_limits<qsizetype>::max();
};
