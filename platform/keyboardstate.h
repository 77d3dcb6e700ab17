// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// The Insert-mode toggle and the Caps Lock state, kept current for the whole
// application by an event filter on it.
//
// Insert mode starts on and flips with every press of the Insert key,
// whichever widget has the focus; a held key (auto-repeat) flips it once.
// Caps Lock is read from the X keyboard extension when the application runs
// on X11 (at start, on every key press and release, and whenever the
// application gains or loses the focus), so it is right even when Caps Lock
// was switched in another program. Elsewhere (offscreen, Wayland) it starts
// off and flips with every Caps Lock press the application sees.
//
// A key press counts once: it is counted when it reaches the object it is
// meant for (keyboard grabber, open popup or focus object), not again at the
// window that forwards it or at the parents it propagates to. A key bound to
// a shortcut never reaches a widget and so is not seen.
class KeyboardState : public QObject {
    Q_OBJECT

public:
    explicit KeyboardState(QObject *parent = nullptr);
    ~KeyboardState() override;

    // True when Caps Lock comes from the X server rather than from key presses.
    bool readsCapsLockFromX11() const { return m_x11Display != nullptr; }

    // The panel texts: "INS" and "CAPS" when on, empty when off.
    QString insertText() const;
    QString capsText() const;

Q_SIGNALS:
    void insertModeChanged(bool on);
    void capsLockChanged(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCapsLock(bool on);
    void readCapsLock();

    bool m_insertMode = true;
    bool m_capsLock = false;
    void *m_x11Display = nullptr; // Display *, when on X11 with XKB
};
