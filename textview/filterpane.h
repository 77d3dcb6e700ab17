// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class FilterTab;
class PaneHandle;
class QTabWidget;
class QToolButton;
class TextView;

// The pane along the bottom of a text view, inside its frame under the find
// bar, that shows only the lines matching a pattern (Ctrl+Shift+F): up to
// four filters as tabs, each with its own pattern, options and count, and a
// last tab listing the marked lines. Its top edge is a handle that drags
// the split between the text and the pane. Hidden, it keeps its filters.
//
// Enter in a pattern field applies it and moves the keyboard to the first
// line found; Enter on a line (or a double-click) puts the view's caret at
// the start of that line and the keyboard in the view; moving the view's
// caret selects the nearest line in each tab's list. Esc in the pane gives
// the keyboard back to the view. A new document starts every filter over.
class FilterPane : public QWidget {
    Q_OBJECT

public:
    static constexpr int MaxFilters = 4;

    explicit FilterPane(TextView *view);

    // Ctrl+Shift+F: shows the pane with the keyboard in the current filter's
    // pattern field, or hides it when the keyboard is in the pane already.
    void toggle();
    void open();
    void closePane();

    // A new filter tab before the marks tab, made current; null at MaxFilters.
    FilterTab *addFilter();
    int filterCount() const;
    FilterTab *filterTab(int index) const;
    FilterTab *currentTab() const;
    FilterTab *marksTab() const { return m_marks; }
    QTabWidget *tabs() const { return m_tabs; }
    // The height the reader gave the pane (by dragging its handle), pixels.
    int preferredHeight() const { return m_height; }
    void setPreferredHeight(int height);

public Q_SLOTS:
    // The document shown grew in place: every filter goes on over what was
    // added (for a view that reports its document growing).
    void followDocumentGrowth();

Q_SIGNALS:
    void placementChanged(); // shown, hidden, or a new preferred height

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void followView();
    void closeFilter(int index);
    void updateTitle(FilterTab *tab);
    void updateAddButton();
    void followCaret();
    void goToLine(qsizetype line);
    void connectTab(FilterTab *tab);

    TextView *m_view;
    QWidget *m_viewport; // compared, never called: it still sends events while the view is destroyed
    PaneHandle *m_handle;
    QTabWidget *m_tabs;
    QToolButton *m_add;
    FilterTab *m_marks;
    QPointer<FilterTab> m_lastFilter; // the filter tab a Ctrl+Shift+F goes to
    int m_height = 0; // 0 until first shown
};
