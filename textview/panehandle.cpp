// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "panehandle.h"

#include <QMouseEvent>
#include <QStyleOption>
#include <QStylePainter>

// Reports a left-button drag as steps in y through dragged() and resizes nothing itself: a press
// stores the pointer's global y, and a move sends the difference and stores the new one.
PaneHandle::PaneHandle(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::SplitVCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(tr("Resize the pane"));
}

QSize PaneHandle::sizeHint() const
{
    return QSize(1, qMax(5, style()->pixelMetric(QStyle::PM_SplitterWidth, nullptr, this)));
}

void PaneHandle::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOption option;
    option.initFrom(this); // no State_Horizontal: the handle lies across, between rows
    painter.drawControl(QStyle::CE_Splitter, option);
}

void PaneHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressY = int(event->globalPosition().y());
}

void PaneHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Global, since the handle may itself move as the pane is resized, which would shift a local
    // y.
    const int y = int(event->globalPosition().y());
    // Pressed at 300, moves to 310 and then 305 send 10 and -5.
    if (y != m_pressY)
        Q_EMIT dragged(y - std::exchange(m_pressY, y));
}

void PaneHandle::mouseReleaseEvent(QMouseEvent *event)
{
    event->setAccepted(event->button() == Qt::LeftButton);
}
