// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "linenumbergutter.h"

#include "textview.h"

#include <QMouseEvent>
#include <QPainter>

// Paints the numbers of the lines in view and turns a left click into a mark toggled on the line
// under it. It keeps no scroll state of its own: painting and clicks both ask the view for its
// first visible line, row top and line height, so they agree on which line is where.
LineNumberGutter::LineNumberGutter(TextView *view)
    : QWidget(view)
    , m_view(view)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    hide();
}

int LineNumberGutter::neededWidth() const
{
    // Measured as a run of nines as long as the line count: 1234 lines take the width of 9999,
    // plus 10 pixels.
    const int digits = int(QString::number(m_view->lineCount()).size());
    return m_view->fontMetrics().horizontalAdvance(QString(digits, u'9')) + 10;
}

void LineNumberGutter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_view->font());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const int lineHeight = m_view->lineHeight();
    const int top = firstRowTop();
    // The division drops a partial row, and the first row may be cut off too: 100 pixels at 16 a
    // row give 6 + 2 rows.
    const qsizetype rows = height() / lineHeight + 2;
    for (qsizetype row = 0; row < rows && m_view->firstVisibleLine() + row < m_view->lineCount(); ++row) {
        const QRect box(0, top + int(row) * lineHeight, width() - 5, lineHeight);
        if (m_view->marks().contains(m_view->firstVisibleLine() + row))
            painter.fillRect(QRect(box.left(), box.top(), 4, lineHeight), palette().color(QPalette::Highlight));
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_view->firstVisibleLine() + row + 1));
    }
}

// Rows line up with the text's: the view's first line sits where the
// position at its start is drawn.
int LineNumberGutter::firstRowTop() const
{
    return m_view->cursorRect(m_view->lineStart(m_view->firstVisibleLine())).y();
}

void LineNumberGutter::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int y = event->position().toPoint().y() - firstRowTop();
    // Division rounds toward zero, so without this test a click just above the first row would
    // toggle that row's line.
    if (y >= 0)
        m_view->toggleMark(m_view->firstVisibleLine() + y / m_view->lineHeight());
}
