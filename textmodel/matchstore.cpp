// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchstore.h"

#include <unistd.h>

#include <algorithm>
#include <new>

namespace {

// 64 Mi matches (256 MiB for a literal's), at most a sixteenth of the
// machine's memory at 6 bytes a match.
qsizetype defaultLimit()
{
    constexpr qsizetype Most = qsizetype(64) << 20;
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    // Memory of 3 GiB gives 3221225472 / 96 = 33554432 matches; a product that is not positive
    // gives Most.
    return memory > 0 ? qsizetype(qMin<qint64>(Most, memory / 16 / 6)) : Most;
}

} // namespace

MatchStore::MatchStore()
    : m_limit(defaultLimit())
{
}

void MatchStore::clear()
{
    m_segments.clear();
    m_size = 0;
    m_keptBefore = std::numeric_limits<qsizetype>::max();
}

bool MatchStore::refuse(const Finder::Match &match)
{
    m_keptBefore = qMin(m_keptBefore, match.position);
    return false;
}

bool MatchStore::append(const Finder::Match &match)
{
    // One refusal refuses all later matches too, even if the limit is raised, until clear() or
    // truncate() resets m_keptBefore; the kept matches therefore have no gap.
    if (m_size >= m_limit || m_keptBefore != std::numeric_limits<qsizetype>::max())
        return refuse(match);
    try {
        makeRoom(match);
    } catch (const std::bad_alloc &) {
        // Memory ran out: what is kept stays, nothing more is.
        if (!m_segments.empty() && m_segments.back().offsets.empty())
            m_segments.pop_back();
        m_limit = m_size;
        return refuse(match);
    }
    // No allocation from here on: makeRoom reserved it.
    Segment &segment = m_segments.back();
    const qsizetype i = segment.size();
    if (!segment.lengths.empty()) {
        // 65535 itself doubles as the marker, so 65534 is the longest length stored inline and
        // 65535 already goes to longLengths.
        const bool isLong = match.length >= LongLength;
        if (isLong)
            segment.longLengths.push_back({quint32(i), match.length});
        segment.lengths.push_back(isLong ? LongLength : quint16(match.length));
    }
    // The narrowing is exact: makeRoom opened a new segment if the distance from base exceeded 32
    // bits.
    segment.offsets.push_back(quint32(match.position - segment.base));
    ++m_size;
    return true;
}

// Whatever append needs allocated, before anything changes: a new segment
// when the last is full or too far back for a 32-bit offset, the lengths
// kept one by one once they differ.
void MatchStore::makeRoom(const Finder::Match &match)
{
    if (m_segments.empty() || m_segments.back().size() == SegmentSize
        || match.position - m_segments.back().base > qint64(std::numeric_limits<quint32>::max())) {
        // Built apart, with its offsets reserved before it joins m_segments, so an allocation that
        // throws leaves the store's segments as they were.
        Segment segment;
        segment.base = match.position;
        segment.first = m_size;
        segment.uniformLength = match.length;
        segment.offsets.reserve(size_t(SegmentSize));
        m_segments.push_back(std::move(segment));
    }
    Segment &segment = m_segments.back();
    segment.offsets.reserve(size_t(SegmentSize)); // again after squeeze()
    // A new segment takes its uniformLength from this match, so the split only happens with at
    // least one match present, and lengths comes out non-empty, which is what marks a split
    // segment.
    if (segment.lengths.empty() && match.length != segment.uniformLength)
        keepLengthsApart(segment);
    if (!segment.lengths.empty())
        segment.lengths.reserve(size_t(SegmentSize));
    std::vector<std::pair<quint32, qint64>> &longLengths = segment.longLengths;
    if (!segment.lengths.empty() && match.length >= LongLength && longLengths.size() == longLengths.capacity())
        longLengths.reserve(qMax<size_t>(8, 2 * longLengths.capacity()));
}

// Gives every match so far its own length, all of them uniformLength.
void MatchStore::keepLengthsApart(Segment &segment) const
{
    const bool isLong = segment.uniformLength >= LongLength;
    std::vector<quint16> lengths(segment.offsets.size(), isLong ? LongLength : quint16(segment.uniformLength));
    std::vector<std::pair<quint32, qint64>> longLengths;
    if (isLong) {
        // The extra place is for the match that caused the split, should it be long too.
        longLengths.reserve(segment.offsets.size() + 1);
        for (size_t i = 0; i < segment.offsets.size(); ++i)
            longLengths.push_back({quint32(i), segment.uniformLength});
    }
    // Swapped in only once both vectors are complete, since a throw halfway must leave the segment
    // uniform and readable.
    segment.lengths.swap(lengths);
    segment.longLengths.swap(longLengths);
}

qint64 MatchStore::lengthAt(const Segment &segment, qsizetype i)
{
    if (segment.lengths.empty())
        return segment.uniformLength;
    const quint16 length = segment.lengths[size_t(i)];
    if (length != LongLength)
        return length;
    // Entries rise by index because append adds them in order, and every LongLength marker has
    // one, so the search needs no check for the end.
    const auto found = std::lower_bound(segment.longLengths.begin(), segment.longLengths.end(), quint32(i),
                                        [](const std::pair<quint32, qint64> &entry, quint32 index) {
                                            return entry.first < index;
                                        });
    return found->second;
}

Finder::Match MatchStore::at(qsizetype index) const
{
    // index must be from 0 to size() - 1. The first segment starts at 0, so one always precedes
    // after: with segments starting at 0 and 16384, index 16384 gives the second, at i = 0.
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), index,
                                        [](qsizetype i, const Segment &segment) { return i < segment.first; });
    const Segment &segment = *(after - 1);
    const qsizetype i = index - segment.first;
    return {segment.base + segment.offsets[size_t(i)], lengthAt(segment, i)};
}

// Matches do not overlap, so their ends rise as their starts do.
qsizetype MatchStore::firstEndingAfter(qsizetype position) const
{
    // No segment is left empty, so s.size() - 1 is a valid index.
    const auto segment = std::partition_point(m_segments.begin(), m_segments.end(), [position](const Segment &s) {
        return endAt(s, s.size() - 1) <= position;
    });
    if (segment == m_segments.end())
        return m_size;
    qsizetype low = 0;
    qsizetype high = segment->size();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        // A match at 10 of length 5 ends at 15: it can be the answer for position 14 but is passed
        // over for 15.
        if (endAt(*segment, middle) <= position)
            low = middle + 1;
        else
            high = middle;
    }
    return segment->first + low;
}

void MatchStore::truncate(qsizetype size)
{
    if (size >= m_size) {
        m_keptBefore = std::numeric_limits<qsizetype>::max();
        return;
    }
    // Segments starting at or past size go whole, so the last one left keeps at least one match.
    while (!m_segments.empty() && m_segments.back().first >= size)
        m_segments.pop_back();
    if (!m_segments.empty()) {
        Segment &last = m_segments.back();
        const qsizetype keep = size - last.first;
        last.offsets.resize(size_t(keep));
        if (!last.lengths.empty())
            last.lengths.resize(size_t(keep));
        // A stale entry would be found before a new one at the same index and give the wrong
        // length.
        std::erase_if(last.longLengths, [keep](const std::pair<quint32, qint64> &entry) {
            return qsizetype(entry.first) >= keep;
        });
    }
    m_size = size;
    m_keptBefore = std::numeric_limits<qsizetype>::max();
}

void MatchStore::squeeze()
{
    if (m_segments.empty())
        return;
    Segment &last = m_segments.back();
    last.offsets.shrink_to_fit();
    last.lengths.shrink_to_fit();
    last.longLengths.shrink_to_fit();
}

qsizetype MatchStore::memoryUsage() const
{
    // Capacities, not sizes, so room reserved but not yet used counts as well.
    size_t bytes = m_segments.capacity() * sizeof(Segment);
    for (const Segment &segment : m_segments) {
        bytes += segment.offsets.capacity() * sizeof(quint32) + segment.lengths.capacity() * sizeof(quint16)
            + segment.longLengths.capacity() * sizeof(std::pair<quint32, qint64>);
    }
    return qsizetype(bytes);
}
