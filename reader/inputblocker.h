// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// While it lives, a window takes no keyboard or mouse input and refuses to
// close: the window's commands cannot run. Windows of their own (a progress
// dialog with its Cancel) are not blocked.
class InputBlocker : public QObject {
    Q_OBJECT

public:
    explicit InputBlocker(QWidget *window);
    ~InputBlocker() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
