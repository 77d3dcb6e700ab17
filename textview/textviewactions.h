// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QObject>

#include <functional>

class FilterPane;
class FindBar;
class LineNumberGutter;
class OverviewStrip;
class QAction;
class QMenu;
class TextView;

// The text view's own commands, in its context menu with their keys: Copy,
// Select All, Find…, Find Next, Find Previous, Go to Line…, Show matching
// lines (Ctrl+Shift+F: the FilterPane), Zoom In, Zoom Out, Reset Zoom, Show
// Line Numbers, Highlight 'selection' (Ctrl+H: every occurrence of the
// selected text in the next colour), Clear Highlights (Ctrl+Shift+H), Toggle
// Mark (Ctrl+M, the caret's line), Next Mark (F2), Previous Mark (Shift+F2),
// the view's Reload (F5) and Follow the end (a check mark while the view
// follows a growing file's end). Their keys work while the view, its find bar
// or its filter pane has the focus and take no window shortcut. It places
// the find bar below the text, the filter pane below that, the line numbers
// left of the text and the overview strip right of it, beside the vertical
// scroll bar.
class TextViewActions : public QObject {
    Q_OBJECT

public:
    explicit TextViewActions(TextView *view);

    FindBar *findBar() const { return m_bar; }
    LineNumberGutter *gutter() const { return m_gutter; }
    OverviewStrip *overviewStrip() const { return m_strip; }
    FilterPane *filterPane() const { return m_pane; }
    QList<QAction *> actions() const { return m_actions; }
    QMenu *createMenu() const;

    // Changes the font size by steps of 10 %, from 6 to 96 points; 0 goes
    // back to the font the view had before the first zoom.
    void zoom(int steps);
    void resetZoom();
    void setLineNumbersShown(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *add(const QString &text, const QList<QKeySequence> &keys, const std::function<void()> &run);
    void setViewFont(const QFont &font);
    void highlightSelection();
    void placeEdges();
    int paneHeight() const;

    TextView *m_view;
    // Compared, never called: it still sends events while the view is destroyed.
    QWidget *m_viewport;
    FindBar *m_bar;
    LineNumberGutter *m_gutter;
    OverviewStrip *m_strip;
    FilterPane *m_pane;
    QList<QAction *> m_actions;
    QAction *m_copy = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_lineNumbers = nullptr;
    QAction *m_highlight = nullptr;
    QAction *m_follow = nullptr;
    QFont m_defaultFont;
    bool m_zoomed = false;
    int m_barHeight = 0;
};
