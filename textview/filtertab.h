// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "barcontrols.h"
#include "filterrows.h"
#include "finder.h"
#include "linefilter.h"

#include <QWidget>

class FilterList;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TextView;

// One tab of the filter pane: a pattern with the find bar's options, a
// "not" switch (the lines that do not match) and an "and marks" box (the
// marked lines too), its count, and the list of its lines. Its LineFilter
// searches the view's document off the window's thread; the list shows
// what it has found so far. A marks tab has no pattern: it lists the
// marked lines.
class FilterTab : public QWidget {
    Q_OBJECT

public:
    enum class Kind { Filter, Marks };
    FilterTab(TextView *view, Kind kind, QWidget *parent);

    Kind kind() const { return m_kind; }
    QLineEdit *field() const { return m_field; }
    FilterList *list() const { return m_list; }
    const FilterRows &rows() const { return m_rows; }
    const LineFilter &filter() const { return m_filter; }
    QString countText() const;
    // The pattern applied, as the tab's title shows it; empty for none.
    QString appliedPattern() const { return m_applied ? m_pattern.text : QString(); }
    bool isInverted() const { return m_applied && m_pattern.invert; }

    // Searches with the field's pattern and options (Enter in the field).
    void apply();
    // The document shown changed: the filter starts over on the new one.
    void restart();
    // The document grew in place: the filter goes on over what was added.
    void followGrowth();
    // The rows and the count again: the marks changed, or the file on disk.
    void refresh();

Q_SIGNALS:
    void applied(); // a new pattern, or none

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createControls();
    void showRows(bool restartList);
    void updateCount();
    void markField();

    TextView *m_view;
    Kind m_kind;
    LineFilter m_filter;
    LineFilter::Pattern m_pattern; // the last applied
    bool m_applied = false;
    Finder m_finder; // the applied pattern: its matches marked on the rows
    FilterRows m_rows;
    FilterList *m_list = nullptr;
    QLineEdit *m_field = nullptr;
    barcontrols::OptionButtons m_options;
    QToolButton *m_not = nullptr;
    QCheckBox *m_andMarks = nullptr;
    QLabel *m_count = nullptr;
};
