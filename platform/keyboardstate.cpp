// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "keyboardstate.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <optional>

#if defined(QUORVALE_HAVE_XKB) && QT_CONFIG(xcb)
#define QUORVALE_READ_XKB 1
namespace {
// Defined at the end of the file: Xlib's macros (KeyPress, Bool, None...)
// would clash with Qt's names anywhere after its header.
std::optional<bool> xkbCapsLock(Display *display);
} // namespace
#endif

namespace {

// Where a key event is meant to go, as the widget window forwards it: the
// keyboard grabber, the open popup's focus widget, or the focus object.
QObject *keyTarget()
{
    if (QWidget *grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    return QGuiApplication::focusObject();
}

} // namespace

KeyboardState::KeyboardState(QObject *parent)
    : QObject(parent)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    app->installEventFilter(this);

#ifdef QUORVALE_READ_XKB
    if (auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        // Any answer, on or off, shows that the server has the keyboard extension.
        if (Display *display = x11->display(); display && xkbCapsLock(display).has_value()) {
            m_x11Display = display;
            readCapsLock();
        }
    }
#endif
    // Caps Lock may have been switched in another program meanwhile.
    if (m_x11Display)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &KeyboardState::readCapsLock);
}

KeyboardState::~KeyboardState() = default;

QString KeyboardState::insertText() const
{
    return m_insertMode ? QStringLiteral("INS") : QString();
}

QString KeyboardState::capsText() const
{
    return m_capsLock ? QStringLiteral("CAPS") : QString();
}

bool KeyboardState::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched == keyTarget()) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (type == QEvent::KeyPress && !key->isAutoRepeat()) {
            if (key->key() == Qt::Key_Insert) {
                m_insertMode = !m_insertMode;
                Q_EMIT insertModeChanged(m_insertMode);
            } else if (key->key() == Qt::Key_CapsLock && !m_x11Display) {
                setCapsLock(!m_capsLock);
            }
        }
        // The server has applied the key by the time its event arrives.
        if (m_x11Display)
            readCapsLock();
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardState::setCapsLock(bool on)
{
    if (on == m_capsLock)
        return;
    m_capsLock = on;
    Q_EMIT capsLockChanged(on);
}

void KeyboardState::readCapsLock()
{
#ifdef QUORVALE_READ_XKB
    if (m_x11Display) {
        if (const std::optional<bool> on = xkbCapsLock(static_cast<Display *>(m_x11Display)))
            setCapsLock(*on);
    }
#endif
}

#ifdef QUORVALE_READ_XKB
#include <X11/XKBlib.h>

namespace {

// Caps Lock is on while the Lock modifier is locked; the LED follows that
// through the keymap's indicator map, whose indices vary between keymaps.
// Empty when the server has no keyboard extension.
std::optional<bool> xkbCapsLock(Display *display)
{
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    return (state.locked_mods & LockMask) != 0;
}

} // namespace
#endif
