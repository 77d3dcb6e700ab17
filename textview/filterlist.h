// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "matchpainter.h"
#include "textviewpainter.h"

#include <QAbstractScrollArea>
#include <QColor>

#include <vector>

class Finder;
class FilterRows;
class QMimeData;
class TextView;

// The filter pane's list: one row a document line, its number in a gutter,
// painted from the text view's own index, cells and painters (its highlight
// rules and word highlights show here too). It holds row numbers only and
// reads just the lines of the rows on the screen, so it scrolls a list of
// millions of rows as the view scrolls its lines.
//
// Rows are selected as a run from an anchor to the current row (a click,
// Shift+click, Shift with Up/Down/PgUp/PgDn/Home/End); Ctrl+C copies the
// selected lines' text, each with a line end; Enter or a double-click
// activates the current row. Its context menu offers Copy.
class FilterList : public QAbstractScrollArea {
    Q_OBJECT

public:
    FilterList(TextView *view, const FilterRows *rows, QWidget *parent);

    // Marks the finder's matches on the rows (null: none); it must outlive its use here.
    void setPatternFinder(const Finder *finder);
    // Starts over on new rows: none selected, the first at the top.
    void restart();
    // After the rows changed: the scroll range grows, the selection stays on its lines.
    void updateRows();

    // The current row, -1 while there is none; the selection's first and last row.
    qsizetype currentRow() const;
    qsizetype selectionFirst() const;
    qsizetype selectionLast() const;
    // Makes row current (extend: the selection runs from its anchor to it) and shows it.
    void setCurrentRow(qsizetype row, bool extend = false);
    // Selects the row nearest to a document line, without the keyboard.
    void selectNearest(qsizetype line);
    qsizetype firstVisibleRow() const { return m_top; }
    int visibleRows() const;
    // The selected lines, each with a line end; what Ctrl+C copies.
    QString selectedText() const;
    void copy() const;

Q_SIGNALS:
    void lineActivated(qsizetype line);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    struct LineRange {
        qsizetype start;
        qsizetype length;
    };
    int gutterWidth() const;
    int lineHeight() const;
    qsizetype rowAt(const QPoint &point) const;
    qsizetype rowOfLine(qsizetype line) const;
    void updateScrollBars();
    void syncBars();
    void scrollToRow(qsizetype row);
    void paintRow(QPainter &painter, int y, qsizetype row, int gutter);
    void paintGutter(QPainter &painter, int width);
    bool moveByKey(QKeyEvent *event);
    std::vector<LineRange> selectedRanges() const;
    QMimeData *selectionData() const;

    TextView *m_view;
    const FilterRows *m_rows;
    const Finder *m_finder = nullptr;
    TextViewPainter m_painter;
    MatchPainter m_matchPainter;
    std::vector<QColor> m_rowText; // a row's text colour from the rules
    // The selection by document line, so it stays on its lines as rows come in; -1: none.
    qsizetype m_anchorLine = -1;
    qsizetype m_currentLine = -1;
    bool m_onFirst = true; // the first row is current, whichever comes first, until a move
    qsizetype m_top = 0; // the first row shown
    qsizetype m_topMax = 0;
    qsizetype m_topFactor = 1; // rows a vertical scroll bar step
    qint64 m_left = 0; // pixels scrolled to the right
    qint64 m_leftMax = 0;
    qint64 m_leftFactor = 1; // pixels a horizontal scroll bar step
    bool m_syncing = false;
    bool m_waitingForIndex = false; // rows shown that the view has not indexed yet
};
