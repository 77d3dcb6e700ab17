// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentbuffer.h"
#include "filterpiece.h"
#include "finder.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <future>
#include <memory>
#include <vector>

class QThreadPool;

// The lines of a document that hold a match of a pattern (or, inverted, that
// hold none), found on worker threads and handed over in document order.
//
// Lines end as linerule.h says, so line numbers are the line index's (the
// line after a last line end is one, empty). A match is what the Finder
// finds within a line, with the same options: at least one unit long, so an
// empty line never matches (not even ^$) and always shows inverted. The
// document is cut into pieces (1 Mi units); each piece, on a worker, finds
// the lines of its units that match and counts its line ends, and the
// window's thread joins the pieces in order, numbering their lines from the
// ends counted before them (FilterPiece). A line that crosses pieces is
// decided once every piece holding part of it is joined. The lines found are
// kept as 16-bit offsets from 64-bit bases in chunks (about 2 bytes a line),
// so a filter with millions of lines never copies them to grow. The join
// takes about 4 ms at a time, the rest after the window's own events. An
// expression whose matches all start with a literal has it looked for first.
class LineFilter : public QObject {
    Q_OBJECT

public:
    struct Pattern {
        QString text;
        Finder::Options options;
        bool invert = false; // the lines that do not match
        friend bool operator==(const Pattern &, const Pattern &) = default;
    };

    static constexpr qsizetype DefaultPieceUnits = qsizetype(1) << 20;

    explicit LineFilter(QObject *parent = nullptr);
    ~LineFilter() override; // cancels and waits

    // Finds the matching lines of document (a snapshot, read on workers) in
    // document order; a new start() cancels the running one at once. An
    // empty pattern finds nothing, inverted or not (count 0, final); an
    // invalid expression neither, errorString() saying why.
    void start(const Pattern &pattern, const DocumentBuffer &document);
    // The document grew (the same units, more after them): goes on from
    // where the filter had got to; the last line found may be taken back.
    void extend(const DocumentBuffer &grown);
    // Stops the search, keeping the lines found; once it returns no worker
    // reads a text in memory, so it may be changed in place.
    void stop();

    const Pattern &pattern() const { return m_pattern; }
    bool isRunning() const { return m_running; }
    // Every line looked at, not given up.
    bool isFinal() const { return m_final; }
    qsizetype count() const { return m_count; } // lines found so far
    // The i-th line found (a 0-based line number), ascending.
    qsizetype lineAt(qsizetype i) const;
    // The first i with lineAt(i) >= line, count() when there is none.
    qsizetype indexAtOrAfter(qsizetype line) const;
    qsizetype linesSearched() const { return m_decided; } // the lines before it are decided
    // The document's lines, once final; else -1.
    qsizetype lineCount() const { return m_final ? m_lineCount : -1; }
    // Given up as too costly (an expression over PCRE2's limits): the
    // 0-based line, else -1.
    qsizetype costlyLine() const { return m_costlyLine; }
    // Why the filter found nothing or stopped: an invalid expression, or
    // memory it could not get. Empty otherwise.
    QString errorString() const { return m_error; }
    bool hasFailed() const { return m_failed; } // stopped for want of memory
    qsizetype memoryUsage() const; // bytes

    // Tests make pieces tiny so lines and line ends cross them; they take
    // effect at the next start().
    void setPieceUnits(qsizetype units) { m_pieceUnits = qBound<qsizetype>(1, units, qsizetype(1) << 30); }
    void setWorkerThreads(int threads);
    // Waits here until the filter ends (tests and the bench).
    void finish();

Q_SIGNALS:
    // More lines found, or the filter ended: on the window's thread, about
    // every 10 ms, the first time as soon as the first piece (64 Ki units)
    // is joined, and again once 100 lines are found.
    void progressed();

private:
    static constexpr qsizetype ChunkLines = qsizetype(1) << 14;
    static constexpr qint64 MaxOffset = qint64(1) << 16;
    static constexpr int ReportInterval = 10; // ms
    static constexpr int JoinSlice = 4; // ms of joining in one event
    static constexpr qsizetype ScreenLines = 100;
    static constexpr qsizetype FirstPieceUnits = qsizetype(1) << 16;

    struct Chunk {
        qint64 base = 0; // the line its offsets are from
        qsizetype first = 0; // the index of its first line
        std::vector<quint16> offsets;
    };
    struct Pending {
        qsizetype start = 0;
        std::future<FilterPiece> piece;
    };

    void begin(qsizetype from);
    void dispatch();
    void joinReady(quint64 run);
    void joinDone();
    bool join(const FilterPiece &piece);
    void decideUpTo(qint64 line);
    Chunk &roomFor(qint64 line);
    void append(qint64 line);
    void appendLines(qint64 base, std::vector<quint32>::const_iterator first,
                     std::vector<quint32>::const_iterator last);
    void appendRange(qint64 from, qint64 to);
    void takeBackFrom(qint64 line);
    void end(bool final);
    void report(bool now);
    void dropPending();
    void clearLines();
    qsizetype chunkOf(qsizetype index) const;

    Pattern m_pattern;
    std::shared_ptr<const FilterSearch> m_search;
    DocumentBuffer m_document;
    bool m_running = false;
    bool m_final = false;
    bool m_failed = false;
    QString m_error;
    qsizetype m_costlyLine = -1;

    // The lines found: chunks that never move their lines.
    std::vector<Chunk> m_chunks;
    qsizetype m_count = 0;

    // Where the join has got to: pieces joined up to m_joined (a unit), the
    // line holding it and where that line starts; lines before m_decided
    // are decided.
    qsizetype m_joined = 0;
    qint64 m_joinedLine = 0;
    qsizetype m_joinedLineStart = 0;
    qint64 m_decided = 0;
    qint64 m_lineCount = 0;

    qsizetype m_pieceUnits = DefaultPieceUnits;
    int m_workers = 1;
    qsizetype m_next = 0; // the next piece's first unit
    std::deque<Pending> m_pending;
    quint64 m_run = 0; // pieces of an earlier run are dropped
    CancelToken m_cancel;
    std::unique_ptr<QThreadPool> m_pool;

    QElapsedTimer m_sinceReport;
    bool m_reported = false;
    qsizetype m_reportedCount = 0;
    QTimer m_reportTimer;
    QTimer m_joinTimer; // the join goes on after the window's events
};
