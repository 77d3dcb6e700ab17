// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// TextView's keys: which it claims from the window, selection and the caret.
#include "textview.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// A movement key: with Shift it moves the selection's moving end, plain it
// moves the caret (a page key scrolls the view a page with it).
struct MoveKey {
    QKeySequence::StandardKey select;
    QKeySequence::StandardKey move;
    void (*apply)(Caret &caret, Caret::Mode mode, qsizetype pageLines);
    int pages = 0; // pages the plain key scrolls
};

constexpr MoveKey MoveKeys[] = {
    {QKeySequence::SelectPreviousChar, QKeySequence::MoveToPreviousChar,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.previousChar(mode); }},
    {QKeySequence::SelectNextChar, QKeySequence::MoveToNextChar,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.nextChar(mode); }},
    {QKeySequence::SelectPreviousLine, QKeySequence::MoveToPreviousLine,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.previousLine(mode); }},
    {QKeySequence::SelectNextLine, QKeySequence::MoveToNextLine,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.nextLine(mode); }},
    {QKeySequence::SelectStartOfLine, QKeySequence::MoveToStartOfLine,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.lineStart(mode); }},
    {QKeySequence::SelectEndOfLine, QKeySequence::MoveToEndOfLine,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.lineEnd(mode); }},
    {QKeySequence::SelectPreviousPage, QKeySequence::MoveToPreviousPage,
     [](Caret &caret, Caret::Mode mode, qsizetype lines) { caret.previousPage(lines, mode); }, -1},
    {QKeySequence::SelectNextPage, QKeySequence::MoveToNextPage,
     [](Caret &caret, Caret::Mode mode, qsizetype lines) { caret.nextPage(lines, mode); }, 1},
    {QKeySequence::SelectStartOfDocument, QKeySequence::MoveToStartOfDocument,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.documentStart(mode); }},
    {QKeySequence::SelectEndOfDocument, QKeySequence::MoveToEndOfDocument,
     [](Caret &caret, Caret::Mode mode, qsizetype) { caret.documentEnd(mode); }},
};

} // namespace

namespace {

// A navigation key the view handles. Some platforms (X11) bind letters with
// Ctrl to moves as well, Ctrl+E to the end of a line: those belong to the
// window's menu shortcuts here, so only keys without a letter count.
bool isNavigation(const QKeyEvent *event, QKeySequence::StandardKey key)
{
    return event->matches(key) && !(event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z);
}

} // namespace

bool TextView::isHandledKey(QKeyEvent *event) const
{
    if (event->matches(QKeySequence::Copy))
        return true;
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        return true;
    for (const MoveKey &key : MoveKeys)
        if (isNavigation(event, key.select) || isNavigation(event, key.move))
            return true;
    return false;
}

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        m_caret.dropPendingEnd(); // any key, the window's shortcuts too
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
        const qreal inset = width / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
    return result;
}

// The caret moves and stays in view; a document end move may stay pending.
void TextView::moveCaret(CaretMove apply, Caret::Mode mode)
{
    const qsizetype page = visibleLines();
    changeCaret([=](Caret &caret) { apply(caret, mode, page); });
    scrollToShow(m_caret.position());
}

bool TextView::handleSelectionKey(QKeyEvent *event)
{
    for (const MoveKey &key : MoveKeys) {
        if (!isNavigation(event, key.select))
            continue;
        moveCaret(key.apply, Caret::Mode::Extend);
        publishSelection();
        return true;
    }
    return false;
}

// A plain movement key moves the caret (a page key scrolls a page with it);
// Ctrl+Up and Ctrl+Down scroll a line and leave the caret.
bool TextView::handleCaretKey(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        scrollToLine(m_top + (event->key() == Qt::Key_Up ? -1 : 1));
        return true;
    }
    for (const MoveKey &key : MoveKeys) {
        if (!isNavigation(event, key.move))
            continue;
        if (key.pages != 0)
            scrollToLine(m_top + key.pages * visibleLines());
        moveCaret(key.apply, Caret::Mode::Move);
        return true;
    }
    return false;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    m_caret.dropPendingEnd();
    if (isNavigation(event, QKeySequence::MoveToEndOfDocument)
        || isNavigation(event, QKeySequence::SelectEndOfDocument))
        m_followRefused = false; // Ctrl+End follows the end again

    if (event->matches(QKeySequence::Copy)) {
        copy();
        event->accept();
        return;
    }
    if (handleSelectionKey(event) || handleCaretKey(event)) {
        event->accept();
        return;
    }
    // Read-only: typing, paste, cut and undo do nothing here, and the key
    // goes on to the parent.
    event->ignore();
}
