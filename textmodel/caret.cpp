// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "caret.h"

#include "lineindex.h"

#include <QChar>

namespace {

// Keeps a caret and selection as two unit offsets, anchor and position, over the document behind a
// LineIndex. Each move works out a target from the line bounds or x coordinates the index gives,
// then passes through land() and select() to setSelection(), which clamps both ends to the
// document. Vertical moves share a remembered x in m_desiredX, which other moves forget. A jump to
// the document's end made before the index is complete stays pending until finishPendingEnd()
// picks it up.
enum class UnitClass { Word, Space, Other };

// A unit's class as a word sees it; both halves of a surrogate pair take the pair's.
UnitClass classAt(const LineIndex &index, qsizetype i, qsizetype start, qsizetype end)
{
    const char16_t c = index.unitAt(i);
    char32_t ucs = c;
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(index.unitAt(i + 1)))
        ucs = QChar::surrogateToUcs4(c, index.unitAt(i + 1));
    else if (QChar::isLowSurrogate(c) && i > start && QChar::isHighSurrogate(index.unitAt(i - 1)))
        ucs = QChar::surrogateToUcs4(index.unitAt(i - 1), c);
    else if (QChar::isSurrogate(c))
        return UnitClass::Other;
    // Marks count as word units, so an "e" followed by the combining accent U+0301 stays one word.
    if (QChar::isLetterOrNumber(ucs) || QChar::isMark(ucs) || ucs == U'_')
        return UnitClass::Word;
    if (QChar::isSpace(ucs))
        return UnitClass::Space;
    return UnitClass::Other;
}

// A valid surrogate pair starts at `i` within [start, end).
bool pairAt(const LineIndex &index, qsizetype i, qsizetype start, qsizetype end)
{
    // The bounds are tested before any unit is read, so callers may pass an `i` below `start`,
    // such as position - 1 at a line's beginning.
    return i >= start && i + 1 < end && QChar::isHighSurrogate(index.unitAt(i))
        && QChar::isLowSurrogate(index.unitAt(i + 1));
}

} // namespace

qsizetype Caret::documentSize() const
{
    return qsizetype(m_index->document().size());
}

void Caret::reset()
{
    *this = Caret(*m_index);
}

// Leaves m_desiredX alone; forgetting it is up to select().
void Caret::setSelection(qsizetype anchor, qsizetype position)
{
    anchor = qBound<qsizetype>(0, anchor, documentSize());
    position = qBound<qsizetype>(0, position, documentSize());
    if (anchor == m_anchor && position == m_position)
        return;
    dropPendingEnd();
    m_anchor = anchor;
    m_position = position;
}

void Caret::selectAll()
{
    setSelection(0, documentSize());
}

void Caret::select(qsizetype anchor, qsizetype position, Column column)
{
    if (column == Column::Forget)
        m_desiredX = -1;
    // Needed although setSelection() does the same: that one returns early when neither end
    // changes, and a move that ends where it began must still cancel a pending end.
    dropPendingEnd();
    setSelection(anchor, position);
}

void Caret::land(qsizetype target, Mode mode, Column column)
{
    select(mode == Mode::Extend ? m_anchor : target, target, column);
}

void Caret::moveTo(qsizetype position, Mode mode)
{
    land(position, mode, Column::Forget);
}

// In a line "ab cd", position 3 gives 3 to 5, and position 2 gives the space, 2 to 3. A unit of
// class Other is selected alone, or with the other half of its pair.
void Caret::selectWordAt(qsizetype position)
{
    position = qBound<qsizetype>(0, position, documentSize());
    const qsizetype line = m_index->lineAt(position);
    const qsizetype begin = m_index->lineStart(line);
    const qsizetype end = m_index->lineEnd(line);
    // Covers an empty line too; below this, `position` has a unit of the line to classify.
    if (position >= end) {
        select(end, end, Column::Forget);
        return;
    }
    if (pairAt(*m_index, position - 1, begin, end))
        --position; // the pair's cell starts a unit earlier
    const UnitClass kind = classAt(*m_index, position, begin, end);
    qsizetype from = position;
    qsizetype to = position + (pairAt(*m_index, position, begin, end) ? 2 : 1);
    if (kind != UnitClass::Other) {
        // A word is looked for within MaxWord units either side.
        constexpr qsizetype MaxWord = 4096;
        // Bounds the scan on very long lines, where each step reads units through the index.
        const qsizetype low = qMax(begin, position - MaxWord);
        const qsizetype high = qMin(end, position + MaxWord);
        while (from > low && classAt(*m_index, from - 1, begin, end) == kind)
            --from;
        while (to < high && classAt(*m_index, to, begin, end) == kind)
            ++to;
    }
    select(from, to, Column::Forget);
}

void Caret::previousChar(Mode mode)
{
    const qsizetype line = m_index->lineAt(m_position);
    const qsizetype begin = m_index->lineStart(line);
    qsizetype target = m_position - 1;
    // Going to the previous line's end, not one unit back, crosses whatever units separate the
    // lines in one step.
    if (m_position == begin)
        target = line > 0 ? m_index->lineEnd(line - 1) : 0;
    else if (pairAt(*m_index, m_position - 2, begin, m_position))
        target = m_position - 2;
    land(target, mode, Column::Forget);
}

void Caret::nextChar(Mode mode)
{
    const qsizetype line = m_index->lineAt(m_position);
    const qsizetype end = m_index->lineEnd(line);
    qsizetype target = m_position + 1;
    // Past the last line's end only while the index is incomplete: it stays.
    if (m_position >= end)
        target = line + 1 < m_index->lineCount() ? m_index->lineStart(line + 1) : m_position;
    else if (pairAt(*m_index, m_position, m_position, end))
        target = m_position + 2;
    land(target, mode, Column::Forget);
}

qsizetype Caret::atDesiredX(qsizetype line)
{
    if (m_desiredX < 0)
        m_desiredX = m_index->xAt(m_index->lineAt(m_position), m_position);
    line = qBound<qsizetype>(0, line, m_index->lineCount() - 1);
    return m_index->positionAtX(line, m_desiredX, true);
}

void Caret::previousLine(Mode mode)
{
    land(atDesiredX(m_index->lineAt(m_position) - 1), mode, Column::Keep);
}

void Caret::nextLine(Mode mode)
{
    land(atDesiredX(m_index->lineAt(m_position) + 1), mode, Column::Keep);
}

void Caret::previousPage(qsizetype lines, Mode mode)
{
    land(atDesiredX(m_index->lineAt(m_position) - lines), mode, Column::Keep);
}

void Caret::nextPage(qsizetype lines, Mode mode)
{
    land(atDesiredX(m_index->lineAt(m_position) + lines), mode, Column::Keep);
}

void Caret::lineStart(Mode mode)
{
    land(m_index->lineStart(m_index->lineAt(m_position)), mode, Column::Forget);
}

void Caret::lineEnd(Mode mode)
{
    land(m_index->lineEnd(m_index->lineAt(m_position)), mode, Column::Forget);
}

void Caret::documentStart(Mode mode)
{
    land(0, mode, Column::Forget);
}

void Caret::documentEnd(Mode mode)
{
    land(documentSize(), mode, Column::Forget);
    // Set after land(), whose select() calls dropPendingEnd().
    if (!m_index->isComplete())
        m_endPending = true;
}

// Gives true once per pending jump, and only when the index is complete, so the caller can act on
// the final line layout.
bool Caret::finishPendingEnd()
{
    if (!m_endPending || !m_index->isComplete())
        return false;
    dropPendingEnd();
    return true;
}
