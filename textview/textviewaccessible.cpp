// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "textviewaccessible.h"

#include "textview.h"

#include <climits>

namespace {

// Presents a TextView to assistive tools through Qt's accessibility interfaces. The factory below
// builds a TextViewAccessible for objects with the matching class key, and each query or command
// is then forwarded to the view, so no text or selection state is kept here. The view counts in
// qsizetype while the interface uses int, so offsets going out are limited to 0..INT_MAX on the
// way.
int clampedOffset(qsizetype value)
{
    return int(qBound(qsizetype(0), value, qsizetype(INT_MAX)));
}

QAccessibleInterface *createTextViewAccessible(const QString &key, QObject *object)
{
    if (key == QLatin1String("TextView"))
        if (auto *view = qobject_cast<TextView *>(object))
            return new TextViewAccessible(view);
    return nullptr;
}

} // namespace

TextViewAccessible::TextViewAccessible(TextView *view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void TextViewAccessible::installFactory()
{
    // A function-local static is initialised once, so repeated calls register the factory a single
    // time.
    static const bool installed = [] {
        QAccessible::installFactory(createTextViewAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

TextView *TextViewAccessible::view() const
{
    // The unchecked cast holds because the constructor accepts nothing but a TextView.
    return static_cast<TextView *>(widget());
}

QAccessible::State TextViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.editable = false;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString TextViewAccessible::text(QAccessible::Text t) const
{
    // The whole text only while it is small; ranges are read through text(start, end).
    if (t == QAccessible::Value)
        return view()->size() <= (qsizetype(1) << 20) ? view()->text() : QString();
    return QAccessibleWidget::text(t);
}

void *TextViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // With two base classes the text interface sits at its own address inside the object. The cast
    // must come before the conversion to void *, or the caller would read the wrong base.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void TextViewAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && view()->hasSelection()) {
        *startOffset = clampedOffset(view()->selectionStart());
        *endOffset = clampedOffset(view()->selectionEnd());
    }
}

int TextViewAccessible::selectionCount() const
{
    return view()->hasSelection() ? 1 : 0;
}

void TextViewAccessible::addSelection(int startOffset, int endOffset)
{
    // The view has one selection, so adding one replaces whatever was selected.
    view()->setSelection(startOffset, endOffset);
}

void TextViewAccessible::removeSelection(int selectionIndex)
{
    // Deselecting collapses the range onto its end instead of moving to the document's start.
    if (selectionIndex == 0)
        view()->setSelection(view()->selectionEnd(), view()->selectionEnd());
}

void TextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        view()->setSelection(startOffset, endOffset);
}

// The caret is the selection's moving end: after Shift+Home, its start.
int TextViewAccessible::cursorPosition() const
{
    return clampedOffset(view()->caretPosition());
}

void TextViewAccessible::setCursorPosition(int position)
{
    // Equal ends make an empty selection, so moving the caret also drops any selected text.
    view()->setSelection(position, position);
    view()->ensureVisible(position);
}

QString TextViewAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype size = view()->size();
    const qsizetype start = qBound(qsizetype(0), qsizetype(startOffset), size);
    // Bounding the end from below by start turns a reversed range into an empty one: with size 10,
    // a request for 7 to 3 gives start 7, end 7 and length 0.
    const qsizetype end = qBound(start, qsizetype(endOffset), size);
    return view()->document().text(start, end - start);
}

int TextViewAccessible::characterCount() const
{
    return clampedOffset(view()->size());
}

QRect TextViewAccessible::characterRect(int offset) const
{
    const QRect caret = view()->cursorRect(offset);
    const QRect next = view()->cursorRect(offset + 1);
    // The width is the distance to the next offset's caret: carets at x 40 and 48 give 8 pixels.
    // When the next offset is on another row, as at a line's end, that distance means nothing and
    // 1 pixel is used.
    QRect r(caret.topLeft(), QSize(qMax(1, next.y() == caret.y() ? next.x() - caret.x() : 1), caret.height()));
    return r.translated(view()->viewport()->mapToGlobal(QPoint(0, 0)));
}

int TextViewAccessible::offsetAtPoint(const QPoint &point) const
{
    return clampedOffset(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
}

void TextViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The start is shown last, so it has the final say on the scroll position when the range
    // doesn't fit the view.
    view()->ensureVisible(endIndex);
    view()->ensureVisible(startIndex);
}

QString TextViewAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return QString();
}
