// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textview.h"

#include "filetitle.h"
#include "filewatch.h"
#include "lazytextmimedata.h"
#include "matchcounter.h"
#include "subpixel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <unistd.h>

namespace {

constexpr int Margin = 4;    // pixels left and right of the text
// Units of a document in a file indexed before its first screen is shown
// (well over a screen of lines), and then at a time within a slice of 25 ms
// between events.
constexpr qint64 FirstIndexUnits = qint64(1) << 16;
constexpr qint64 FirstScreenStepUnits = 32; // the step of indexFirstScreen()
constexpr qint64 StepIndexUnits = qint64(1) << 20;
constexpr qint64 SliceIndexMs = 25;
constexpr int TopMargin = 2; // pixels above the first line

qint64 defaultCopyLimit()
{
    const qint64 memory = qint64(::sysconf(_SC_PHYS_PAGES)) * qint64(::sysconf(_SC_PAGESIZE));
    constexpr qint64 GiB = qint64(1) << 30;
    return memory > 0 ? qMin(GiB, memory / 4) : GiB;
}

} // namespace

TextView::TextView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_copyLimit(defaultCopyLimit())
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Document text")); // what a screen reader calls it
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    m_cells.setFont(font());
    m_index.build(DocumentBuffer());
    updateScrollBars();
    m_infoBar = new InfoBar(this);
    connect(m_infoBar, &InfoBar::heightChanged, this, [this](int height) {
        m_infoHeight = height;
        setViewportMargins(m_edgeLeft, m_infoHeight, m_edgeRight, m_edgeBottom);
    });
    m_reload = new QAction(tr("&Reload"), this);
    m_reload->setShortcut(QKeySequence(Qt::Key_F5));
    m_reload->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_reload->setEnabled(false);
    addAction(m_reload);
    m_fileWatch = new FileWatch(m_infoBar, m_reload);
    // Once the reads stop short, so do the scroll range and the caret.
    connect(m_fileWatch, &FileWatch::readsStopped, this, [this] {
        updateScrollBars();
        viewport()->update();
    });
    connect(m_fileWatch, &FileWatch::changeFound, this, &TextView::fileChangeFound);
    connect(m_fileWatch, &FileWatch::grew, this, [this](const std::shared_ptr<const UnicodeFile> &grown) {
        growDocument(document().grownTo(grown));
    });
    m_indexTimer = new QTimer(this);
    m_indexTimer->setInterval(0);
    connect(m_indexTimer, &QTimer::timeout, this, &TextView::indexSlice);
    connect(this, &TextView::indexComplete, this, [this] {
        if (m_caret.finishPendingEnd())
            scrollToShow(m_caret.position());
        followCaret();
        noteScroll(); // the last line in view: the view follows it
        m_fileWatch->takeGrowthPutOff(); // the file grew while it was indexed
    });
}

void TextView::setEdgeMargins(int left, int bottom, int right)
{
    m_edgeLeft = left;
    m_edgeBottom = bottom;
    m_edgeRight = right;
    setViewportMargins(m_edgeLeft, m_infoHeight, m_edgeRight, m_edgeBottom);
}

TextView::~TextView() = default;

void TextView::setDocument(const DocumentBuffer &document)
{
    // Assistive tools get the texts only while they are small.
    constexpr qint64 AccessibleTextLimit = qint64(1) << 20;
    const bool small = size() <= AccessibleTextLimit && document.size() <= AccessibleTextLimit;
    const QString old = QAccessible::isActive() && small ? text() : QString();
    const bool hadSelection = hasSelection();
    m_top = 0;
    m_left = 0;
    m_caret.reset();
    m_marks.clear();
    m_dragging = false;
    m_pendingLine = -1;
    m_pendingMarks.clear();
    m_follow = false;
    m_followRefused = false;
    m_caretFollows = false;
    startIndexing(document);
    m_reload->setEnabled(document.isInFile());
    m_fileWatch->watch(document);
    m_fileWatch->checkReads();
    updateScrollBars();
    noteScroll();
    viewport()->update();
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent event(this, 0, old, small ? text() : QString());
        QAccessible::updateAccessibility(&event);
    }
    if (hadSelection)
        Q_EMIT selectionChanged();
    Q_EMIT textChanged();
}

void TextView::startIndexing(const DocumentBuffer &document)
{
    m_index.begin(document);
    // Once the new first screen is painted: the old index is freed then.
    QTimer::singleShot(0, this, [this] { m_index.releaseRetired(); });
    if (document.isInFile() ? indexFirstScreen() : m_index.indexMore(document.size()))
        m_indexTimer->stop();
    else
        m_indexTimer->start();
}

// Indexes a document in a file up to its first screen: FirstIndexUnits, but
// once a line reaches past the screen's right edge no further if units met on
// the way needed a search of the fallback fonts (about 10 us each; an
// encrypted document is one line of units from all over the BMP), the slices
// doing the rest. True once the whole document is indexed.
bool TextView::indexFirstScreen()
{
    const qint64 edge = subpixel::fromPixels(m_left + viewport()->width());
    const qint64 stop = m_index.indexedUnits() + FirstIndexUnits;
    const qsizetype searches = m_cells.fallbackSearches();
    while (!m_index.indexMore(FirstScreenStepUnits)) {
        if (m_index.indexedUnits() >= stop
            || (m_index.maxWidth() > edge && m_cells.fallbackSearches() > searches))
            return false;
    }
    return true;
}

void TextView::indexSlice()
{
    const qsizetype known = m_index.lineCount();
    QElapsedTimer slice;
    slice.start();
    bool complete = false;
    while (!complete && slice.elapsed() < SliceIndexMs)
        complete = m_index.indexMore(StepIndexUnits);
    updateScrollBars();
    // Lines already on the screen stay as they are; the rest is new.
    if (m_top + visibleLines() >= known || complete)
        viewport()->update();
    showPendingLine();
    markPendingLines();
    if (complete) {
        m_indexTimer->stop();
        Q_EMIT indexComplete();
    }
}

void TextView::replaceDocument(const DocumentBuffer &same)
{
    m_index.replaceDocument(same);
    m_reload->setEnabled(same.isInFile());
    m_fileWatch->watch(same);
    m_fileWatch->checkEveryBlock();
}

QString TextView::changeRefusal() const
{
    if (document().checkReadable())
        return QString();
    return tr("%1 changed on disk after it was opened: reload it")
        .arg(filetitle::shownOf(document().document().file()->path()));
}

void TextView::showLine(qsizetype line, qsizetype top)
{
    m_pendingLine = line;
    m_pendingTop = top;
    showPendingLine();
}

void TextView::showPendingLine()
{
    if (m_pendingLine < 0)
        return;
    const qsizetype needed = qMax(m_pendingLine, m_pendingTop + visibleLines());
    if (!m_index.isComplete() && m_index.lineCount() <= needed)
        return;
    const qsizetype line = std::exchange(m_pendingLine, -1);
    const bool moved = m_caret.position() != 0 || m_caret.anchor() != 0 || m_top != 0;
    if (moved || line >= shownLineCount())
        return;
    setSelection(lineStart(line), lineStart(line));
    scrollToLine(m_pendingTop);
}

void TextView::restoreMarks(std::vector<qsizetype> lines)
{
    m_pendingMarks = std::move(lines);
    markPendingLines();
}

void TextView::markPendingLines()
{
    if (m_pendingMarks.empty())
        return;
    const auto known = std::lower_bound(m_pendingMarks.begin(), m_pendingMarks.end(), lineCount());
    bool changed = false;
    for (auto line = m_pendingMarks.begin(); line != known; ++line) {
        if (*line >= 0 && !m_marks.contains(*line))
            changed = m_marks.toggle(*line) || changed;
    }
    if (m_index.isComplete())
        m_pendingMarks.clear(); // the document has no more lines
    else
        m_pendingMarks.erase(m_pendingMarks.begin(), known);
    if (changed) {
        viewport()->update();
        Q_EMIT marksChanged();
    }
}

// Lines of which some unit is shown (the first always is).
qsizetype TextView::shownLineCount() const
{
    const qsizetype shown = shownUnits();
    return shown < size() ? m_index.lineAt(shown) + 1 : m_index.lineCount();
}

// A move takes the caret and the selection's anchor no further than the
// units shown.
void TextView::keepCaretShown()
{
    const qsizetype shown = shownUnits();
    if (m_caret.position() > shown || m_caret.anchor() > shown)
        m_caret.setSelection(qMin(m_caret.anchor(), shown), qMin(m_caret.position(), shown));
}

void TextView::clear()
{
    setText(QString());
}

qint64 TextView::contentWidth() const
{
    return subpixel::toPixelsCeil(m_index.maxWidth()) + 2 * Margin + 1;
}

qsizetype TextView::memoryUsage() const
{
    return m_index.memoryUsage() + m_cells.memoryUsage();
}

// ---- scrolling ----

int TextView::visibleLines() const
{
    return qMax(1, (viewport()->height() - TopMargin) / m_cells.lineHeight());
}

void TextView::setMaximumScrollBarRange(int range)
{
    m_barLimit = qMax(1, range);
    updateScrollBars();
}

// A range wider than the bar limit moves the bar in steps of `factor`
// pixels (or lines); the bar's maximum, times the factor, is at or past the
// real end and is clamped to it, so the end is always reachable.
void TextView::updateScrollBars()
{
    m_topMax = qMax<qsizetype>(0, shownLineCount() - visibleLines());
    m_leftMax = qMax<qint64>(0, contentWidth() - viewport()->width());
    if (m_follow)
        m_top = m_topMax;
    m_top = qBound<qsizetype>(0, m_top, m_topMax);
    m_left = qBound<qint64>(0, m_left, m_leftMax);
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
    vertical->setValue(m_top == m_topMax ? verticalMax : int(m_top / m_topFactor));
    QScrollBar *horizontal = horizontalScrollBar();
    const int horizontalMax = int((m_leftMax + m_leftFactor - 1) / m_leftFactor);
    horizontal->setRange(0, horizontalMax);
    horizontal->setPageStep(int(qMax<qint64>(1, viewport()->width() / m_leftFactor)));
    horizontal->setSingleStep(int(qMax<qint64>(1, subpixel::toPixelsFloor(2 * m_cells.spaceAdvance()) / m_leftFactor)));
    horizontal->setValue(m_left == m_leftMax ? horizontalMax : int(m_left / m_leftFactor));
}

void TextView::scrollContentsBy(int, int)
{
    if (m_syncing)
        return;
    m_caret.dropPendingEnd();
    m_top = qMin<qsizetype>(m_topMax, verticalScrollBar()->value() * m_topFactor);
    m_left = qMin<qint64>(m_leftMax, horizontalScrollBar()->value() * m_leftFactor);
    noteScroll();
    viewport()->update();
}

void TextView::scrollToLine(qsizetype line)
{
    m_caret.dropPendingEnd();
    m_top = qBound<qsizetype>(0, line, m_topMax);
    noteScroll();
    syncBars();
    viewport()->update();
}

void TextView::setHorizontalOffset(qint64 pixels)
{
    m_caret.dropPendingEnd();
    m_left = qBound<qint64>(0, pixels, m_leftMax);
    syncBars();
    viewport()->update();
}

void TextView::ensureVisible(qsizetype position)
{
    m_caret.dropPendingEnd();
    scrollToShow(position);
}

void TextView::centreOn(qsizetype position)
{
    m_caret.dropPendingEnd();
    scrollToShow(position, true);
}

void TextView::scrollToShow(qsizetype position, bool centre)
{
    position = qBound<qsizetype>(0, position, size());
    const qsizetype line = m_index.lineAt(position);
    const bool shown = line >= m_top && line < m_top + visibleLines();
    if (centre && !shown)
        m_top = line - visibleLines() / 2;
    else if (line < m_top)
        m_top = line;
    else if (!shown)
        m_top = line - visibleLines() + 1;
    m_top = qBound<qsizetype>(0, m_top, m_topMax);
    const qint64 x = Margin + subpixel::toPixelsRound(m_index.xAt(line, position));
    const int width = viewport()->width();
    if (x - m_left < Margin)
        m_left = x - Margin;
    else if (x - m_left > width - Margin - 1)
        m_left = x - width + Margin + 1;
    m_left = qBound<qint64>(0, m_left, m_leftMax);
    noteScroll();
    syncBars();
    viewport()->update();
}

void TextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// ---- geometry ----

QRect TextView::cursorRect(qsizetype position) const
{
    position = qBound<qsizetype>(0, position, size());
    const qsizetype line = m_index.lineAt(position);
    const qint64 x = Margin + subpixel::toPixelsRound(m_index.xAt(line, position)) - m_left;
    const qint64 y = TopMargin + (line - m_top) * m_cells.lineHeight();
    constexpr qint64 limit = 1 << 30;
    return QRect(int(qBound(-limit, x, limit)), int(qBound(-limit, y, limit)), 1, m_cells.lineHeight());
}

qsizetype TextView::positionAt(const QPoint &point) const
{
    const int row = point.y() >= TopMargin ? (point.y() - TopMargin) / m_cells.lineHeight()
                                           : -1 - (TopMargin - point.y() - 1) / m_cells.lineHeight();
    const qsizetype line = qBound<qsizetype>(0, m_top + row, m_index.lineCount() - 1);
    return m_index.positionAtX(line, subpixel::fromPixels(m_left + point.x() - Margin), true);
}

// ---- painting ----

void TextView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    TextViewPainter::Slice slice{m_top,           subpixel::fromPixels(m_left - Margin),
                                 TopMargin,       viewport()->size(),
                                 selectionStart(), selectionEnd(),
                                 shownUnits()};
    m_rulePainter.paint(painter, palette(), slice, m_rowText);
    if (m_rulePainter.hasNewNotes()) // the bar's height moves the viewport: once painting is over
        QMetaObject::invokeMethod(this, &TextView::noteRulesSwitchedOff, Qt::QueuedConnection);
    slice.rowText = &m_rowText;
    m_matchPainter.paint(painter, palette(), slice, m_words);
    paintMarkBars(painter);
    if (m_highlight)
        m_matchPainter.paint(painter, palette(), slice, *m_highlight);
    m_painter.paint(painter, palette(), slice);
    // The caret: a thin bar, not blinking, while the keyboard is here.
    if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
        painter.fillRect(cursorRect(m_caret.position()).adjusted(0, 0, 1, 0), palette().color(QPalette::Text));
    // A read that failed while painting is noted once painting is over.
    if (document().isInFile())
        QMetaObject::invokeMethod(m_fileWatch, &FileWatch::checkReads, Qt::QueuedConnection);
}

void TextView::setHighlightRules(HighlightRules rules)
{
    m_rulePainter.setRules(std::move(rules), m_infoBar);
    viewport()->update();
}

// Names each rule found too costly, and paints again without it.
void TextView::noteRulesSwitchedOff()
{
    m_rulePainter.postNotes(*m_infoBar);
    viewport()->update();
}

void TextView::toggleMark(qsizetype line)
{
    if (line < 0 || line >= lineCount())
        return;
    m_marks.toggle(line);
    viewport()->update();
    Q_EMIT marksChanged();
}

void TextView::goToMark(bool forward)
{
    const qsizetype line = lineAt(caretPosition());
    const qsizetype target = forward ? m_marks.next(line) : m_marks.previous(line);
    if (target < 0)
        return;
    setSelection(lineStart(target), lineStart(target));
    scrollToShow(lineStart(target), true);
}

// With no line numbers beside the text, a marked line shows a thin bar at
// the text's left edge.
void TextView::paintMarkBars(QPainter &painter) const
{
    if (m_edgeLeft > 0 || m_marks.isEmpty())
        return;
    const int rows = viewport()->height() / lineHeight() + 2;
    for (qsizetype row = 0; row < rows && m_top + row < lineCount(); ++row) {
        if (m_marks.contains(m_top + row))
            painter.fillRect(QRect(0, TopMargin + int(row) * lineHeight(), 3, lineHeight()),
                             palette().color(QPalette::Highlight));
    }
}

bool TextView::addWordHighlight(const QString &text)
{
    const bool added = m_words.add(text);
    viewport()->update();
    if (added)
        Q_EMIT wordHighlightsChanged();
    return added;
}

void TextView::clearWordHighlights()
{
    m_words.clear();
    viewport()->update();
    Q_EMIT wordHighlightsChanged();
}

void TextView::setMatchHighlight(const MatchCounter *counter)
{
    if (m_highlight)
        disconnect(m_highlight, &MatchCounter::counted, this, nullptr);
    m_highlight = counter;
    if (counter) {
        connect(counter, &MatchCounter::counted, this, [this](qsizetype from, qsizetype to) {
            // Matches that came in on the visible lines are marked at once.
            const qsizetype last = qMin(m_top + visibleLines(), m_index.lineCount() - 1);
            if (from <= m_index.lineEnd(last) && to > m_index.lineStart(m_top))
                viewport()->update();
        });
    }
    viewport()->update();
    Q_EMIT matchHighlightChanged();
}

// ---- selection ----

void TextView::setSelection(qsizetype anchor, qsizetype position)
{
    changeCaret([=](Caret &caret) { caret.setSelection(anchor, position); });
}

// Repaints, tells assistive tools and signals a selection over other units.
void TextView::showCaretChange(const Caret &before)
{
    if (m_caret.anchor() == before.anchor() && m_caret.position() == before.position())
        return;
    viewport()->update();
    if (QAccessible::isActive()) {
        // Both events carry the caret, the selection's moving end, so a
        // screen reader reads where the keys went (after Shift+Home, the start).
        const int caret = int(qMin<qsizetype>(m_caret.position(), INT_MAX));
        QAccessibleTextSelectionEvent event(this, int(qMin<qsizetype>(selectionStart(), INT_MAX)),
                                            int(qMin<qsizetype>(selectionEnd(), INT_MAX)));
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
        if (m_caret.position() != before.position()) {
            QAccessibleTextCursorEvent moved(this, caret);
            QAccessible::updateAccessibility(&moved);
        }
    }
    if (selectionStart() != before.selectionStart() || selectionEnd() != before.selectionEnd())
        Q_EMIT selectionChanged();
}

QString TextView::selectedText() const
{
    const qsizetype start = selectionStart();
    return document().text(start, selectionEnd() - start); // the whole of a text in memory shared
}

void TextView::selectAll()
{
    changeCaret([](Caret &caret) { caret.selectAll(); });
}

// The selection as clipboard data whose text is made when a paste asks for
// it; it holds a snapshot of the document, so later selections, Encrypt or a
// new document do not change it.
QMimeData *TextView::selectionData() const
{
    const DocumentBuffer snapshot = document();
    const qsizetype start = selectionStart();
    const qsizetype length = selectionEnd() - start;
    // Made later: a paste finds nothing where the file no longer reads as opened.
    return new LazyTextMimeData([snapshot, start, length] {
        Result<QString> text = snapshot.readText(start, length);
        return text ? std::move(text).value() : QString();
    });
}

void TextView::copy() const
{
    if (!hasSelection())
        return;
    if (selectionEnd() > shownUnits()) {
        m_infoBar->post(QLatin1String(CopyTopic), InfoBar::Level::Warning,
                        tr("The selection was not copied: %1").arg(changeRefusal()));
        return;
    }
    const qint64 bytes = 2 * qint64(selectionEnd() - selectionStart());
    if (bytes > m_copyLimit) {
        m_infoBar->post(QLatin1String(CopyTopic), InfoBar::Level::Warning,
                        tr("The selection is too large to copy: %1 MiB, where the clipboard takes at most %2 MiB")
                            .arg((bytes + (1 << 20) - 1) >> 20)
                            .arg(m_copyLimit >> 20));
        return;
    }
    m_infoBar->clear(QLatin1String(CopyTopic));
    QGuiApplication::clipboard()->setMimeData(selectionData());
}

// Offered lazily; one too large to copy is not offered at all.
void TextView::publishSelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (hasSelection() && clipboard->supportsSelection() && selectionEnd() <= shownUnits()
        && 2 * qint64(selectionEnd() - selectionStart()) <= m_copyLimit)
        clipboard->setMimeData(selectionData(), QClipboard::Selection);
}

// The first unit of the cell under a viewport point.
qsizetype TextView::cellAt(const QPoint &point) const
{
    const qsizetype line = m_index.lineAt(positionAt(point));
    return m_index.positionAtX(line, subpixel::fromPixels(m_left + point.x() - Margin), false);
}

// ---- mouse and other events (keys: textviewkeys.cpp) ----

void TextView::mousePressEvent(QMouseEvent *event)
{
    m_caret.dropPendingEnd(); // whichever the button
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    const Caret::Mode mode = event->modifiers() & Qt::ShiftModifier ? Caret::Mode::Extend : Caret::Mode::Move;
    m_dragging = true;
    changeCaret([=](Caret &caret) { caret.moveTo(position, mode); });
}

void TextView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const qsizetype position = positionAt(event->position().toPoint());
    setSelection(m_caret.anchor(), position);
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
    const qsizetype cell = cellAt(event->position().toPoint());
    changeCaret([=](Caret &caret) { caret.selectWordAt(cell); });
    publishSelection();
}

void TextView::wheelEvent(QWheelEvent *event)
{
    m_caret.dropPendingEnd();
    if (event->modifiers() & Qt::ControlModifier) {
        m_wheelZoom += event->angleDelta().y();
        const int steps = m_wheelZoom / 120;
        m_wheelZoom -= steps * 120;
        if (steps)
            Q_EMIT zoomRequested(steps);
        event->accept();
        return;
    }
    if (event->modifiers() & Qt::AltModifier) {
        event->ignore();
        return;
    }
    QPoint delta = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0)
        delta = QPoint(delta.y(), 0);
    const int lines = QApplication::wheelScrollLines();
    m_wheelRemainderY += delta.y() * lines;
    m_wheelRemainderX += delta.x() * lines;
    const int down = m_wheelRemainderY / 120;
    const int across = m_wheelRemainderX / 120;
    m_wheelRemainderY -= down * 120;
    m_wheelRemainderX -= across * 120;
    if (down)
        scrollToLine(m_top - down);
    if (across)
        setHorizontalOffset(m_left - across * qMax<qint64>(1, subpixel::toPixelsFloor(m_cells.spaceAdvance())));
    event->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent *event)
{
    Q_EMIT contextMenuRequested(event->globalPos());
}

void TextView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_cells.setFont(font());
        const DocumentBuffer shown = document();
        startIndexing(shown);
        updateScrollBars();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        viewport()->update();
    }
}

void TextView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    update();
}

void TextView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    update();
}
