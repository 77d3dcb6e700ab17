// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textview.h"

#include "textviewaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace {

// Margins are whole pixels, but pen positions and cell widths in this code count 1/64 pixel. A
// conversion to the screen therefore divides by 64 before Margin is added, and one from the screen
// takes Margin off before it multiplies by 64.
constexpr int Margin = 4;    // pixels left and right of the text
constexpr int TopMargin = 2; // pixels above the first line

// The pointer holds only as long as the string is neither changed nor destroyed, so callers fetch
// it afresh in each method and don't keep it.
const char16_t *unitsOf(const QString &text)
{
    // constData() never detaches nor reallocates a raw-data string.
    return reinterpret_cast<const char16_t *>(text.constData());
}

// Shift+key moves the selection's moving end; the plain key scrolls.
constexpr QKeySequence::StandardKey SelectKeys[] = {
    QKeySequence::SelectPreviousChar, QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousLine, QKeySequence::SelectNextLine,
    QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
    QKeySequence::SelectPreviousPage, QKeySequence::SelectNextPage,
    QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
};
// These serve only to claim the keys in isHandledKey(). handleScrollKey() tests the same ten keys
// one by one, so a key added here needs a branch there too, or it is claimed from the window and
// then does nothing.
constexpr QKeySequence::StandardKey ScrollKeys[] = {
    QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousLine, QKeySequence::MoveToNextLine,
    QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToPreviousPage, QKeySequence::MoveToNextPage,
    QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
};

enum class UnitClass { Word, Space, Other };

// Sorts the unit at i for word selection. Both halves of a surrogate pair are looked up as the one
// code point they form, so they get the same class and a word can't end in the middle of a pair.
// start and end bound the look at the neighbours; a half whose partner lies outside them, or is
// missing, is Other.
UnitClass classAt(const char16_t *s, qsizetype i, qsizetype start, qsizetype end)
{
    char32_t ucs = s[i];
    if (QChar::isHighSurrogate(s[i]) && i + 1 < end && QChar::isLowSurrogate(s[i + 1]))
        ucs = QChar::surrogateToUcs4(s[i], s[i + 1]);
    else if (QChar::isLowSurrogate(s[i]) && i > start && QChar::isHighSurrogate(s[i - 1]))
        ucs = QChar::surrogateToUcs4(s[i - 1], s[i]);
    else if (QChar::isSurrogate(s[i]))
        return UnitClass::Other;
    // Marks count as word units, so a letter followed by a combining accent stays in one word.
    if (QChar::isLetterOrNumber(ucs) || QChar::isMark(ucs) || ucs == U'_')
        return UnitClass::Word;
    if (QChar::isSpace(ucs))
        return UnitClass::Space;
    return UnitClass::Other;
}

} // namespace

// The last three calls build on each other: the index needs the advances from updateMetrics(), and
// the scroll bars need the line count and widest line from the index. Empty text still gives one
// empty line, so code that takes lineCount() - 1 has a line to land on.
TextView::TextView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    TextViewAccessible::installFactory();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // With both bars shown at all times, the viewport's size doesn't depend on the text, so
    // setting new ranges doesn't resize it.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    updateMetrics();
    buildIndex();
    updateScrollBars();
}

TextView::~TextView() = default;

// Replaces the text and puts all that refers to positions in it back to the start. Scroll offsets,
// anchor and cursor are reset before the index is rebuilt, as the old values may lie past the end
// of the new text.
void TextView::setText(const QString &text)
{
    // Keeps the old text alive for the accessibility event below, which reports both the removed
    // and the inserted text.
    const QString old = m_text;
    const bool hadSelection = hasSelection();
    m_text = text;
    m_top = 0;
    m_left = 0;
    m_anchor = m_cursor = 0;
    m_desiredX = -1;
    m_dragging = false;
    buildIndex();
    updateScrollBars();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, old, m_text);
        QAccessible::updateAccessibility(&event);
    }
    // Sent last, so that a slot reading the view finds the new text, index and scroll state.
    // Without an earlier selection nothing changes for listeners: it was empty and stays empty.
    if (hadSelection)
        Q_EMIT selectionChanged();
}

void TextView::clear()
{
    setText(QString());
}

// ---- line index ----

qsizetype TextView::lineStart(qsizetype index) const
{
    Q_ASSERT(index >= 0 && index < lineCount());
    qsizetype high = 0;
    if (!m_lineHigh.empty())
        high = std::upper_bound(m_lineHigh.begin(), m_lineHigh.end(), index) - m_lineHigh.begin();
    return qsizetype(m_lineLow[size_t(index)]) + (high << 32);
}

qsizetype TextView::lineEnd(qsizetype index) const
{
    if (index + 1 >= lineCount())
        return m_text.size();
    const qsizetype next = lineStart(index + 1);
    const char16_t *s = unitsOf(m_text);
    // The test against the line's own start comes before the read of s[next - 2]. For a text that
    // begins with LF, next is 1 and that read would be at -1.
    if (s[next - 1] == u'\n' && next - 2 >= lineStart(index) && s[next - 2] == u'\r')
        return next - 2;
    return next - 1;
}

// Binary search for the last line that starts at or before position. A position on a terminator
// belongs to the line it ends, and the end of a text that closes with a line break belongs to the
// empty last line.
qsizetype TextView::lineAt(qsizetype position) const
{
    qsizetype lo = 0;
    qsizetype hi = lineCount() - 1;
    while (lo < hi) {
        // Rounded up, so that lo = mid makes progress: with lo 0 and hi 1, mid is 1. Rounded down
        // it would be 0 and the loop could run forever.
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (lineStart(mid) <= position)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

QStringView TextView::line(qsizetype index) const
{
    // An index out of range gives an empty view, unlike lineStart(), which asserts.
    if (index < 0 || index >= lineCount())
        return {};
    const qsizetype start = lineStart(index);
    return QStringView(m_text).sliced(start, lineEnd(index) - start);
}

// One pass over the text: line starts, the pen position every
// CheckpointStep units, and the widest line. Most units take the first
// branch: a table load and an add.
void TextView::buildIndex()
{
    m_lineLow.clear();
    m_lineHigh.clear();
    const qsizetype n = m_text.size();
    const char16_t *s = unitsOf(m_text);
    // One entry for each multiple of CheckpointStep from 0 up to and including n where n is a
    // multiple, so position / CheckpointStep is a valid entry for every position, the end of the
    // text included.
    m_checkX.assign(size_t(n / CheckpointStep + 1), 0);

    auto pushLine = [this](qsizetype start) {
        // Runs before the line is added, so lineCount() is the index the new line will get: the
        // first line whose start has the higher upper part.
        while ((start >> 32) > qsizetype(m_lineHigh.size()))
            m_lineHigh.push_back(lineCount());
        m_lineLow.push_back(quint32(start));
    };
    pushLine(0);

    // cellAt() fills in entries of this table during the pass. It writes in place and doesn't
    // resize the table, so the pointer stays good and later units of the same kind take the fast
    // branch.
    const qint32 *advance = m_advance.data();
    const qsizetype checkCount = qsizetype(m_checkX.size());
    qint64 x = 0;
    qint64 widest = 0;
    qsizetype i = 0;
    qsizetype k = 0;
    qsizetype next = 0; // position of checkpoint k
    for (;;) {
        // A surrogate pair or CR LF may step over a checkpoint; it then
        // records the pen after the pair (scanStart() steps back over it).
        while (k < checkCount && next <= i) {
            m_checkX[size_t(k++)] = x;
            next += CheckpointStep;
        }
        if (i >= n)
            break;
        const qsizetype limit = qMin(n, next);
        // The inner loop stops at the next checkpoint, so the common path needs no test for one. A
        // pair can carry i one unit past limit, which the outer loop then catches up with.
        while (i < limit) {
            const qint32 a = advance[s[i]];
            if (a >= 0) {
                x += a;
                ++i;
                continue;
            }
            // Advances are zero or more, and the markers for line ends, tabs, surrogates and
            // unresolved units are negative, so a single comparison sorts out every special case.
            if (a == LineEndUnit) {
                widest = qMax(widest, x);
                x = 0;
                // CR LF is one line end; a lone CR or LF is one each. The new line starts after
                // the whole terminator.
                i += (s[i] == u'\r' && i + 1 < n && s[i + 1] == u'\n') ? 2 : 1;
                pushLine(i);
            } else if (a == TabUnit) {
                x = nextTabStop(x);
                ++i;
            } else {
                int length = 1;
                x += cellAt(i, n, &length).advance; // resolves the unit on first sight
                i += length;
            }
        }
    }
    // The last line has no terminator to record its width, so it is compared here.
    m_maxWidth = qMax(widest, x);
    m_lineLow.shrink_to_fit();
}

// ---- measuring ----

void TextView::updateMetrics()
{
    // Resets everything that depends on the font. Cached glyphs refer to m_fonts by slot, so the
    // font list and the glyph caches must be emptied together. The line index holds old widths
    // after this call until buildIndex() runs.
    m_fonts.clear();
    // Slot 0 is the widget's own font; findGlyph() appends fallback fonts behind it.
    m_fonts.append(QRawFont::fromFont(font()));
    m_advance.assign(0x10000, Unresolved);
    m_glyph.assign(0x10000, Glyph{});
    m_astral.clear();
    // Line ends and tabs are marked before any unit is resolved. Otherwise they would get the
    // width of a control picture and buildIndex() would no longer break lines or stop at tabs.
    m_advance[u'\n'] = LineEndUnit;
    m_advance[u'\r'] = LineEndUnit;
    m_advance[u'\t'] = TabUnit;
    // Half a pair has no width of its own. The marker sends buildIndex() to cellAt(), which looks
    // at the neighbour.
    std::fill(m_advance.begin() + 0xD800, m_advance.begin() + 0xE000, SurrogateUnit);

    const QFontMetrics metrics(font());
    m_lineHeight = qMax(1, metrics.lineSpacing());
    m_ascent = metrics.ascent();

    // The box for a unit without a glyph holds its code as two rows of two
    // hex digits, so it is about two digits wide.
    QFont boxFont(font());
    // Two rows of digits share the line height less 3 pixels, and the size is at least 4 pixels. A
    // line height of 20 gives 17 / 2 / 0.73 = 11.6, cut to 11.
    boxFont.setPixelSize(qMax(4, int((m_lineHeight - 3) / 2.0 / 0.73)));
    m_boxFont = QRawFont::fromFont(boxFont);
    const QString digits = QStringLiteral("0123456789ABCDEF");
    int count = 16;
    m_boxFont.glyphIndexesForChars(digits.constData(), 16, m_boxDigits, &count);
    QPointF advances[16];
    m_boxFont.advancesForGlyphIndexes(m_boxDigits, advances, 16);
    // The widest digit sets the column width, so a code takes the same room whatever its digits
    // are.
    m_boxDigitWidth = 0;
    for (const QPointF &a : advances)
        m_boxDigitWidth = qMax(m_boxDigitWidth, a.x());
    m_boxAscent = m_boxFont.capHeight();
    // Two digits and 4 pixels, in 1/64 pixel: digits 7 pixels wide give (14 + 4) * 64 = 1152. The
    // minimum of 3 pixels keeps the outline from a negative width, as paintEvent() draws it 3
    // pixels narrower than the cell.
    m_boxAdvance = qMax(64 * 3, qRound((2 * m_boxDigitWidth + 4) * 64));

    // Must come after the box metrics, since resolve() returns a box cell if the font has no glyph
    // for the space.
    m_spaceAdvance = resolve(U' ').advance;
    if (m_spaceAdvance <= 0)
        m_spaceAdvance = qMax(64, metrics.averageCharWidth() * 64);
    m_tabWidth = 8 * qint64(m_spaceAdvance);
}

// Box cells carry no code. paintEvent() reads it from the text, so one cell serves every unit
// shown as a box.
TextView::Cell TextView::boxCell() const
{
    return {m_boxAdvance, Glyph{0, 0, CellKind::Box}};
}

// What a code point shows as. Units that would draw nothing or merge with
// their neighbour (controls, marks, format and separator characters,
// unassigned values, missing glyphs) get a box; C0 controls and DEL show
// their control picture when the fonts have it.
TextView::Cell TextView::resolve(char32_t ucs) const
{
    const QChar::Category category = QChar::category(ucs);
    const bool invisible = (ucs >= 0x80 && ucs <= 0x9F) || QChar::isNonCharacter(ucs)
        || category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing
        || category == QChar::Other_Format || category == QChar::Other_NotAssigned
        || category == QChar::Other_Surrogate || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
    if (invisible)
        return boxCell();
    // The control pictures start at U+2400 in the order of the controls, so ESC (0x1B) shows as
    // U+241B. DEL has its own at U+2421.
    const char32_t shown = ucs < 0x20 ? 0x2400 + ucs : ucs == 0x7F ? 0x2421 : ucs;
    Glyph glyph;
    qreal advance = 0;
    // A glyph that takes no room would lie on top of its neighbour and couldn't be clicked, so it
    // becomes a box. Together with the minimum of 1 below, this gives every resolved cell a
    // positive width.
    if (!findGlyph(shown, &glyph, &advance) || advance <= 0)
        return boxCell();
    return {qMax(1, qRound(advance * 64)), glyph};
}

// The widget's font first; otherwise the font the toolkit falls back to.
bool TextView::findGlyph(char32_t ucs, Glyph *glyph, qreal *advance) const
{
    QChar chars[2];
    int length = 1;
    if (QChar::requiresSurrogates(ucs)) {
        chars[0] = QChar(QChar::highSurrogate(ucs));
        chars[1] = QChar(QChar::lowSurrogate(ucs));
        length = 2;
    } else {
        chars[0] = QChar(char16_t(ucs));
    }
    quint32 index[2] = {};
    int count = 2;
    QPointF pen;
    // count goes in as the room in index and comes back as the number of glyphs. Glyph 0 stands
    // for a missing character, so finding it means the font can't show this one.
    if (m_fonts[0].glyphIndexesForChars(chars, length, index, &count) && count == 1 && index[0] != 0) {
        m_fonts[0].advancesForGlyphIndexes(index, &pen, 1);
        *glyph = {index[0], 0, CellKind::Glyph};
        *advance = pen.x();
        return true;
    }
    // Scripts that only show right when shaped in context cannot be drawn a
    // unit at a time; searching fallback fonts for them also makes the
    // toolkit print a warning per font family.
    const QChar::Script script = QChar::script(ucs);
    if ((script >= QChar::Script_Syriac && script <= QChar::Script_Sinhala) || script == QChar::Script_Khmer
        || script == QChar::Script_Nko)
        return false;
    // Laying out the single character makes the toolkit choose a fallback font. Only a result of
    // one run with one real glyph can be drawn as a cell; anything else is refused and becomes a
    // box.
    QTextLayout layout(QString(chars, length), font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].glyphIndexes()[0] == 0)
        return false;
    const QRawFont raw = runs[0].rawFont();
    // A fallback font already in use keeps its slot, so the characters it supplies are painted in
    // one batch.
    qsizetype slot = m_fonts.indexOf(raw);
    if (slot < 0) {
        // Glyph stores the slot in 16 bits. Once the list is full, characters that need a further
        // font show as boxes.
        if (m_fonts.size() >= 0xFFFF)
            return false;
        slot = m_fonts.size();
        m_fonts.append(raw);
    }
    index[0] = runs[0].glyphIndexes()[0];
    raw.advancesForGlyphIndexes(index, &pen, 1);
    *glyph = {index[0], quint16(slot), CellKind::Glyph};
    *advance = pen.x();
    return true;
}

// Looks up the cell at i, resolving its character on first use, and sets length to the units it
// covers (2 for a surrogate pair). A pair cut by end counts as a lone half. Callers deal with tabs
// and line ends first: for those the table holds a negative marker, which would come back as the
// width.
TextView::Cell TextView::cellAt(qsizetype i, qsizetype end, int *length) const
{
    const char16_t *s = unitsOf(m_text);
    const char16_t c = s[i];
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(s[i + 1])) {
        *length = 2;
        const char32_t ucs = QChar::surrogateToUcs4(c, s[i + 1]);
        // Code points above U+FFFF don't fit the table of 0x10000 entries and are cached in a map
        // as they turn up.
        auto it = m_astral.constFind(ucs);
        if (it == m_astral.constEnd())
            it = m_astral.insert(ucs, resolve(ucs));
        return *it;
    }
    *length = 1;
    // A surrogate without its partner is a box, and its table entry keeps the marker because the
    // next one may be part of a pair.
    if (QChar::isSurrogate(c))
        return boxCell();
    if (m_advance[c] == Unresolved) {
        const Cell cell = resolve(c);
        m_advance[c] = cell.advance;
        m_glyph[c] = cell.glyph;
    }
    return {m_advance[c], m_glyph[c]};
}

// Finds where to start walking to reach position in line, and the pen there, so that a very long
// line costs at most about CheckpointStep units of scanning. position must lie within the line.
void TextView::scanStart(qsizetype line, qsizetype position, qsizetype *start, qint64 *x) const
{
    const qsizetype lineBegin = lineStart(line);
    const qsizetype k = position / CheckpointStep;
    const qsizetype checkpoint = k * CheckpointStep;
    // The last checkpoint is at or before the line's start and says nothing about this line, whose
    // pen starts at 0.
    if (checkpoint <= lineBegin) {
        *start = lineBegin;
        *x = 0;
        return;
    }
    *start = checkpoint;
    *x = m_checkX[size_t(k)];
    const char16_t *s = unitsOf(m_text);
    // The checkpoint fell between the halves of a pair, and its pen was recorded after the pair.
    // Stepping back to the high half must take the pair's width off again: a pen of 5000 and a
    // pair 768 wide start the walk at 4232.
    if (checkpoint < m_text.size() && QChar::isLowSurrogate(s[checkpoint])
        && QChar::isHighSurrogate(s[checkpoint - 1])) {
        int length = 2;
        *start = checkpoint - 1;
        *x -= cellAt(checkpoint - 1, m_text.size(), &length).advance;
    }
}

// The pen position, in 1/64 pixel, before the unit at position. A position inside a surrogate pair
// gives the pen after the pair, since the walk takes pairs whole.
qint64 TextView::xAt(qsizetype line, qsizetype position) const
{
    const qsizetype end = lineEnd(line);
    // A position on the line's terminator is drawn at the line's end, and the walk below must not
    // meet a line end unit.
    position = qBound(lineStart(line), position, end);
    qsizetype p = 0;
    qint64 x = 0;
    scanStart(line, position, &p, &x);
    const char16_t *s = unitsOf(m_text);
    while (p < position) {
        int length = 1;
        x = s[p] == u'\t' ? nextTabStop(x) : x + cellAt(p, end, &length).advance;
        p += length;
    }
    return x;
}

// The reverse of xAt(). It returns the cell that contains x or, with nearest, the cell boundary
// closest to x, and stores the pen there in cellX if given. An x left of the text gives the line's
// start, one past its end the line's end.
qsizetype TextView::positionAtX(qsizetype line, qint64 x, bool nearest, qint64 *cellX) const
{
    const qsizetype begin = lineStart(line);
    const qsizetype end = lineEnd(line);
    // Checkpoints inside the line: find the last one at or before x.
    qsizetype p = begin;
    qint64 pen = 0;
    // The first checkpoint after the line's start. One exactly at the start adds nothing, as the
    // pen is known to be 0 there.
    const qsizetype kFirst = begin / CheckpointStep + 1;
    const qsizetype kLast = end / CheckpointStep;
    if (kFirst <= kLast) {
        const auto first = m_checkX.begin() + kFirst;
        // Within a line the recorded pens don't decrease, so a binary search finds the first one
        // past x; the one before it is where the walk starts. If even the first is past x, the
        // walk starts at the line's beginning.
        const auto found = std::upper_bound(first, m_checkX.begin() + kLast + 1, x);
        if (found != first)
            scanStart(line, (kFirst + (found - first) - 1) * CheckpointStep, &p, &pen);
    }
    const char16_t *s = unitsOf(m_text);
    while (p < end) {
        int length = 1;
        // A tab has no fixed width: it reaches to the next tab stop and so depends on the pen.
        const qint64 width = s[p] == u'\t' ? nextTabStop(pen) - pen : cellAt(p, end, &length).advance;
        if (pen + width > x) {
            // From its middle on, a cell counts towards the boundary after it: in a cell 640 wide
            // an offset of 319 stays before it and 320 goes after it.
            if (nearest && x - pen >= (width + 1) / 2) {
                pen += width;
                p += length;
            }
            break;
        }
        pen += width;
        p += length;
    }
    if (cellX)
        *cellX = pen;
    return p;
}

qint64 TextView::contentWidth() const
{
    // Rounds up to whole pixels: a widest line of 1000 units gives 16 pixels, plus 8 of margin and
    // 1, so 25. The extra pixel leaves room for the cursor rectangle at the end of that line and
    // matches the right limit in ensureVisible().
    return (m_maxWidth + 63) / 64 + 2 * Margin + 1;
}

qsizetype TextView::indexMemory() const
{
    // Counts what is allocated, not just what is filled, so spare room in the vectors shows up
    // too.
    return qsizetype(m_lineLow.capacity() * sizeof(quint32) + m_lineHigh.capacity() * sizeof(qsizetype)
                     + m_checkX.capacity() * sizeof(qint64));
}

qsizetype TextView::memoryUsage() const
{
    // Adds the glyph caches to the index, with an estimate for each entry of the map. The text
    // itself and the fonts are left out.
    return indexMemory() + qsizetype(m_advance.capacity() * sizeof(qint32) + m_glyph.capacity() * sizeof(Glyph))
        + m_astral.size() * qsizetype(sizeof(Cell) + sizeof(char32_t) + 16);
}

// ---- scrolling ----

int TextView::visibleLines() const
{
    // Counts whole lines only, so the last line can be scrolled fully into view. A height of 205
    // with lines of 20 gives 203 / 20 = 10. The minimum of 1 keeps page moves going in a tiny
    // viewport.
    return qMax(1, (viewport()->height() - TopMargin) / m_lineHeight);
}

void TextView::setMaximumScrollBarRange(int range)
{
    // The limit is used as a divisor, so it must be at least 1.
    m_barLimit = qMax(1, range);
    updateScrollBars();
}

// A range wider than the bar limit moves the bar in steps of `factor`
// pixels (or lines); the bar's maximum, times the factor, is at or past the
// real end and is clamped to it, so the end is always reachable.
void TextView::updateScrollBars()
{
    m_topMax = qMax<qsizetype>(0, lineCount() - visibleLines());
    m_leftMax = qMax<qint64>(0, contentWidth() - viewport()->width());
    // The text, font or viewport may have changed since the offsets were set, so they are brought
    // back into the new range before the bars show them.
    m_top = qBound<qsizetype>(0, m_top, m_topMax);
    m_left = qBound<qint64>(0, m_left, m_leftMax);
    // Rounded up, so the bar's range stays within the limit. With m_topMax 2500 and a limit of
    // 1000 the factor is 3 and the bar's maximum 834; 834 * 3 = 2502 is then clamped to 2500.
    m_topFactor = m_topMax > m_barLimit ? (m_topMax + m_barLimit - 1) / m_barLimit : 1;
    m_leftFactor = m_leftMax > m_barLimit ? (m_leftMax + m_barLimit - 1) / m_barLimit : 1;
    syncBars();
}

void TextView::syncBars()
{
    const QScopedValueRollback<bool> guard(m_syncing, true);
    QScrollBar *vertical = verticalScrollBar();
    // The end maps to the bar's maximum even when the factor does not divide
    // the range.
    const int verticalMax = int((m_topMax + m_topFactor - 1) / m_topFactor);
    vertical->setRange(0, verticalMax);
    vertical->setPageStep(int(qMax<qint64>(1, visibleLines() / m_topFactor)));
    vertical->setSingleStep(1);
    // The end is set explicitly, because 2500 / 3 gives 833 and the bar would stop one step short
    // of its maximum.
    vertical->setValue(m_top == m_topMax ? verticalMax : int(m_top / m_topFactor));
    QScrollBar *horizontal = horizontalScrollBar();
    const int horizontalMax = int((m_leftMax + m_leftFactor - 1) / m_leftFactor);
    horizontal->setRange(0, horizontalMax);
    horizontal->setPageStep(int(qMax<qint64>(1, viewport()->width() / m_leftFactor)));
    horizontal->setSingleStep(int(qMax<qint64>(1, 2 * m_spaceAdvance / 64 / m_leftFactor)));
    horizontal->setValue(m_left == m_leftMax ? horizontalMax : int(m_left / m_leftFactor));
}

// Reached when the user moves a bar. The deltas are ignored, as they count bar steps; the offsets
// are worked out from the bars' values.
void TextView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_top = qMin<qsizetype>(m_topMax, verticalScrollBar()->value() * m_topFactor);
    m_left = qMin<qint64>(m_leftMax, horizontalScrollBar()->value() * m_leftFactor);
    viewport()->update();
}

void TextView::scrollToLine(qsizetype line)
{
    // Callers may pass lines before the start or past the end, as the keys and the wheel do, and
    // rely on this clamp.
    m_top = qBound<qsizetype>(0, line, m_topMax);
    syncBars();
    viewport()->update();
}

void TextView::setHorizontalOffset(qint64 pixels)
{
    m_left = qBound<qint64>(0, pixels, m_leftMax);
    syncBars();
    viewport()->update();
}

void TextView::ensureVisible(qsizetype position)
{
    position = qBound<qsizetype>(0, position, m_text.size());
    const qsizetype line = lineAt(position);
    if (line < m_top)
        m_top = line;
    else if (line >= m_top + visibleLines())
        m_top = line - visibleLines() + 1;
    m_top = qBound<qsizetype>(0, m_top, m_topMax);
    // Adding 32 before the division rounds to the nearest pixel, as cursorRect() does, so both
    // agree on where the cursor is.
    const qint64 x = Margin + (xAt(line, position) + 32) / 64;
    const int width = viewport()->width();
    if (x - m_left < Margin)
        m_left = x - Margin;
    else if (x - m_left > width - Margin - 1)
        m_left = x - width + Margin + 1;
    m_left = qBound<qint64>(0, m_left, m_leftMax);
    syncBars();
    viewport()->update();
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new size changes how many lines fit, and with that both maximum offsets.
    updateScrollBars();
}

// ---- geometry ----

QRect TextView::cursorRect(qsizetype position) const
{
    // The result is in viewport coordinates and may lie outside the viewport, since the position
    // need not be scrolled into view.
    position = qBound<qsizetype>(0, position, m_text.size());
    const qsizetype line = lineAt(position);
    const qint64 x = Margin + (xAt(line, position) + 32) / 64 - m_left;
    const qint64 y = TopMargin + (line - m_top) * m_lineHeight;
    // In huge texts the distance to a far position can exceed an int, so it is capped well inside
    // that range before the conversion.
    constexpr qint64 limit = 1 << 30;
    return QRect(int(qBound(-limit, x, limit)), int(qBound(-limit, y, limit)), 1, m_lineHeight);
}

qsizetype TextView::positionAt(const QPoint &point) const
{
    // Integer division rounds towards zero, so points above the text need their own formula to
    // round up the screen. With lines of 20 pixels, y = 1 to -18 is row -1 and y = -19 is row -2.
    // Dragging above the view thus reaches the lines before the top one.
    const int row = point.y() >= TopMargin ? (point.y() - TopMargin) / m_lineHeight
                                           : -1 - (TopMargin - point.y() - 1) / m_lineHeight;
    const qsizetype line = qBound<qsizetype>(0, m_top + row, lineCount() - 1);
    return positionAtX(line, (m_left + point.x() - Margin) * 64, true);
}

// ---- painting ----

void TextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const QPalette pal = palette();
    const char16_t *s = unitsOf(m_text);
    // Cells are compared with the viewport's edges in pen units, so only those between origin and
    // right are visited, however long the line is.
    const qint64 origin = (m_left - Margin) * 64; // pen x at the viewport's left edge
    const qint64 right = origin + qint64(viewport()->width()) * 64;
    const qsizetype selStart = selectionStart();
    const qsizetype selEnd = selectionEnd();

    for (Batch &batch : m_batches) {
        batch.glyphs.clear();
        batch.positions.clear();
    }
    QList<QRectF> boxes[2];
    QList<QRectF> highlights;
    // Batches: plain and selected box digits, then plain and selected
    // glyphs of each font.
    auto batchFor = [this](qsizetype slot, bool selected) -> Batch & {
        // Slot -1 is the box digits' font, so indexes 0 and 1 are digits and font 0 follows at 2
        // and 3; a selected glyph of font 1 goes to 5. The resize can move the batches, so a
        // returned reference must not be used after the next call.
        const size_t index = size_t(2 * (slot + 1) + (selected ? 1 : 0));
        if (index >= m_batches.size())
            m_batches.resize(index + 1);
        return m_batches[index];
    };

    // The two extra rows cover the division's remainder and a line cut off at the bottom edge.
    const qsizetype rows = viewport()->height() / m_lineHeight + 2;
    for (qsizetype row = 0; row < rows && m_top + row < lineCount(); ++row) {
        const qsizetype line = m_top + row;
        const qreal top = TopMargin + qreal(row) * m_lineHeight;
        const qreal baseline = top + m_ascent;
        const qsizetype end = lineEnd(line);
        qint64 x = 0;
        // Starts at the cell cut by the left edge, with x at that cell's own start, so a cell that
        // is partly visible is drawn as well.
        qsizetype p = positionAtX(line, origin, false, &x);
        qint64 highlightFrom = -1;
        qint64 highlightTo = -1;
        while (p < end && x < right) {
            int length = 1;
            Cell cell;
            const bool tab = s[p] == u'\t';
            const qint64 width = tab ? nextTabStop(x) - x : (cell = cellAt(p, end, &length)).advance;
            const bool selected = p >= selStart && p < selEnd;
            if (selected) {
                // Pen positions aren't negative, so -1 can mean that no selected cell has been
                // seen in this row.
                if (highlightFrom < 0)
                    highlightFrom = x;
                highlightTo = x + width;
            }
            const qreal sx = qreal(x - origin) / 64;
            if (tab) {
                // nothing to draw
            } else if (cell.glyph.kind == CellKind::Glyph) {
                Batch &batch = batchFor(cell.glyph.font, selected);
                batch.glyphs.append(cell.glyph.index);
                batch.positions.append(QPointF(sx, baseline));
            } else {
                const qreal w = qreal(width) / 64;
                boxes[selected].append(QRectF(sx + 1.5, top + 1.5, w - 3, m_lineHeight - 3));
                // The four digits name a single unit. A surrogate pair has two and gets an empty
                // box.
                if (length == 1) {
                    const char16_t code = s[p];
                    Batch &batch = batchFor(-1, selected);
                    const qreal dx = sx + (w - 2 * m_boxDigitWidth) / 2;
                    const qreal row1 = top + (m_lineHeight - 1) / 2.0;
                    const qreal row2 = top + m_lineHeight - 3;
                    // The code's hex digits, highest first, two to a row: U+0301 shows 03 above
                    // 01.
                    for (int d = 0; d < 4; ++d) {
                        batch.glyphs.append(m_boxDigits[(code >> (12 - 4 * d)) & 0xF]);
                        batch.positions.append(QPointF(dx + (d % 2) * m_boxDigitWidth, d < 2 ? row1 : row2));
                    }
                }
            }
            x += width;
            p += length;
        }
        // A selected line end shows as a space-wide highlight after the line.
        if (p == end && selStart <= end && selEnd > end) {
            if (highlightFrom < 0)
                highlightFrom = x;
            highlightTo = x + m_spaceAdvance;
        }
        if (highlightFrom >= 0)
            highlights.append(QRectF(qreal(highlightFrom - origin) / 64, top,
                                     qreal(highlightTo - highlightFrom) / 64, m_lineHeight));
    }

    // Painted in layers: the selection's background first, then box outlines, then glyphs, so that
    // no background covers text. Collecting glyphs per font and colour takes one draw call for
    // each batch, not one for each character.
    const QColor highlight = pal.color(QPalette::Highlight);
    for (const QRectF &r : std::as_const(highlights))
        painter.fillRect(r, highlight);
    const QColor colours[2] = {pal.color(QPalette::Text), pal.color(QPalette::HighlightedText)};
    painter.setBrush(Qt::NoBrush);
    for (int selected = 0; selected < 2; ++selected) {
        if (!boxes[selected].isEmpty()) {
            // Width 0 is a cosmetic pen, one pixel wide.
            painter.setPen(QPen(colours[selected], 0));
            painter.drawRects(boxes[selected]);
        }
    }
    for (size_t index = 0; index < m_batches.size(); ++index) {
        const Batch &batch = m_batches[index];
        if (batch.glyphs.isEmpty())
            continue;
        // Undoes the numbering of batchFor: index 5 gives slot 1 and, being odd, the selected
        // colour; indexes 0 and 1 give -1, the box font.
        const qsizetype slot = qsizetype(index / 2) - 1;
        QGlyphRun run;
        run.setRawFont(slot < 0 ? m_boxFont : m_fonts[slot]);
        run.setGlyphIndexes(batch.glyphs);
        run.setPositions(batch.positions);
        painter.setPen(colours[index % 2]);
        painter.drawGlyphRun(QPointF(), run);
    }
}

// ---- selection ----

void TextView::setSelection(qsizetype anchor, qsizetype position)
{
    // Both ends are clamped, so callers can pass any position. The anchor stays where the
    // selection began and the cursor is the end that moves; either may be the larger.
    anchor = qBound<qsizetype>(0, anchor, m_text.size());
    position = qBound<qsizetype>(0, position, m_text.size());
    if (anchor == m_anchor && position == m_cursor)
        return;
    const qsizetype oldStart = selectionStart();
    const qsizetype oldEnd = selectionEnd();
    m_anchor = anchor;
    m_cursor = position;
    viewport()->update();
    if (QAccessible::isActive()) {
        // The accessibility interface takes int positions, so those beyond its range are reported
        // as INT_MAX.
        QAccessibleTextSelectionEvent event(this, int(qMin<qsizetype>(selectionStart(), INT_MAX)),
                                            int(qMin<qsizetype>(selectionEnd(), INT_MAX)));
        QAccessible::updateAccessibility(&event);
    }
    // The signal is about the selected range. Swapping anchor and cursor, or moving an empty
    // selection's two ends to the same new place, is compared by start and end, so the swap is
    // silent and the move is not.
    if (selectionStart() != oldStart || selectionEnd() != oldEnd)
        Q_EMIT selectionChanged();
}

QString TextView::selectedText() const
{
    const qsizetype start = selectionStart();
    const qsizetype length = selectionEnd() - start;
    if (length == m_text.size())
        return m_text; // shared, not copied
    return m_text.sliced(start, length);
}

void TextView::selectAll()
{
    setSelection(0, m_text.size());
}

void TextView::copy() const
{
    // Without a selection the clipboard keeps what it holds.
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

// Offers the selection for middle-click pasting where the platform has such a clipboard. It is
// called when a selection step is finished, for a drag at the button's release, so the text isn't
// copied at each mouse move.
void TextView::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// Works out where a move leads without changing the selection. Its one side effect is m_desiredX,
// which is why it isn't const.
qsizetype TextView::moved(qsizetype position, Move move)
{
    const char16_t *s = unitsOf(m_text);
    const qsizetype line = lineAt(position);
    const qsizetype begin = lineStart(line);
    const qsizetype end = lineEnd(line);
    auto toLine = [&](qsizetype target) {
        // Moves past the first or last line stay in that line, at the remembered column.
        target = qBound<qsizetype>(0, target, lineCount() - 1);
        // The first vertical move stores the pen position and later ones reuse it, so passing
        // through a short line doesn't lose the column. A negative value means none is stored.
        if (m_desiredX < 0)
            m_desiredX = xAt(line, position);
        return positionAtX(target, m_desiredX, true);
    };
    switch (move) {
    case Move::PreviousChar:
        // Steps over the whole terminator, so CR LF takes one key press, as it does in the other
        // direction.
        if (position == begin)
            return line > 0 ? lineEnd(line - 1) : 0;
        // A surrogate pair is crossed in one step, so the selection doesn't end between its
        // halves.
        if (position - 2 >= begin && QChar::isLowSurrogate(s[position - 1])
            && QChar::isHighSurrogate(s[position - 2]))
            return position - 2;
        return position - 1;
    case Move::NextChar:
        if (position >= end)
            return line + 1 < lineCount() ? lineStart(line + 1) : end;
        if (position + 1 < end && QChar::isHighSurrogate(s[position]) && QChar::isLowSurrogate(s[position + 1]))
            return position + 2;
        return position + 1;
    case Move::PreviousLine:
        return toLine(line - 1);
    case Move::NextLine:
        return toLine(line + 1);
    case Move::PreviousPage:
        return toLine(line - visibleLines());
    case Move::NextPage:
        return toLine(line + visibleLines());
    case Move::LineStart:
        return begin;
    case Move::LineEnd:
        return end;
    case Move::DocumentStart:
        return 0;
    case Move::DocumentEnd:
        return m_text.size();
    }
    return position;
}

// Selects the run of units of the same class around the point, within one line. In "foo bar" a
// double click on the a finds p = 5 and selects 4 to 7.
void TextView::selectWordAt(const QPoint &point)
{
    const qsizetype at = positionAt(point);
    const qsizetype line = lineAt(at);
    const qsizetype begin = lineStart(line);
    const qsizetype end = lineEnd(line);
    // positionAt() rounds to the nearest boundary, which for the right half of a cell is the next
    // one. Here the cell under the pointer is wanted, so the search is repeated without rounding.
    const qsizetype p = positionAtX(line, (m_left + point.x() - Margin) * 64, false);
    // A click past the line's text has no cell to select and sets an empty selection at the line's
    // end.
    if (p >= end) {
        setSelection(end, end);
        return;
    }
    const char16_t *s = unitsOf(m_text);
    const UnitClass kind = classAt(s, p, begin, end);
    qsizetype from = p;
    qsizetype to = p + 1;
    // Punctuation and symbols are taken one at a time, with a pair kept whole.
    if (kind == UnitClass::Other) {
        if (QChar::isHighSurrogate(s[p]) && to < end && QChar::isLowSurrogate(s[to]))
            ++to;
    } else {
        while (from > begin && classAt(s, from - 1, begin, end) == kind)
            --from;
        while (to < end && classAt(s, to, begin, end) == kind)
            ++to;
    }
    setSelection(from, to);
}

// ---- events ----

namespace {

// A navigation key the view handles. Some platforms (X11) bind letters with
// Ctrl to moves as well, Ctrl+E to the end of a line: those belong to the
// window's menu shortcuts here, so only keys without a letter count.
bool isNavigation(const QKeyEvent *event, QKeySequence::StandardKey key)
{
    return event->matches(key) && !(event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z);
}

} // namespace

// Must name the keys keyPressEvent() acts on. A key missing here could be taken by a window
// shortcut before the view sees it.
bool TextView::isHandledKey(QKeyEvent *event) const
{
    if (event->matches(QKeySequence::Copy))
        return true;
    for (QKeySequence::StandardKey key : SelectKeys)
        if (isNavigation(event, key))
            return true;
    for (QKeySequence::StandardKey key : ScrollKeys)
        if (isNavigation(event, key))
            return true;
    return false;
}

// ShortcutOverride comes before a key is matched to shortcuts. Accepting it has the key delivered
// as an ordinary key press, which then ends up in keyPressEvent().
bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim only the keys handled here; every other shortcut (Ctrl+A,
        // Ctrl+X, Ctrl+N, Ctrl+S) belongs to the window.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isHandledKey(key)) {
            key->accept();
            return true;
        }
        key->ignore();
        return false;
    }
    const bool result = QAbstractScrollArea::event(event);
    if (event->type() == QEvent::Paint && hasFocus()) {
        // The focus frame: the frame drawn over in the highlight colour.
        QPainter painter(this);
        const int width = qMax(1, frameWidth());
        painter.setPen(QPen(palette().color(QPalette::Highlight), width));
        painter.setBrush(Qt::NoBrush);
        // A pen draws centred on its path, so moving the rectangle in by half the width keeps the
        // whole stroke inside the widget: a frame of 3 is inset by 1.5.
        const qreal inset = width / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
    return result;
}

bool TextView::handleSelectionKey(QKeyEvent *event)
{
    // Runs parallel to SelectKeys: entry i is the move for key i, so both lists must keep the same
    // order and length.
    static constexpr Move moves[] = {
        Move::PreviousChar, Move::NextChar, Move::PreviousLine, Move::NextLine, Move::LineStart,
        Move::LineEnd, Move::PreviousPage, Move::NextPage, Move::DocumentStart, Move::DocumentEnd,
    };
    for (size_t i = 0; i < std::size(SelectKeys); ++i) {
        if (!isNavigation(event, SelectKeys[i]))
            continue;
        const Move move = moves[i];
        const bool vertical = move == Move::PreviousLine || move == Move::NextLine
            || move == Move::PreviousPage || move == Move::NextPage;
        // Any sideways or document move sets a new column, so the remembered one is dropped before
        // moved() runs.
        if (!vertical)
            m_desiredX = -1;
        const qsizetype position = moved(m_cursor, move);
        setSelection(m_anchor, position);
        ensureVisible(position);
        publishSelection();
        return true;
    }
    return false;
}

// Moves the view and leaves anchor and cursor alone. Returns false for keys it doesn't know, so
// keyPressEvent() can pass them on.
bool TextView::handleScrollKey(QKeyEvent *event)
{
    const qint64 step = qMax<qint64>(1, 2 * m_spaceAdvance / 64);
    if (isNavigation(event, QKeySequence::MoveToPreviousLine))
        scrollToLine(m_top - 1);
    else if (isNavigation(event, QKeySequence::MoveToNextLine))
        scrollToLine(m_top + 1);
    else if (isNavigation(event, QKeySequence::MoveToPreviousPage))
        scrollToLine(m_top - visibleLines());
    else if (isNavigation(event, QKeySequence::MoveToNextPage))
        scrollToLine(m_top + visibleLines());
    else if (isNavigation(event, QKeySequence::MoveToPreviousChar))
        setHorizontalOffset(m_left - step);
    else if (isNavigation(event, QKeySequence::MoveToNextChar))
        setHorizontalOffset(m_left + step);
    else if (isNavigation(event, QKeySequence::MoveToStartOfLine))
        setHorizontalOffset(0);
    else if (isNavigation(event, QKeySequence::MoveToEndOfLine))
        setHorizontalOffset(m_leftMax);
    else if (isNavigation(event, QKeySequence::MoveToStartOfDocument)) {
        // Set directly, because scrollToLine() brings both bars up to date and repaints.
        m_left = 0;
        scrollToLine(0);
    } else if (isNavigation(event, QKeySequence::MoveToEndOfDocument)) {
        m_top = m_topMax;
        // Also scrolls sideways to the end of the last line, which setting the top line doesn't
        // do.
        ensureVisible(m_text.size());
    } else
        return false;
    return true;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (handleSelectionKey(event) || handleScrollKey(event)) {
        event->accept();
        return;
    }
    // Read-only: typing, paste, cut and undo do nothing here, and the key
    // goes on to the parent.
    event->ignore();
}

void TextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    // A click chooses a new column for later moves by line.
    m_desiredX = -1;
    m_dragging = true;
    // With Shift the old anchor stays and the selection grows or shrinks to the click. Without it
    // both ends go to the click, which clears the selection and sets the anchor for a drag.
    if (event->modifiers() & Qt::ShiftModifier)
        setSelection(m_anchor, position);
    else
        setSelection(position, position);
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const qsizetype position = positionAt(event->position().toPoint());
    setSelection(m_anchor, position);
    // Outside the viewport the position belongs to a line or column not yet shown, so dragging
    // past an edge scrolls the view along.
    ensureVisible(position);
}

void TextView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        publishSelection();
    }
}

void TextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The drag flag stays off, so moving the mouse before the second release keeps the word
    // selected. That release doesn't publish the selection either, which is why it is done here.
    selectWordAt(event->position().toPoint());
    m_desiredX = -1;
    publishSelection();
}

void TextView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        event->ignore();
        return;
    }
    QPoint delta = event->angleDelta();
    // Shift turns a vertical wheel into sideways scrolling, unless the event already has a
    // horizontal part.
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const int lines = QApplication::wheelScrollLines();
    // One wheel notch is 120 units, and fine-grained devices send less at a time. The rest is
    // carried over: at 3 lines a notch, events of 15 add 45 each, so the third reaches 135,
    // scrolls one line and leaves 15.
    m_wheelRemainderY += delta.y() * lines;
    m_wheelRemainderX += delta.x() * lines;
    const int down = m_wheelRemainderY / 120;
    const int across = m_wheelRemainderX / 120;
    m_wheelRemainderY -= down * 120;
    m_wheelRemainderX -= across * 120;
    // A positive delta means the wheel turned away from the user, which moves towards the start of
    // the text.
    if (down)
        scrollToLine(m_top - down);
    if (across)
        setHorizontalOffset(m_left - across * qMax<qint64>(1, m_spaceAdvance / 64));
    event->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *copyAction = menu.addAction(tr("&Copy"));
    copyAction->setEnabled(hasSelection());
    QAction *selectAllAction = menu.addAction(tr("Select &All"));
    selectAllAction->setEnabled(!m_text.isEmpty());
    QAction *chosen = menu.exec(event->globalPos());
    // exec() returns null when the menu is dismissed, which matches neither action.
    if (chosen == copyAction)
        copy();
    else if (chosen == selectAllAction)
        selectAll();
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The same order as in the constructor: new advances first, then the index measured with
        // them, then the ranges. The selection is kept, since its positions count units of text
        // and don't depend on the font.
        updateMetrics();
        buildIndex();
        updateScrollBars();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints the widget itself and not the viewport, because the focus frame is drawn on the
    // widget's own frame in event().
    update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    update();
}
