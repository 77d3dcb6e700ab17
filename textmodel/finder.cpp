// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "finder.h"

#include "linerule.h"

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
    m_error.clear();
    m_regex = QRegularExpression();
    m_caselessWord = false;
    m_literal = !(options & RegularExpression) || isAsciiWord(pattern);
    // A match lies within one line: a line end in a literal never matches.
    m_impossible = m_literal
        && std::any_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return linerule::isLineEnd(c.unicode()); });
    if (pattern.isEmpty())
        return;
    if (m_literal) {
        // An ASCII word ignoring case is found faster by PCRE2's JIT than by
        // folding every unit, and both fold such a word alike.
        m_caselessWord = !(options & MatchCase) && isAsciiWord(pattern);
        if (m_caselessWord) {
            m_regex = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption
                                                      | QRegularExpression::UseUnicodePropertiesOption);
            m_regex.optimize();
        }
        return;
    }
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
    return qMax(m_window, m_literal ? m_pattern.size() + 3 * Context + 1 : 8 * Context + 4);
}

// Units two neighbouring windows share: a match this long (less the context)
// is never split between them.
qsizetype Finder::overlap() const
{
    return m_literal ? m_pattern.size() + Context : effectiveWindow() / 4;
}

bool Finder::candidate(QStringView subject, qsizetype pos, qsizetype *at, qsizetype *length) const
{
    if (m_literal && !m_caselessWord) {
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
    if (at > 0 && isWordCode(codeBefore(subject, at)) && isWordCode(codeAt(subject, at)))
        return false;
    const qsizetype end = at + length;
    return !(end < subject.size() && isWordCode(codeAt(subject, end)) && isWordCode(codeBefore(subject, end)));
}

// Forward over units [0, span.length) read a window at a time: found gets
// each match starting in [from, to), in order, until it returns false (then
// false comes back).
bool Finder::scanSpan(const Span &span, qsizetype from, qsizetype to, const Found &found) const
{
    const qsizetype limit = qMin(span.length, to);
    const qsizetype window = effectiveWindow();
    qsizetype offset = qMax<qsizetype>(0, from);
    while (offset < limit) {
        const qsizetype windowOffset = offset;
        const qsizetype start = qMax<qsizetype>(0, offset - Context);
        const qsizetype end = std::min({span.length, start + window, limit + overlap() + Context});
        const QString subject = span.read(start, end);
        qsizetype pos = offset - start;
        qsizetype at = 0;
        qsizetype length = 0;
        bool moved = false;
        while (pos <= subject.size() && candidate(subject, pos, &at, &length)) {
            if (start + at >= limit)
                return true;
            if (length == 0) {
                pos = at + 1;
                continue;
            }
            // A match reaching the window's edge may go on past it: look again
            // in a window that starts with it (unless it already does).
            if (end < span.length && at + length + Context > subject.size() && start + at > windowOffset) {
                offset = start + at;
                moved = true;
                break;
            }
            if ((m_options & WholeWords) && !isWholeWord(subject, at, length)) {
                pos = at + 1;
                continue;
            }
            if (!found(start + at, length))
                return false;
            pos = at + length;
            offset = start + pos;
        }
        if (moved)
            continue;
        if (end == span.length)
            return true;
        offset = qMax(offset, end - overlap());
    }
    return true;
}

// The last match starting in [from, before), as a forward pass would find
// it; false if there is none.
bool Finder::lastInSpan(const Span &span, qsizetype from, qsizetype before, qsizetype *found,
                        qsizetype *foundLength) const
{
    const qsizetype window = effectiveWindow();
    before = qMin(before, span.length);
    from = qMax<qsizetype>(0, from);
    while (before > from) {
        const qsizetype end = qMin(span.length, before + overlap() + Context);
        const qsizetype start = qMax<qsizetype>(0, end - window);
        const QString subject = span.read(start, end);
        qsizetype pos = qMax(start == 0 ? 0 : Context, from - start);
        qsizetype at = 0;
        qsizetype length = 0;
        bool any = false;
        while (pos <= subject.size() && candidate(subject, pos, &at, &length) && start + at < before) {
            if (length == 0) {
                pos = at + 1;
                continue;
            }
            if (end < span.length && at + length + Context > subject.size())
                break; // too long to judge here
            if ((m_options & WholeWords) && !isWholeWord(subject, at, length)) {
                pos = at + 1;
                continue;
            }
            any = true;
            *found = start + at;
            *foundLength = length;
            pos = at + length;
        }
        if (any)
            return true;
        if (start <= from)
            return false;
        before = start + Context;
    }
    return false;
}

Finder::Span Finder::lineSpan(const Lines &lines, qsizetype line)
{
    return {[&lines, line](qsizetype from, qsizetype to) { return lines.text(line, from, to); },
            lines.lineLength(line)};
}

Finder::Span Finder::documentSpan(const Lines &lines)
{
    return {[&lines](qsizetype from, qsizetype to) { return lines.units(from, to); }, lines.size()};
}

void Finder::scanLine(const Lines &lines, qsizetype line, qsizetype from, qsizetype to,
                      const std::function<bool(const Match &)> &found) const
{
    if (!isSearchable())
        return;
    scanSpan(lineSpan(lines, line), from, to,
             [&](qsizetype at, qsizetype length) { return found({line, at, length}); });
}

void Finder::scan(const Lines &lines, qsizetype from, qsizetype to,
                  const std::function<bool(const Match &)> &found) const
{
    if (!isSearchable() || lines.lineCount() == 0)
        return;
    if (m_literal) {
        // A literal never holds a line end, so it is looked for across many
        // lines at once and each match is then placed in its line.
        scanSpan(documentSpan(lines), from, to, [&](qsizetype at, qsizetype length) {
            const qsizetype line = lines.lineAt(at);
            return found({line, at - lines.lineStart(line), length});
        });
        return;
    }
    for (qsizetype line = lines.lineAt(qMax<qsizetype>(0, from)); line < lines.lineCount(); ++line) {
        const qsizetype start = lines.lineStart(line);
        if (start >= to)
            return;
        if (!scanSpan(lineSpan(lines, line), from - start, to - start,
                      [&](qsizetype at, qsizetype length) { return found({line, at, length}); }))
            return;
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
    qsizetype at = 0;
    qsizetype length = 0;
    if (!isSearchable() || !lastInSpan(lineSpan(lines, line), 0, before, &at, &length))
        return {};
    return {line, at, length};
}

Finder::Match Finder::firstInRange(const Lines &lines, qsizetype from, qsizetype to) const
{
    Match first;
    scan(lines, from, to, [&first](const Match &match) {
        first = match;
        return false;
    });
    return first;
}

Finder::Match Finder::lastInRange(const Lines &lines, qsizetype from, qsizetype before) const
{
    qsizetype at = 0;
    qsizetype length = 0;
    if (!lastInSpan(documentSpan(lines), from, before, &at, &length))
        return {};
    const qsizetype line = lines.lineAt(at);
    return {line, at - lines.lineStart(line), length};
}

Finder::Match Finder::findNext(const Lines &lines, qsizetype line, qsizetype column) const
{
    const qsizetype count = lines.lineCount();
    if (!isSearchable() || count <= 0)
        return {};
    line = qBound<qsizetype>(0, line, count - 1);
    if (m_literal) {
        const qsizetype at = lines.lineStart(line) + qBound<qsizetype>(0, column, lines.lineLength(line));
        if (Match match = firstInRange(lines, at, lines.size()); match.isValid())
            return match;
        Match match = firstInRange(lines, 0, at);
        match.wrapped = match.isValid();
        return match;
    }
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
    if (m_literal) {
        const qsizetype at = lines.lineStart(line) + qBound<qsizetype>(0, column, lines.lineLength(line));
        if (Match match = lastInRange(lines, 0, at); match.isValid())
            return match;
        Match match = lastInRange(lines, at, lines.size());
        match.wrapped = match.isValid();
        return match;
    }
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
