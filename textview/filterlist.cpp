// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filterlist.h"

#include "filterrows.h"
#include "finder.h"
#include "lazytextmimedata.h"
#include "lineindex.h"
#include "steppedscroll.h"
#include "subpixel.h"
#include "textview.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int Margin = 4; // pixels between the gutter and the text
// Scroll bars count in int, so the range is held well below its limit.
constexpr qint64 BarLimit = 1 << 30; // the largest scroll bar range before it steps
constexpr int IndexWaitMs = 50; // how often rows past the view's index look again

// A key that moves the current row, and where to.
enum class Move { None, Up, Down, PageUp, PageDown, Home, End };

// Looks at the key alone; callers have to sort out the modifiers. Left and Right are not moves, as
// they scroll sideways.
Move moveOf(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        return Move::Up;
    case Qt::Key_Down:
        return Move::Down;
    case Qt::Key_PageUp:
        return Move::PageUp;
    case Qt::Key_PageDown:
        return Move::PageDown;
    case Qt::Key_Home:
        return Move::Home;
    case Qt::Key_End:
        return Move::End;
    default:
        return Move::None;
    }
}

// Keys the list takes before the window's shortcuts may.
bool isListKey(const QKeyEvent *event)
{
    // Shift extends the selection and the keypad flag comes with the number pad's arrows, so
    // neither makes it another key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Tested before the modifiers, since Ctrl would rule it out below.
    if (event->matches(QKeySequence::Copy))
        return true;
    if (modifiers != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return true;
    default:
        return moveOf(event) != Move::None;
    }
}

} // namespace

FilterList::FilterList(TextView *view, const FilterRows *rows, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_view(view)
    , m_rows(rows)
    , m_painter(view->lineIndex(), view->cells())
    , m_matchPainter(view->lineIndex(), view->cells())
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Matching lines"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // This already asks the view and the rows for their sizes, so both must be usable when the
    // list is made.
    updateScrollBars();
}

void FilterList::setPatternFinder(const Finder *finder)
{
    // The pointer is kept, not the finder: it must stay alive until another is set. Null paints no
    // pattern matches.
    m_finder = finder;
    viewport()->update();
}

int FilterList::lineHeight() const
{
    return m_view->lineHeight();
}

// As wide as the largest line number of the document needs.
int FilterList::gutterWidth() const
{
    const int digits = int(QString::number(m_view->lineCount()).size());
    // Of the 10 extra pixels, 5 stay free right of the number, and the 4 of a marked line's bar
    // fit into those on the left.
    return m_view->fontMetrics().horizontalAdvance(QString(digits, u'9')) + 10;
}

int FilterList::visibleRows() const
{
    // Counts whole rows: 105 pixels at 20 a row give 5. At least 1, so that paging still moves in
    // a very low viewport.
    return qMax(1, viewport()->height() / lineHeight());
}

// ---- rows and selection ----

void FilterList::restart()
{
    m_anchorLine = -1;
    m_currentLine = -1;
    // The first row becomes current as soon as there is one, perhaps only in a later updateRows().
    m_onFirst = true;
    m_top = 0;
    m_left = 0;
    updateRows();
}

void FilterList::updateRows()
{
    // Until setCurrentRow() is called the selection stays on the first row, whatever line that
    // comes to be.
    if (m_onFirst && m_rows->count() > 0) {
        m_currentLine = m_rows->lineAt(0);
        m_anchorLine = m_currentLine;
    }
    updateScrollBars();
    viewport()->update();
}

// The row of a line of the selection: its own, or the next one should it be gone.
qsizetype FilterList::rowOfLine(qsizetype line) const
{
    if (line < 0 || m_rows->count() == 0)
        return -1;
    return qMin(m_rows->rowAtOrAfter(line), m_rows->count() - 1);
}

qsizetype FilterList::currentRow() const
{
    return rowOfLine(m_currentLine);
}

qsizetype FilterList::selectionFirst() const
{
    // Anchor and current line are set and cleared together, so without a selection this and
    // selectionLast() both give -1.
    return qMin(rowOfLine(m_anchorLine), currentRow());
}

qsizetype FilterList::selectionLast() const
{
    return qMax(rowOfLine(m_anchorLine), currentRow());
}

void FilterList::setCurrentRow(qsizetype row, bool extend)
{
    if (m_rows->count() == 0)
        return;
    // Callers may pass a row out of range, such as -1 for a drag above the first row.
    row = qBound<qsizetype>(0, row, m_rows->count() - 1);
    m_onFirst = false;
    m_currentLine = m_rows->lineAt(row);
    // With extend the anchor stays: two steps down from row 4 select rows 4 to 6.
    if (!extend || m_anchorLine < 0)
        m_anchorLine = m_currentLine;
    // Scrolls no further than needed: with 10 rows visible from row 0, going to row 12 makes row 3
    // the top one.
    if (row < m_top)
        scrollToRow(row);
    else if (row >= m_top + visibleRows())
        scrollToRow(row - visibleRows() + 1);
    viewport()->update();
}

void FilterList::selectNearest(qsizetype line)
{
    const qsizetype row = m_rows->nearestRow(line);
    if (row >= 0)
        setCurrentRow(row);
}

// ---- scrolling ----

void FilterList::updateScrollBars()
{
    // The order matters: the limits first, then the positions held to them, then the factors, and
    // the bars last from all of these. 100 rows with 10 visible give a largest top row of 90.
    m_topMax = qMax<qsizetype>(0, m_rows->count() - visibleRows());
    // The gutter is painted inside the viewport, so it takes width from the text and has to be
    // scrolled for as well.
    const qint64 content = m_view->contentWidth() + gutterWidth();
    m_leftMax = qMax<qint64>(0, content - viewport()->width());
    m_top = qBound<qsizetype>(0, m_top, m_topMax);
    m_left = qBound<qint64>(0, m_left, m_leftMax);
    m_topFactor = steppedscroll::factor(m_topMax, BarLimit);
    m_leftFactor = steppedscroll::factor(m_leftMax, BarLimit);
    syncBars();
}

void FilterList::syncBars()
{
    using namespace steppedscroll;
    // Setting a range or value calls scrollContentsBy(), which would read positions back from bars
    // only half updated. The guard makes it return at once.
    const QScopedValueRollback<bool> guard(m_syncing, true);
    QScrollBar *vertical = verticalScrollBar();
    vertical->setRange(0, barMaximum(m_topMax, m_topFactor));
    vertical->setPageStep(barStep(visibleRows(), m_topFactor));
    vertical->setValue(barValue(m_top, m_topMax, m_topFactor));
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, barMaximum(m_leftMax, m_leftFactor));
    horizontal->setPageStep(barStep(viewport()->width(), m_leftFactor));
    // Two spaces' width; the Left and Right keys move by this step too.
    horizontal->setSingleStep(barStep(m_view->fontMetrics().horizontalAdvance(u' ') * 2, m_leftFactor));
    horizontal->setValue(barValue(m_left, m_leftMax, m_leftFactor));
}

// The deltas are ignored, as a bar step may stand for several rows or pixels; the positions are
// worked out from the bars' values instead.
void FilterList::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_top = steppedscroll::valueOf(verticalScrollBar()->value(), m_topMax, m_topFactor);
    m_left = steppedscroll::valueOf(horizontalScrollBar()->value(), m_leftMax, m_leftFactor);
    viewport()->update();
}

void FilterList::scrollToRow(qsizetype row)
{
    // Relies on m_topMax, so updateScrollBars() must have run since the rows last changed.
    m_top = qBound<qsizetype>(0, row, m_topMax);
    syncBars();
    viewport()->update();
}

void FilterList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// ---- painting ----

void FilterList::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // Cleared for each paint; paintRow() sets it again when a row has to wait.
    m_waitingForIndex = false;
    // One row more than fits whole, for the one cut off at the bottom edge.
    const qsizetype rows = qMin<qsizetype>(visibleRows() + 1, m_rows->count() - m_top);
    const int gutter = gutterWidth();
    for (qsizetype r = 0; r < rows; ++r)
        paintRow(painter, int(r) * lineHeight(), m_top + r, gutter);
    // Painted last, to cover text that is scrolled sideways beneath it.
    paintGutter(painter, gutter);
    // A file's index catches up with the filter, which reads the document itself.
    if (m_waitingForIndex)
        QTimer::singleShot(IndexWaitMs, viewport(), qOverload<>(&QWidget::update));
}

// A row is a one-row slice of the view's lines: the rules' tint and text
// colour, the word highlights and the pattern's matches under the text, or
// the selection's colours across the row.
void FilterList::paintRow(QPainter &painter, int y, qsizetype row, int gutter)
{
    const qsizetype line = m_rows->lineAt(row);
    const LineIndex &index = m_view->lineIndex();
    if (line >= index.lineCount()) {
        // Such a row gets only its number for now. Once the index is complete the line will not
        // turn up, so no further repaint is asked for.
        m_waitingForIndex = !m_view->isIndexComplete();
        return;
    }
    TextViewPainter::Slice slice;
    slice.firstLine = line;
    // The text position at the viewport's left edge, negative while unscrolled: with a gutter of
    // 40 it is -44 pixels, which puts the text at 44.
    slice.origin = subpixel::fromPixels(m_left - gutter - Margin);
    slice.top = y;
    slice.size = QSize(viewport()->width(), lineHeight());
    slice.end = m_view->shownUnits();
    slice.rows = 1;
    // Without a selection both ends are -1, which no row matches.
    const bool selected = row >= selectionFirst() && row <= selectionLast();
    if (selected) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        painter.fillRect(QRect(0, y, viewport()->width(), lineHeight()), palette().color(group, QPalette::Highlight));
        slice.selectionStart = index.lineStart(line);
        slice.selectionEnd = index.lineEnd(line);
    } else {
        m_view->rulePainter().paint(painter, palette(), slice, m_rowText);
        if (m_view->rulePainter().hasNewNotes()) // the view notes it as it paints
            m_view->viewport()->update();
        // Set only after the rules' painter was handed m_rowText for this row, and not for a
        // selected row, where it would still belong to another one.
        slice.rowText = &m_rowText;
        m_matchPainter.paint(painter, palette(), slice, m_view->highlightedWords());
        if (m_finder) {
            QColor colour = palette().color(QPalette::Highlight);
            // Translucent, so that tints and word highlights beneath still show.
            colour.setAlpha(80);
            m_matchPainter.paint(painter, slice, *m_finder, colour);
        }
    }
    // The text goes over all the backgrounds painted above.
    m_painter.paint(painter, palette(), slice);
    if (row == currentRow() && hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's size, hence
        // the -1 to stay within the row.
        painter.drawRect(QRect(gutter, y, viewport()->width() - gutter - 1, lineHeight() - 1));
    }
}

// Line numbers over the rows' left edge, in the view's gutter colours; a
// marked line's with a bar.
void FilterList::paintGutter(QPainter &painter, int width)
{
    painter.fillRect(QRect(0, 0, width, viewport()->height()), palette().color(QPalette::AlternateBase));
    painter.setFont(m_view->font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const qsizetype rows = qMin<qsizetype>(visibleRows() + 1, m_rows->count() - m_top);
    for (qsizetype r = 0; r < rows; ++r) {
        const qsizetype line = m_rows->lineAt(m_top + r);
        const QRect box(0, int(r) * lineHeight(), width - 5, lineHeight());
        if (m_view->marks().contains(line))
            painter.fillRect(QRect(0, box.top(), 4, lineHeight()), palette().color(QPalette::Highlight));
        // Lines count from 0 inside and from 1 on screen.
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
    }
}

void FilterList::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        updateScrollBars();
        viewport()->update();
    }
}

// ---- keys and mouse ----

bool FilterList::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && isListKey(static_cast<QKeyEvent *>(event))) {
        // Accepting the override makes Qt deliver the key to keyPressEvent() instead of triggering
        // a shortcut.
        event->accept();
        return true;
    }
    // The selection's colours and the current row's frame depend on the focus.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        viewport()->update();
    return QAbstractScrollArea::event(event);
}

bool FilterList::moveByKey(QKeyEvent *event)
{
    if ((event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) != Qt::NoModifier)
        return false; // Ctrl+Tab, Ctrl+PgDn and the like are the tabs'
    // Without rows currentRow() is -1; the move then does nothing, but the key still counts as
    // taken.
    const qsizetype current = qMax<qsizetype>(0, currentRow());
    const qsizetype page = visibleRows();
    qsizetype to = current;
    switch (moveOf(event)) {
    case Move::None:
        return false;
    case Move::Up:
        to = current - 1;
        break;
    case Move::Down:
        to = current + 1;
        break;
    case Move::PageUp:
        to = current - page;
        break;
    case Move::PageDown:
        to = current + page;
        break;
    case Move::Home:
        to = 0;
        break;
    case Move::End:
        to = m_rows->count() - 1;
        break;
    }
    // Up on the first row gives -1 and Page Down may overshoot the end; setCurrentRow() brings
    // both back into range.
    setCurrentRow(to, event->modifiers() & Qt::ShiftModifier);
    return true;
}

void FilterList::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (currentRow() >= 0)
            Q_EMIT lineActivated(m_rows->lineAt(currentRow()));
    } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        const int step = horizontalScrollBar()->singleStep();
        // The bar keeps the value in range and reports the change through scrollContentsBy().
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + (event->key() == Qt::Key_Left ? -step : step));
    } else if (!moveByKey(event)) {
        // An ignored key goes on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
}

qsizetype FilterList::rowAt(const QPoint &point) const
{
    // Division rounds towards zero, so 5 pixels above the viewport would still count as the top
    // row. One row less lets a drag up there scroll.
    if (point.y() < 0)
        return m_top - 1;
    return m_top + point.y() / lineHeight();
}

void FilterList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A click below the last row selects the last row, as the row is held to the range.
    setCurrentRow(rowAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void FilterList::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        setCurrentRow(rowAt(event->position().toPoint()), true);
}

void FilterList::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}

void FilterList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const qsizetype row = rowAt(event->position().toPoint());
    // The row is checked here before it is clamped, so a double click on the empty space below the
    // rows opens nothing.
    if (event->button() != Qt::LeftButton || row < 0 || row >= m_rows->count()) {
        event->ignore();
        return;
    }
    setCurrentRow(row);
    Q_EMIT lineActivated(m_rows->lineAt(row));
}

// The rows' own menu, not the view's: its Copy copies the view's selection.
void FilterList::contextMenuEvent(QContextMenuEvent *event)
{
    const qsizetype row = rowAt(event->pos());
    // A click within the selection keeps it, so that several rows can be copied; elsewhere the
    // clicked row becomes the selection.
    if (row >= 0 && row < m_rows->count() && (row < selectionFirst() || row > selectionLast()))
        setCurrentRow(row);
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyLines = menu->addAction(tr("&Copy"), this, &FilterList::copy);
    copyLines->setShortcut(QKeySequence::Copy);
    copyLines->setEnabled(selectionFirst() >= 0);
    menu->popup(event->globalPos());
    event->accept();
}

// ---- copying ----

// The selected lines the view has indexed, and that still read as opened.
std::vector<FilterList::LineRange> FilterList::selectedRanges() const
{
    std::vector<LineRange> ranges;
    const qsizetype first = selectionFirst();
    if (first < 0)
        return ranges;
    const LineIndex &index = m_view->lineIndex();
    for (qsizetype row = first; row <= selectionLast(); ++row) {
        const qsizetype line = m_rows->lineAt(row);
        // Ends the list rather than leaving a gap: what is copied is an unbroken run of rows from
        // the first selected one.
        if (line >= index.lineCount() || index.lineEnd(line) > m_view->shownUnits())
            break;
        ranges.push_back({index.lineStart(line), index.lineEnd(line) - index.lineStart(line)});
    }
    return ranges;
}

QString FilterList::selectedText() const
{
    QString text;
    for (const LineRange &range : selectedRanges())
        text += m_view->document().text(range.start, range.length) + u'\n';
    return text;
}

// As the view copies: made when a paste asks, from a snapshot of the document.
QMimeData *FilterList::selectionData() const
{
    // Document and ranges are captured by value, so a later change of the selection does not alter
    // what is pasted.
    return new LazyTextMimeData([snapshot = m_view->document(), ranges = selectedRanges()] {
        QString text;
        for (const LineRange &range : ranges) {
            // If a read fails, the paste gets the lines before it.
            Result<QString> line = snapshot.readText(range.start, range.length);
            if (!line)
                break;
            text += line.value() + u'\n';
        }
        return text;
    });
}

void FilterList::copy() const
{
    qint64 bytes = 0;
    // Two bytes a unit and one unit for the line feed: 9 units count 20 bytes. Even an empty line
    // counts 2, so a sum of 0 means no lines.
    for (const LineRange &range : selectedRanges())
        bytes += 2 * (range.length + 1);
    if (bytes == 0)
        return;
    if (bytes > m_view->copyLimit()) {
        // The size is rounded up and the limit down, so a copy one byte over 64 MiB reads as 65
        // against 64.
        m_view->infoBar()->post(QLatin1String(TextView::CopyTopic), InfoBar::Level::Warning,
                                tr("The lines are too many to copy: %1 MiB, where the clipboard takes at most %2 MiB")
                                    .arg((bytes + (1 << 20) - 1) >> 20)
                                    .arg(m_view->copyLimit() >> 20));
        return;
    }
    // Takes away the note of an earlier copy that was refused.
    m_view->infoBar()->clear(QLatin1String(TextView::CopyTopic));
    // The clipboard takes ownership of the data.
    QGuiApplication::clipboard()->setMimeData(selectionData());
}
