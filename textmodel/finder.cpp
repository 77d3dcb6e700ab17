// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "finder.h"

#include "lineends.h"
#include "linerule.h"
#include "matchlimit.h"
#include "validutf16.h"

#include <algorithm>
#include <optional>

namespace {

// Units kept before and after a literal's window, so that the characters
// beside a match (a surrogate pair is two units) are known.
constexpr qsizetype Context = 2;
// Units an expression's window reads past the end of the search, so a
// match starting just before it is mostly seen whole at once.
constexpr qsizetype ReadPast = 256;
// PCRE2's longest lookbehind, in characters.
constexpr qsizetype LookbehindCharacters = 65535;

bool isWordCode(char32_t ucs)
{
    return QChar::isLetterOrNumber(ucs) || QChar::isMark(ucs) || ucs == U'_';
}

// The code point ending just before `at`, or starting at `at`; a lone
// surrogate is no word character.
char32_t codeBefore(QStringView s, qsizetype at)
{
    const char16_t low = s[at - 1].unicode();
    if (QChar::isLowSurrogate(low) && at >= 2 && s[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(s[at - 2].unicode(), low);
    return QChar::isSurrogate(low) ? U'\xFFFD' : char32_t(low);
}

char32_t codeAt(QStringView s, qsizetype at)
{
    const char16_t high = s[at].unicode();
    if (QChar::isHighSurrogate(high) && at + 1 < s.size() && s[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(high, s[at + 1].unicode());
    return QChar::isSurrogate(high) ? U'\xFFFD' : char32_t(high);
}

qsizetype codePointLength(QStringView s, qsizetype at)
{
    return at + 1 < s.size() && s[at].isHighSurrogate() && s[at + 1].isLowSurrogate() ? 2 : 1;
}

// The start of the character holding unit `at`.
qsizetype characterStart(QStringView s, qsizetype at)
{
    return at > 0 && at < s.size() && s[at].isLowSurrogate() && s[at - 1].isHighSurrogate() ? at - 1 : at;
}

bool isAsciiWord(const QString &pattern)
{
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

// Units before a window an expression may look at: a character for \b, and
// for each lookbehind PCRE2's longest, nested ones adding up.
qsizetype lookbehindContext(QStringView pattern)
{
    static constexpr QStringView openings[] = {u"(?<=", u"(?<!", u"(*plb:", u"(*nlb:", u"(*naplb:",
                                              u"(*positive_lookbehind:", u"(*negative_lookbehind:",
                                              u"(*non_atomic_positive_lookbehind:"};
    qsizetype count = 0;
    for (QStringView opening : openings) {
        for (qsizetype at = pattern.indexOf(opening); at >= 0; at = pattern.indexOf(opening, at + 1))
            ++count;
    }
    return Context + count * (2 * LookbehindCharacters + Context);
}

// The start of the line holding position; a position inside a CR LF is in
// the line that it ends.
qsizetype lineStartAt(const Finder::Text &text, qsizetype position)
{
    constexpr qsizetype Chunk = 4096;
    if (position > 0 && position < text.size()) {
        const QStringView pair = text.read(position - 1, position + 1);
        if (linerule::isCrLf(pair[0].unicode(), pair[1].unicode()))
            --position;
    }
    while (position > 0) {
        const qsizetype from = qMax<qsizetype>(0, position - Chunk);
        const QStringView units = text.read(from, position);
        for (qsizetype i = units.size(); i > 0; --i) {
            if (linerule::isLineEnd(units[i - 1].unicode()))
                return from + i;
        }
        position = from;
    }
    return 0;
}

// A window's end that does not cut a surrogate pair: one unit further if
// need be, never less far than asked.
qsizetype windowEnd(const Finder::Text &text, qsizetype end)
{
    if (end <= 0 || end >= text.size())
        return end;
    const QStringView pair = text.read(end - 1, end + 1);
    return pair[0].isHighSurrogate() && pair[1].isLowSurrogate() ? end + 1 : end;
}

} // namespace

QString Finder::literalPrefix(QStringView pattern)
{
    if (pattern.contains(u'|') || pattern.contains(u"\\G") || pattern.contains(u"(*"))
        return {};
    const auto plain = [](char16_t u) {
        return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u' ';
    };
    const qsizetype begin = pattern.startsWith(u'^') ? 1 : 0;
    qsizetype end = begin;
    while (end < pattern.size() && plain(pattern[end].unicode()))
        ++end;
    if (end > begin && end < pattern.size() && QStringView(u"?*{").contains(pattern[end]))
        --end;
    return pattern.sliced(begin, end - begin).toString();
}

// Where a window's search got to.
struct Finder::Step {
    enum Kind {
        Done,     // every line of the window searched
        NeedMore, // a match at `at` may go on past the window's end
        Finished, // the search's end, or found said to stop
        Cancelled,
        TooCostly,
    };
    Kind kind = Done;
    qsizetype at = 0;
};

void Finder::setPattern(const QString &pattern, Options options)
{
    m_pattern = pattern;
    m_options = options;
    m_error.clear();
    m_regex = QRegularExpression();
    m_literalSearch = LiteralSearch();
    m_prefix = LiteralSearch();
    m_context = Context;
    m_literal = !(options & RegularExpression) || isAsciiWord(pattern);
    // A match lies within one line: a line end in a literal never matches.
    m_impossible = m_literal
        && std::any_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return linerule::isLineEnd(c.unicode()); });
    if (pattern.isEmpty())
        return;
    if (m_literal) {
        // An ASCII word as an expression folds as QString does, so it is
        // looked for as a literal.
        m_literalSearch = LiteralSearch(pattern, (options & MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive);
        return;
    }
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::UseUnicodePropertiesOption;
    if (!(options & MatchCase))
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    m_regex = QRegularExpression(m_matchLimit > 0 ? matchlimit::limited(pattern, m_matchLimit) : pattern,
                                 patternOptions);
    if (!m_regex.isValid()) {
        m_error = m_regex.errorString();
        return;
    }
    m_regex.optimize();
    m_context = lookbehindContext(pattern);
    if (const QString prefix = literalPrefix(pattern); !prefix.isEmpty())
        m_prefix = LiteralSearch(prefix, (options & MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

// A subject's edges are the line's own edges wherever a match can touch them.
bool Finder::isWholeWord(QStringView subject, qsizetype at, qsizetype length) const
{
    if (at > 0 && isWordCode(codeBefore(subject, at)) && isWordCode(codeAt(subject, at)))
        return false;
    const qsizetype end = at + length;
    return !(end < subject.size() && isWordCode(codeAt(subject, end)) && isWordCode(codeBefore(subject, end)));
}

Finder::Outcome Finder::scan(const Text &text, qsizetype from, qsizetype to, const Found &found,
                             const CancelToken &cancel) const
{
    if (!isSearchable())
        return {};
    from = qMax<qsizetype>(0, from);
    return m_literal ? scanLiteral(text, from, to, found, cancel) : scanExpression(text, from, to, found, cancel);
}

// A literal holds no line end, so it is looked for across many lines at once.
Finder::Outcome Finder::scanLiteral(const Text &text, qsizetype from, qsizetype to, const Found &found,
                                    const CancelToken &cancel) const
{
    const qsizetype size = text.size();
    const qsizetype length = m_literalSearch.size();
    to = qMin(to, size);
    qsizetype pos = from;
    while (pos < to) {
        if (cancel.isCancelled())
            return {End::Cancelled, pos};
        // Candidates start in [pos, last); the window holds them and the
        // units beside them.
        const qsizetype start = qMax<qsizetype>(0, pos - Context);
        const qsizetype last = qMin(to, pos + m_window);
        const qsizetype end = qMin(size, last - 1 + length + Context);
        const QStringView units = text.read(start, end);
        LiteralSearch::Cursor cursor(m_literalSearch, units);
        qsizetype p = pos - start;
        for (qsizetype at = cursor.next(p); at >= 0 && start + at < last; at = cursor.next(p)) {
            if ((m_options & WholeWords) && !isWholeWord(units, at, length)) {
                p = at + 1;
                continue;
            }
            if (!found({start + at, length}))
                return {};
            if (cancel.isCancelled())
                return {End::Cancelled, start + at};
            p = at + length;
        }
        pos = qMax(last, start + p);
    }
    return {};
}

Finder::Outcome Finder::scanExpression(const Text &text, qsizetype from, qsizetype to, const Found &found,
                                       const CancelToken &cancel) const
{
    const qsizetype size = text.size();
    to = qMin(to, size);
    qsizetype pos = from;
    if (pos > 0 && pos < size) {
        const QStringView pair = text.read(pos - 1, pos + 1);
        if (pair[0].isHighSurrogate() && pair[1].isLowSurrogate())
            ++pos; // not inside a surrogate pair
    }
    // A window reads little past `to`: a match that starts before it and goes
    // on further is read on as far as it needs.
    const auto window = [this, to](qsizetype at) { return qMin(m_window, to - at + ReadPast); };
    qsizetype reach = window(pos);
    QString scratch;
    while (pos < to) {
        if (cancel.isCancelled())
            return {End::Cancelled, pos};
        const qsizetype start = qMax<qsizetype>(0, pos - m_context);
        const qsizetype end = windowEnd(text, qMin(size, pos + reach));
        const QStringView units = validutf16::checked(text.read(start, end), scratch);
        const Step step = scanWindow(units, start, end == size, pos, to, found, cancel);
        switch (step.kind) {
        case Step::Done:
            pos = end;
            reach = window(pos);
            break;
        case Step::NeedMore:
            // Again from the match on, in a window twice as long.
            if (end - step.at >= m_reach)
                return {End::TooCostly, step.at};
            reach = qMax(window(step.at), 2 * (end - step.at));
            pos = step.at;
            break;
        case Step::Finished: return {};
        case Step::Cancelled: return {End::Cancelled, step.at};
        case Step::TooCostly: return {End::TooCostly, step.at, true};
        }
    }
    return {};
}

// Matches against each line of units (document units [start, start +
// size)) from `from` on. The window's last line may go on past its end,
// unless atEnd. With a prefix, lines that do not hold it are passed over.
Finder::Step Finder::scanWindow(QStringView units, qsizetype start, bool atEnd, qsizetype from, qsizetype to,
                                const Found &found, const CancelToken &cancel) const
{
    qsizetype p = from - start;
    // The line's start, or as much before `from` as the window holds.
    qsizetype lineBegin = qMax<qsizetype>(0, lineends::startAfter(units, 0, p));
    std::optional<LiteralSearch::Cursor> candidates;
    if (m_prefix.size() > 0)
        candidates.emplace(m_prefix, units);
    while (p < units.size()) {
        if (candidates && !skipToCandidate(*candidates, units, atEnd, p, lineBegin))
            return {Step::Done};
        if (start + p >= to)
            return {Step::Finished};
        const qsizetype lineEnd = lineends::next(units, p);
        const qsizetype subjectEnd = lineEnd >= 0 ? lineEnd : units.size();
        const Step step = scanLine(units.sliced(lineBegin, subjectEnd - lineBegin), start + lineBegin,
                                   p - lineBegin, lineEnd >= 0 || atEnd, to, found, cancel,
                                   {candidates ? &*candidates : nullptr, lineBegin});
        if (step.kind != Step::Done || lineEnd < 0)
            return step;
        const char16_t next = lineEnd + 1 < units.size() ? units[lineEnd + 1].unicode() : u'\0';
        p = lineEnd + linerule::lineEndLength(units[lineEnd].unicode(), next);
        lineBegin = p;
    }
    return {Step::Done};
}

// Moves p on to the next occurrence of the prefix, or when there is none to
// the window's last line if that one goes on past the window (its end may
// cut the prefix), and lineBegin to the start of p's line. False when no
// match can start in the rest of the window.
bool Finder::skipToCandidate(LiteralSearch::Cursor &candidates, QStringView units, bool atEnd, qsizetype &p,
                             qsizetype &lineBegin) const
{
    const qsizetype next = candidates.next(p);
    if (next < 0 && atEnd)
        return false;
    const qsizetype begin = lineends::startAfter(units, p, next < 0 ? units.size() : next);
    if (begin >= 0)
        lineBegin = begin;
    p = next >= 0 ? next : qMax(p, lineBegin);
    return true;
}

// Where a match in a subject may start at or after offset, or -1: at the
// prefix, or in a subject that goes on past its end, where the end cuts it.
qsizetype Finder::candidateStart(const Candidates &candidates, qsizetype size, qsizetype offset, bool closed) const
{
    const qsizetype at = candidates.cursor->next(candidates.subjectStart + offset) - candidates.subjectStart;
    if (at >= offset && at < size)
        return at;
    const qsizetype cut = qMax(offset, size - m_prefix.size() + 1);
    return closed || cut >= size ? -1 : cut;
}

// Matches in one line's subject (from document position base) from offset
// on. A subject not closed goes on past its end: a match that could reach
// past it is looked at again in a longer window.
Finder::Step Finder::scanLine(QStringView subject, qsizetype base, qsizetype offset, bool closed, qsizetype to,
                              const Found &found, const CancelToken &cancel, const Candidates &candidates) const
{
    const auto type = closed ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch;
    const bool words = m_options & WholeWords;
    while (offset < subject.size()) {
        if (cancel.isCancelled())
            return {Step::Cancelled, base + offset};
        // A match starts with the prefix: the expression runs from where it is.
        if (candidates.cursor && (offset = candidateStart(candidates, subject.size(), offset, closed)) < 0)
            return {Step::Done};
        const QRegularExpressionMatch match
            = m_regex.match(subject, offset, type, QRegularExpression::DontCheckSubjectStringMatchOption);
        if (!match.isValid()) // PCRE2 gave up: a match, depth or heap limit
            return {Step::TooCostly, base + offset};
        if (match.hasPartialMatch()) { // its start may be a lookbehind's, even inside a pair
            const qsizetype at = base + qMax(offset, characterStart(subject, match.capturedStart()));
            return {at < to ? Step::NeedMore : Step::Finished, at};
        }
        if (!match.hasMatch())
            return {Step::Done};
        const qsizetype at = match.capturedStart();
        const qsizetype length = match.capturedLength();
        if (base + at >= to)
            return {Step::Finished};
        if (words && !closed && at + length + Context > subject.size())
            return {Step::NeedMore, base + at}; // the character after it is not read yet
        if (length > 0 && (!words || isWholeWord(subject, at, length))) {
            if (!found({base + at, length}))
                return {Step::Finished};
            offset = at + length;
        } else {
            offset = at + codePointLength(subject, at);
        }
    }
    return {Step::Done};
}

// The last match starting in [from, before), each line's matches running on
// from the line's start: windows of lines from `before` back.
Finder::Match Finder::lastMatch(const Text &text, qsizetype from, qsizetype before, const CancelToken &cancel,
                                Outcome *outcome) const
{
    qsizetype end = before;
    while (end > from) {
        const qsizetype start = lineStartAt(text, qMax(from, end - m_window));
        Match last;
        *outcome = scan(
            text, start, end,
            [&last, from](const Match &match) {
                if (match.position >= from)
                    last = match;
                return true;
            },
            cancel);
        if (outcome->end != End::Complete)
            return {};
        if (last.isValid() || start <= from)
            return last;
        end = start;
    }
    return {};
}

Finder::Match Finder::findNext(const Text &text, qsizetype position, const CancelToken &cancel,
                               Outcome *outcome) const
{
    Outcome ignored;
    Outcome &result = outcome ? *outcome : ignored;
    result = {};
    if (!isSearchable())
        return {};
    position = qBound<qsizetype>(0, position, text.size());
    Match first;
    const auto take = [&first](const Match &match) {
        first = match;
        return false;
    };
    result = scan(text, position, text.size(), take, cancel);
    if (first.isValid() || result.end != End::Complete)
        return first;
    result = scan(text, 0, position, take, cancel);
    first.wrapped = first.isValid();
    return first;
}

Finder::Match Finder::findPrevious(const Text &text, qsizetype position, const CancelToken &cancel,
                                   Outcome *outcome) const
{
    Outcome ignored;
    Outcome &result = outcome ? *outcome : ignored;
    result = {};
    if (!isSearchable())
        return {};
    position = qBound<qsizetype>(0, position, text.size());
    if (Match match = lastMatch(text, 0, position, cancel, &result); match.isValid() || result.end != End::Complete)
        return match;
    Match match = lastMatch(text, position, text.size(), cancel, &result);
    match.wrapped = match.isValid();
    return match;
}
