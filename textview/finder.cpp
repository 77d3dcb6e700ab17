// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "finder.h"

#include <algorithm>

namespace {

// Units kept before a window's search start, so that the character before a
// match (a surrogate pair is two units) is known and ^ cannot match there.
constexpr qsizetype Context = 2;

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

// Such a pattern matches the same text as an expression or literally, so setPattern() can skip
// compiling it: `foo_1` qualifies, `a.b` does not.
bool isAsciiWord(const QString &pattern)
{
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'))
            return false;
    }
    return true;
}

} // namespace

void Finder::setPattern(const QString &pattern, Options options)
{
    m_pattern = pattern;
    m_options = options;
    // Cleared first, so that the early return for literal and empty patterns leaves neither an old
    // error nor an old expression behind.
    m_error.clear();
    m_regex = QRegularExpression();
    m_literal = !(options & RegularExpression) || isAsciiWord(pattern);
    if (m_literal || pattern.isEmpty())
        return;
    QRegularExpression::PatternOptions patternOptions = QRegularExpression::UseUnicodePropertiesOption;
    if (!(options & MatchCase))
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    m_regex = QRegularExpression(pattern, patternOptions);
    if (!m_regex.isValid())
        m_error = m_regex.errorString();
    else
        m_regex.optimize();
}

void Finder::setWindowSize(qsizetype units)
{
    m_window = qMax<qsizetype>(1, units);
}

// A window at least long enough to move forward by more than its overlap.
qsizetype Finder::effectiveWindow() const
{
    // Three literal units give at least 10 with an overlap of 5, so scanLine() advances 10 - 5 - 2
    // = 3 units and lastInLine() steps back at least 1. An expression gets at least 20, also with
    // 5. Smaller sums could leave either loop standing still.
    return qMax(m_window, m_literal ? m_pattern.size() + 3 * Context + 1 : 8 * Context + 4);
}

// Units two neighbouring windows share: a match this long (less the context)
// is never split between them.
qsizetype Finder::overlap() const
{
    return m_literal ? m_pattern.size() + Context : effectiveWindow() / 4;
}

// Finds the leftmost match at or after `pos`. The expression gets the whole subject and a start
// offset, not a cut string, so that lookbehind and \b still see the context.
bool Finder::candidate(QStringView subject, qsizetype pos, qsizetype *at, qsizetype *length) const
{
    if (m_literal) {
        const qsizetype found = subject.indexOf(m_pattern, pos, (m_options & MatchCase) ? Qt::CaseSensitive
                                                                                         : Qt::CaseInsensitive);
        if (found < 0)
            return false;
        *at = found;
        *length = m_pattern.size();
        return true;
    }
    const QRegularExpressionMatch match = m_regex.match(subject, pos);
    if (!match.hasMatch())
        return false;
    *at = match.capturedStart();
    *length = match.capturedLength();
    return true;
}

// A subject's edges are the line's own edges wherever a match can touch them.
bool Finder::isWholeWord(QStringView subject, qsizetype at, qsizetype length) const
{
    // An edge fails only with word characters on both sides of it: `foo` in `foobar` is refused,
    // but `(a` in `x(a` passes, as a bracket is no word character.
    if (at > 0 && isWordCode(codeBefore(subject, at)) && isWordCode(codeAt(subject, at)))
        return false;
    const qsizetype end = at + length;
    return !(end < subject.size() && isWordCode(codeAt(subject, end)) && isWordCode(codeBefore(subject, end)));
}

// Hands `found` the matches in order, without overlap, reading the line window by window. `from`
// and `to` bound where a match starts, not where it ends; `found` returns false to stop the scan.
void Finder::scanLine(const Lines &lines, qsizetype line, qsizetype from, qsizetype to,
                      const std::function<bool(const Match &)> &found) const
{
    if (!isSearchable())
        return;
    const qsizetype lineLength = lines.lineLength(line);
    const qsizetype limit = qMin(lineLength, to);
    const qsizetype window = effectiveWindow();
    qsizetype offset = qMax<qsizetype>(0, from);
    while (offset < limit) {
        const qsizetype windowOffset = offset;
        const qsizetype start = qMax<qsizetype>(0, offset - Context);
        // Reads past the limit by the overlap, so that a match starting just before it can still
        // be seen to its end.
        const qsizetype end = std::min({lineLength, start + window, limit + overlap() + Context});
        const QString subject = lines.text(line, start, end);
        qsizetype pos = offset - start;
        qsizetype at = 0;
        qsizetype length = 0;
        bool moved = false;
        while (pos <= subject.size() && candidate(subject, pos, &at, &length)) {
            if (start + at >= limit)
                return;
            if (length == 0) {
                // Empty matches, which `x*` gives between other letters, are not reported; the
                // step forward keeps the same one from being found again.
                pos = at + 1;
                continue;
            }
            // A match reaching the window's edge may go on past it: look again
            // in a window that starts with it (unless it already does).
            if (end < lineLength && at + length + Context > subject.size() && start + at > windowOffset) {
                // `offset` grows here because the match starts after the window's own offset;
                // without that test the same window would be read forever.
                offset = start + at;
                moved = true;
                break;
            }
            if ((m_options & WholeWords) && !isWholeWord(subject, at, length)) {
                // One unit on, not past the refused text, as a good match may overlap it: for
                // `a-a` in `ba-a-a` the one at 1 is refused, the one at 3 counts.
                pos = at + 1;
                continue;
            }
            if (!found({line, start + at, length}))
                return;
            pos = at + length;
            // Takes the next window past this match, or the overlap could report it twice.
            offset = start + pos;
        }
        if (moved)
            continue;
        if (end == lineLength)
            return;
        // With a window of 20 and an overlap of 5, the first window reads units 0 to 19 and the
        // search goes on from 15, in a window starting at 13.
        offset = qMax(offset, end - overlap());
    }
}

Finder::Match Finder::firstInLine(const Lines &lines, qsizetype line, qsizetype from, qsizetype to) const
{
    Match first;
    scanLine(lines, line, from, to, [&first](const Match &match) {
        first = match;
        return false;
    });
    return first;
}

Finder::Match Finder::lastInLine(const Lines &lines, qsizetype line, qsizetype before) const
{
    if (!isSearchable())
        return {};
    const qsizetype lineLength = lines.lineLength(line);
    const qsizetype window = effectiveWindow();
    // Cut to the line before anything is added to it: findPrevious() passes the largest qsizetype,
    // and the sum below would overflow.
    before = qMin(before, lineLength);
    while (before > 0) {
        const qsizetype end = qMin(lineLength, before + overlap() + Context);
        const qsizetype start = qMax<qsizetype>(0, end - window);
        const QString subject = lines.text(line, start, end);
        // Each window is searched forwards and its last match kept. Starts in the two context
        // units are left to the next window, so the ranges meet without a gap: with a window of
        // 20, `before` at 50 reads units 37 to 56, then goes on at 39.
        qsizetype pos = start == 0 ? 0 : Context;
        qsizetype at = 0;
        qsizetype length = 0;
        Match best;
        while (pos <= subject.size() && candidate(subject, pos, &at, &length) && start + at < before) {
            if (length == 0) {
                pos = at + 1;
                continue;
            }
            if (end < lineLength && at + length + Context > subject.size())
                break; // too long to judge here
            if ((m_options & WholeWords) && !isWholeWord(subject, at, length)) {
                pos = at + 1;
                continue;
            }
            best = {line, start + at, length};
            pos = at + length;
        }
        if (best.isValid())
            return best;
        if (start == 0)
            break;
        before = start + Context;
    }
    return {};
}

Finder::Match Finder::findNext(const Lines &lines, qsizetype line, qsizetype column) const
{
    const qsizetype count = lines.lineCount();
    if (!isSearchable() || count <= 0)
        return {};
    line = qBound<qsizetype>(0, line, count - 1);
    for (qsizetype i = 0; i <= count; ++i) {
        const qsizetype current = (line + i) % count;
        Match match = firstInLine(lines, current, i == 0 ? column : 0);
        if (match.isValid()) {
            match.wrapped = line + i >= count;
            return match;
        }
    }
    return {};
}

Finder::Match Finder::findPrevious(const Lines &lines, qsizetype line, qsizetype column) const
{
    const qsizetype count = lines.lineCount();
    if (!isSearchable() || count <= 0)
        return {};
    line = qBound<qsizetype>(0, line, count - 1);
    for (qsizetype i = 0; i <= count; ++i) {
        const qsizetype current = ((line - i) % count + count) % count;
        Match match = lastInLine(lines, current, i == 0 ? column : std::numeric_limits<qsizetype>::max());
        if (match.isValid()) {
            match.wrapped = line - i < 0;
            return match;
        }
    }
    return {};
}
