// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "inputblocker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

// Installs itself on the application object, so it sees events before their receivers do, and
// swallows input for one window's widgets until it is destroyed.
InputBlocker::InputBlocker(QWidget *window)
    : m_window(window)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Close:
        if (watched != m_window)
            return false;
        // A close event starts out accepted, so returning true without ignoring it would let the
        // window close.
        event->ignore();
        return true;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    const auto *widget = qobject_cast<QWidget *>(watched);
    // For a dialog parented to m_window, window() is the dialog itself, so its input passes.
    if (!widget || widget->window() != m_window)
        return false;
    event->accept(); // an accepted ShortcutOverride keeps the key from every shortcut
    return true;
}
