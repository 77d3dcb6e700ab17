// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "matchpainter.h"

#include "finder.h"
#include "textview.h"

#include <QPainter>

void paintMatches(QPainter &painter, const TextView &view, const Finder &finder)
{
    if (!finder.isSearchable())
        return;
    QColor colour = view.palette().color(QPalette::Highlight);
    colour.setAlpha(80);
    const QWidget *viewport = view.viewport();
    const int lineHeight = view.lineHeight();
    const qsizetype rows = viewport->height() / lineHeight + 2;
    const qsizetype last = qMin(view.firstVisibleLine() + rows, view.lineCount());
    for (qsizetype line = view.firstVisibleLine(); line < last; ++line) {
        const qsizetype start = view.lineStart(line);
        const int y = view.cursorRect(start).center().y();
        // Matches that begin left of the edge may still reach into view.
        const qsizetype from = view.positionAt(QPoint(0, y)) - start - finder.pattern().size();
        const qsizetype to = view.positionAt(QPoint(viewport->width(), y)) - start + 1;
        finder.scanLine(view.lines(), line, qMax<qsizetype>(0, from), to, [&](const Finder::Match &match) {
            const QRect a = view.cursorRect(start + match.column);
            const QRect b = view.cursorRect(start + match.column + match.length);
            painter.fillRect(QRect(a.topLeft(), QPoint(b.x() - 1, a.bottom())), colour);
            return true;
        });
    }
}
