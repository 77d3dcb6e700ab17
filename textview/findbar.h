// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "finder.h"
#include "matchcounter.h"

#include <QList>
#include <QThreadPool>
#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class TextView;

// The bar along the bottom edge of a text view, inside its frame, that finds
// text (Ctrl+F) or goes to a line (Ctrl+G).
//
// Find: Enter or F3 finds the next match, Shift+Enter or Shift+F3 the
// previous one, starting at the view's caret (or after its selection) and
// wrapping at either end. The match becomes the view's selection; every
// match on the visible lines is marked; the bar counts all of them and shows
// "match 3 of 1,204" ("+" until the count is done). Searching and counting
// run off the window's thread: a key typed meanwhile is taken at once and
// drops the search it makes stale; Enter or F3 meanwhile waits its turn.
// Esc closes the bar and gives the focus back to the view. Window shortcuts
// typed in the bar's fields stay the window's, but for the keys that edit a
// text field (Ctrl+A, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Z, redo): those edit the
// field.
class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(TextView *view);
    ~FindBar() override; // waits for the search's thread

    void openFind();
    void openGoToLine();
    void closeBar();
    // Also with the bar closed, for the last pattern.
    void findNext() { find(false); }
    void findPrevious() { find(true); }

    bool isGoToLine() const { return m_goToLine; }
    QString statusText() const;
    const Finder &finder() const { return m_finder; }
    // Whether a search is running or waiting (tests wait for the end).
    bool isSearching() const { return m_searching; }

Q_SIGNALS:
    void heightChanged(int height); // 0 while the bar is closed

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createWidgets();
    void show(bool goToLine);
    void find(bool backwards);
    void showFound(quint64 search, const Finder::Match &match, const Finder::Outcome &outcome);
    void revealMatch();
    void cancelSearch();
    bool updatePattern();
    QString countText() const;
    QString costlyNote() const;
    void showStatus();
    void goToLine();
    qsizetype countedLines() const;
    void setNote(const QString &text);

    TextView *m_view;
    QLabel *m_title = nullptr;
    QLineEdit *m_field = nullptr;
    QLineEdit *m_lineField = nullptr;
    QLabel *m_lineCount = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_case = nullptr;
    QToolButton *m_words = nullptr;
    QToolButton *m_regex = nullptr;
    QLabel *m_status = nullptr;
    QToolButton *m_close = nullptr;

    Finder m_finder;
    MatchCounter m_counter;
    Finder::Match m_current;
    QString m_note;
    // The search running: its number (results of earlier ones are dropped),
    // where it started, and the finds asked for since (true: backwards).
    QThreadPool m_pool;
    CancelToken m_cancel;
    quint64 m_search = 0;
    bool m_searching = false;
    qsizetype m_searchFrom = 0;
    QList<bool> m_waiting;
    qsizetype m_costlyAt = -1; // where the last search gave up as too costly
    bool m_goToLine = false;
};
