// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

#include <QObject>
#include <QTimer>

#include <vector>

// Counts every match of a pattern in slices on the caller's thread (a zero
// timer), so a frequent word in a large document never freezes the window,
// and keeps where each match starts (16 bytes a match) so the current
// match's number is known.
class MatchCounter : public QObject {
    Q_OBJECT

public:
    explicit MatchCounter(QObject *parent = nullptr);

    // Counts the matches of finder's pattern in lines, which must stay as
    // they are until the next start() or stop().
    void start(const Finder &finder, const Finder::Lines &lines);
    void stop();
    bool isCounting() const { return m_timer.isActive(); }
    qsizetype count() const { return m_count; }
    // The 0-based number of the match starting at (line, column), or -1 if
    // it has not been counted (yet).
    qsizetype indexOf(qsizetype line, qsizetype column) const;

    // Longest time a slice runs, in milliseconds.
    void setSliceTime(int milliseconds) { m_sliceTime = milliseconds; }
    // Counts everything now, without returning to the event loop.
    void finish();
    qsizetype memoryUsage() const;

Q_SIGNALS:
    void progressed(); // more matches counted, or counting finished

private:
    struct Position {
        qint64 line;
        qint64 column;
    };
    bool step(qint64 budgetNanoseconds);
    void slice();
    void finished();

    Finder m_finder;
    const Finder::Lines *m_lines = nullptr;
    // In chunks of ChunkSize, so the positions never move and no more than
    // one chunk stands unused.
    static constexpr size_t ChunkSize = 16384;
    std::vector<std::vector<Position>> m_chunks;
    qsizetype m_count = 0;
    qsizetype m_position = 0; // counted up to here, in document positions
    int m_sliceTime = 20;
    QTimer m_timer;
};
