// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "literalsearch.h"

#include <QFlags>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

#include <functional>

// Finds a pattern in a document that it reads a window at a time, so the
// document never has to be one string. Positions are units from the
// document's start.
//
// A match lies within one line (line ends, as linerule.h has them, belong to
// no line) and is at least one unit long; successive matches do not overlap,
// and a line's matches run on from its start. Plain patterns compare as
// QString does (case folding for the whole of Unicode) and are looked for
// across many lines at once, without a regular expression engine. A regular
// expression is matched against one line at a time, ^ and $ at the line's
// start and end, an unpaired surrogate as U+FFFD. A window's end that is not
// its line's end is never taken for one: a match that could go on past it
// (PCRE2 says so with a partial match) is looked at again in a longer
// window, up to reach() units. A search gives up as too costly past that, or
// where PCRE2's match, depth or heap limit ends a match (a lower match and
// depth limit can be set). An expression whose
// every match starts with a literal runs only where that literal is.
class Finder {
public:
    // The document as the finder reads it: one run of units, line ends
    // included. One thread at a time reads a Text.
    class Text {
    public:
        virtual ~Text() = default;
        virtual qsizetype size() const = 0;
        // Units [from, to), 0 <= from <= to <= size(); valid until the next read.
        virtual QStringView read(qsizetype from, qsizetype to) const = 0;
    };
    // Units held elsewhere (a string, a piece of a chunk), as a Text.
    class ViewText : public Text {
    public:
        explicit ViewText(QStringView units)
            : m_units(units)
        {
        }
        qsizetype size() const override { return m_units.size(); }
        QStringView read(qsizetype from, qsizetype to) const override { return m_units.sliced(from, to - from); }

    private:
        QStringView m_units;
    };

    enum Option { NoOptions = 0, MatchCase = 1, WholeWords = 2, RegularExpression = 4 };
    Q_DECLARE_FLAGS(Options, Option)

    struct Match {
        qsizetype position = -1;
        qsizetype length = 0;
        bool wrapped = false; // the search went past the end (or start) to find it
        bool isValid() const { return position >= 0; }
        qsizetype end() const { return position + length; }
        friend bool operator==(const Match &, const Match &) = default;
    };

    // How a search ended, and for one given up where (the start of the
    // match that cost too much, or the search's place when cancelled).
    enum class End { Complete, Cancelled, TooCostly };
    struct Outcome {
        End end = End::Complete;
        qsizetype at = -1;
        bool limited = false; // TooCostly as PCRE2's limit ended a match, not for want of reach
    };

    static constexpr qsizetype DefaultWindowSize = qsizetype(1) << 20; // units
    static constexpr qsizetype DefaultReach = qsizetype(32) << 20;     // units

    // The literal every match of an expression starts with (after a leading
    // ^), or none where that is not certain: plain ASCII units only, the last
    // one dropped when a quantifier that allows none of it follows; none at
    // all in a pattern with an alternation, \G or a verb, which could start
    // a match elsewhere.
    static QString literalPrefix(QStringView pattern);

    // An empty pattern or an invalid expression finds nothing; for the
    // latter errorString() says why.
    void setPattern(const QString &pattern, Options options);
    QString pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    bool isSearchable() const { return !m_pattern.isEmpty() && m_error.isEmpty() && !m_impossible; }
    QString errorString() const { return m_error; }

    // Units read at a time (tests make it tiny, so matches straddle windows).
    void setWindowSize(qsizetype units) { m_window = qMax<qsizetype>(1, units); }
    qsizetype windowSize() const { return m_window; }
    // The longest window a possible match of an expression is looked at in.
    void setReach(qsizetype units) { m_reach = qMax<qsizetype>(1, units); }
    qsizetype reach() const { return m_reach; }
    // PCRE2's match and depth limit for an expression, 0 for its defaults
    // (10 million each); applies from the next setPattern().
    void setMatchLimit(int steps) { m_matchLimit = qMax(0, steps); }
    int matchLimit() const { return m_matchLimit; }

    // The first match starting at or after position, wrapping past the end;
    // the last one starting before it, wrapping past the start. Invalid if
    // there is none, or if the search was cancelled or given up (outcome
    // says which).
    Match findNext(const Text &text, qsizetype position, const CancelToken &cancel = CancelToken(),
                   Outcome *outcome = nullptr) const;
    Match findPrevious(const Text &text, qsizetype position, const CancelToken &cancel = CancelToken(),
                       Outcome *outcome = nullptr) const;
    // Calls found with each match starting in [from, to), in order, until it
    // returns false. Successive matches run on from `from`; the units before
    // it are the line's for ^, \b and lookbehinds.
    Outcome scan(const Text &text, qsizetype from, qsizetype to, const std::function<bool(const Match &)> &found,
                 const CancelToken &cancel = CancelToken()) const;

private:
    struct Step;
    // The prefix's occurrences in a window, and where a line's subject starts in it.
    struct Candidates {
        LiteralSearch::Cursor *cursor = nullptr;
        qsizetype subjectStart = 0;
    };
    using Found = std::function<bool(const Match &)>;

    Outcome scanLiteral(const Text &text, qsizetype from, qsizetype to, const Found &found,
                        const CancelToken &cancel) const;
    Outcome scanExpression(const Text &text, qsizetype from, qsizetype to, const Found &found,
                           const CancelToken &cancel) const;
    Step scanWindow(QStringView units, qsizetype start, bool atEnd, qsizetype from, qsizetype to,
                    const Found &found, const CancelToken &cancel) const;
    bool skipToCandidate(LiteralSearch::Cursor &candidates, QStringView units, bool atEnd, qsizetype &p,
                         qsizetype &lineBegin) const;
    qsizetype candidateStart(const Candidates &candidates, qsizetype size, qsizetype offset, bool closed) const;
    Step scanLine(QStringView subject, qsizetype base, qsizetype offset, bool closed, qsizetype to,
                  const Found &found, const CancelToken &cancel, const Candidates &candidates) const;
    Match lastMatch(const Text &text, qsizetype from, qsizetype before, const CancelToken &cancel,
                    Outcome *outcome) const;
    bool isWholeWord(QStringView subject, qsizetype at, qsizetype length) const;

    QString m_pattern;
    Options m_options;
    QString m_error;
    QRegularExpression m_regex;
    LiteralSearch m_literalSearch;
    LiteralSearch m_prefix; // what every match of the expression starts with, if known
    bool m_literal = false; // plain search, also for an expression that is one literal word
    bool m_impossible = false;
    qsizetype m_context = 2; // units before a window that lookbehinds and \b may look at
    qsizetype m_window = DefaultWindowSize;
    qsizetype m_reach = DefaultReach;
    int m_matchLimit = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Finder::Options)
