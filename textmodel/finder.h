// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <limits>

// Finds a pattern in a document that it reads a window at a time, so the
// document never has to be one string.
//
// A match lies within one line (line ends are not part of any line) and is
// at least one unit long. Plain patterns compare as QString does (case
// folding for the whole of Unicode) and, holding no line end, are looked
// for across many lines at once; a regular expression is applied to one
// line at a time with ^ and $ at the line's start and end. Text longer than
// the window size is searched in overlapping windows: a plain match is never
// missed at their edges, and a regular expression's match is exact up to a
// quarter of the window long. Successive matches do not overlap.
class Finder {
public:
    // How the finder reads the document.
    class Lines {
    public:
        virtual ~Lines() = default;
        virtual qsizetype lineCount() const = 0;
        virtual qsizetype lineLength(qsizetype line) const = 0; // without its line end
        // Units [from, to) of a line, 0 <= from <= to <= lineLength(line).
        virtual QString text(qsizetype line, qsizetype from, qsizetype to) const = 0;
        // The document as one run of units, line ends included, so a literal
        // is looked for across many short lines at once.
        virtual qsizetype size() const = 0;
        virtual qsizetype lineStart(qsizetype line) const = 0;
        virtual qsizetype lineAt(qsizetype position) const = 0;
        virtual QString units(qsizetype from, qsizetype to) const = 0;
    };

    enum Option { NoOptions = 0, MatchCase = 1, WholeWords = 2, RegularExpression = 4 };
    Q_DECLARE_FLAGS(Options, Option)

    struct Match {
        qsizetype line = -1;
        qsizetype column = 0; // units from the line's start
        qsizetype length = 0;
        bool wrapped = false; // the search went past the end (or start) to find it
        bool isValid() const { return line >= 0; }
        friend bool operator==(const Match &, const Match &) = default;
    };

    static constexpr qsizetype DefaultWindowSize = qsizetype(4) << 20; // units

    // An empty pattern or an invalid expression finds nothing; for the
    // latter errorString() says why.
    void setPattern(const QString &pattern, Options options);
    QString pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    bool isSearchable() const { return !m_pattern.isEmpty() && m_error.isEmpty() && !m_impossible; }
    QString errorString() const { return m_error; }

    void setWindowSize(qsizetype units);
    qsizetype windowSize() const { return m_window; }

    // The first match starting at or after (line, column), wrapping past the
    // end; the last one starting before it, wrapping past the start.
    Match findNext(const Lines &lines, qsizetype line, qsizetype column) const;
    Match findPrevious(const Lines &lines, qsizetype line, qsizetype column) const;

    // The first match in `line` starting at or after `from` and before
    // `to`, without wrapping.
    Match firstInLine(const Lines &lines, qsizetype line, qsizetype from,
                      qsizetype to = std::numeric_limits<qsizetype>::max()) const;
    // Calls found with each match in `line` starting in [from, to), in
    // order and not overlapping, until it returns false. Each window of the
    // line is read once.
    void scanLine(const Lines &lines, qsizetype line, qsizetype from, qsizetype to,
                  const std::function<bool(const Match &)> &found) const;
    // Calls found with each match starting at a document position in
    // [from, to) (see Lines::lineStart), in order, until it returns false.
    void scan(const Lines &lines, qsizetype from, qsizetype to,
              const std::function<bool(const Match &)> &found) const;
    // The last match in `line` starting before `before`, without wrapping.
    Match lastInLine(const Lines &lines, qsizetype line, qsizetype before) const;

private:
    // Units [0, length) that read(from, to) gives a window of: a line, or
    // the whole document.
    struct Span {
        std::function<QString(qsizetype, qsizetype)> read;
        qsizetype length = 0;
    };
    using Found = std::function<bool(qsizetype at, qsizetype length)>;
    static Span lineSpan(const Lines &lines, qsizetype line);
    static Span documentSpan(const Lines &lines);
    bool scanSpan(const Span &span, qsizetype from, qsizetype to, const Found &found) const;
    bool lastInSpan(const Span &span, qsizetype from, qsizetype before, qsizetype *found,
                    qsizetype *foundLength) const;
    // In document positions, for literals.
    Match firstInRange(const Lines &lines, qsizetype from, qsizetype to) const;
    Match lastInRange(const Lines &lines, qsizetype from, qsizetype before) const;

    // A candidate in subject at or after pos: its offset and length.
    bool candidate(QStringView subject, qsizetype pos, qsizetype *at, qsizetype *length) const;
    bool isWholeWord(QStringView subject, qsizetype at, qsizetype length) const;
    qsizetype overlap() const;
    qsizetype effectiveWindow() const;

    QString m_pattern;
    Options m_options;
    QString m_error;
    QRegularExpression m_regex;
    bool m_literal = false; // plain search, also for an expression that is one literal word
    bool m_impossible = false;
    bool m_caselessWord = false; // a literal looked for with m_regex
    qsizetype m_window = DefaultWindowSize;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Finder::Options)
