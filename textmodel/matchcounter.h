// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "finder.h"
#include "matchstore.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <future>
#include <memory>
#include <vector>

// Counts every match of a pattern off the window's thread (the whole lines of
// each chunk in pieces on several threads), so a frequent word in a large
// document never freezes the window, and keeps the matches (4 to 6 bytes
// each, up to the store's limit) so the current match's number is known and
// the view can mark the visible ones. Past the limit the count goes on,
// exact, but matches are no longer kept: indexOf() and forEachIn() know only
// those before keptBefore(). What is counted comes over to the window's
// thread in batches, every report interval.
class MatchCounter : public QObject {
    Q_OBJECT

public:
    explicit MatchCounter(QObject *parent = nullptr);
    ~MatchCounter() override; // waits for the count's thread

    // Counts the matches of finder's pattern in text, which the counter's
    // thread reads until the count ends, stop() or the next start().
    void start(const Finder &finder, std::shared_ptr<const Finder::Text> text);
    // The text counted grew (its units stay, more follow): a final count
    // with every match kept goes on from `from`, the start of the line
    // holding the old end, the matches counted from there on counted again;
    // any other count starts anew over the whole of text.
    void extend(const Finder &finder, std::shared_ptr<const Finder::Text> text, qsizetype from);
    void stop();
    bool isCounting() const { return m_counting; }
    // Whether count() is every match: the count ended, not given up.
    bool isFinal() const { return !m_counting && m_outcome.end == Finder::End::Complete; }
    // How the count ended: given up as too costly, and where.
    Finder::Outcome outcome() const { return m_outcome; }
    qsizetype count() const { return m_count; }
    // The finder of the last start(), as it was given.
    const Finder &finder() const { return m_finder; }
    // The 0-based number of the match starting at position, or -1 if it has
    // not been counted (yet) or is not kept.
    qsizetype indexOf(qsizetype position) const;
    // Calls visit with each match kept so far that starts before `to` and
    // ends after `from`, in order.
    void forEachIn(qsizetype from, qsizetype to, const std::function<void(const Finder::Match &)> &visit) const;
    // Matches kept at most (tests make it tiny); see MatchStore.
    void setStoreLimit(qsizetype matches) { m_store.setLimit(matches); }
    qsizetype storedCount() const { return m_store.size(); }
    // Where the first match counted and not kept starts (the largest
    // qsizetype while every one is kept).
    qsizetype keptBefore() const { return m_store.keptBefore(); }

    // How often the count's thread hands over what it has counted.
    void setReportInterval(int milliseconds) { m_interval = qMax(1, milliseconds); }
    // Waits here until everything is counted.
    void finish();
    qsizetype memoryUsage() const;

Q_SIGNALS:
    void progressed();                        // more matches counted, or the count ended
    void counted(qsizetype from, qsizetype to); // matches starting in [from, to) came in

private:
    struct Stored {
        qint64 position;
        qint64 length;
    };
    struct Batch;
    class Counting;
    class Pieces;
    static void count(MatchCounter *counter, quint64 run, Finder finder, std::shared_ptr<const Finder::Text> text,
                      qsizetype from, CancelToken cancel, int interval);
    void begin(const Finder &finder, std::shared_ptr<const Finder::Text> text, qsizetype from);
    static Finder::Outcome countFrom(qsizetype &pos, const Finder &finder, const Finder::Text &text,
                                     const CancelToken &cancel, Counting &counting);
    void take(const Batch &batch);

    Finder m_finder;
    MatchStore m_store;
    qsizetype m_count = 0;
    bool m_counting = false;
    Finder::Outcome m_outcome;
    int m_interval = 10;
    quint64 m_run = 0; // batches of an earlier count are dropped
    CancelToken m_cancel;
    std::future<void> m_work;
    QThreadPool m_pool;
};
