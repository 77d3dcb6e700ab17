// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A thin strip along a pane's top edge that the reader drags up or down
// to give the pane more or less of the height, as a splitter's handle.
class PaneHandle : public QWidget {
    Q_OBJECT

public:
    explicit PaneHandle(QWidget *parent);

    QSize sizeHint() const override;

Q_SIGNALS:
    // Pixels the handle was dragged down since the last signal (up: < 0).
    void dragged(int dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_pressY = 0; // global y where the drag last was
};
