// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// TextView's keys: which it claims from the window, selection and the caret.
#include "textview.h"

#include <QKeyEvent>
#include <QPainter>

#include <iterator>

namespace {

// Shift+key moves the selection's moving end.
constexpr QKeySequence::StandardKey SelectKeys[] = {
    QKeySequence::SelectPreviousChar, QKeySequence::SelectNextChar,
    QKeySequence::SelectPreviousLine, QKeySequence::SelectNextLine,
    QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine,
    QKeySequence::SelectPreviousPage, QKeySequence::SelectNextPage,
    QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument,
};
// The plain keys move the caret.
constexpr QKeySequence::StandardKey ScrollKeys[] = {
    QKeySequence::MoveToPreviousChar, QKeySequence::MoveToNextChar,
    QKeySequence::MoveToPreviousLine, QKeySequence::MoveToNextLine,
    QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine,
    QKeySequence::MoveToPreviousPage, QKeySequence::MoveToNextPage,
    QKeySequence::MoveToStartOfDocument, QKeySequence::MoveToEndOfDocument,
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
    for (QKeySequence::StandardKey key : SelectKeys)
        if (isNavigation(event, key))
            return true;
    for (QKeySequence::StandardKey key : ScrollKeys)
        if (isNavigation(event, key))
            return true;
    return false;
}

bool TextView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        m_endPending = false; // any key, the window's shortcuts too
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

bool TextView::handleSelectionKey(QKeyEvent *event)
{
    for (size_t i = 0; i < std::size(SelectKeys); ++i) {
        if (!isNavigation(event, SelectKeys[i]))
            continue;
        const Move move = Moves[i];
        const bool vertical = move == Move::PreviousLine || move == Move::NextLine
            || move == Move::PreviousPage || move == Move::NextPage;
        if (!vertical)
            m_desiredX = -1;
        const qsizetype position = moved(m_cursor, move);
        setSelection(m_anchor, position);
        ensureVisible(position);
        m_endPending = move == Move::DocumentEnd && !isIndexComplete();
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
    for (size_t i = 0; i < std::size(ScrollKeys); ++i) {
        if (!isNavigation(event, ScrollKeys[i]))
            continue;
        const Move move = Moves[i];
        if (move == Move::PreviousPage || move == Move::NextPage)
            scrollToLine(m_top + (move == Move::NextPage ? visibleLines() : -visibleLines()));
        else if (move != Move::PreviousLine && move != Move::NextLine)
            m_desiredX = -1;
        const qsizetype position = moved(m_cursor, move);
        setSelection(position, position);
        ensureVisible(position);
        m_endPending = move == Move::DocumentEnd && !isIndexComplete();
        return true;
    }
    return false;
}

void TextView::keyPressEvent(QKeyEvent *event)
{
    m_endPending = false;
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
