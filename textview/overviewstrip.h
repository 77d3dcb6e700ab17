// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "matchticks.h"

#include <QWidget>

#include <memory>
#include <vector>

class MatchCounter;
class TextView;

// A narrow strip beside a text view's vertical scroll bar that shows where
// in the whole document the find bar's matches, the marked lines and the
// highlighted words are: a tick at the row each of their lines falls in
// (line * height / lines), at most one a row for each kind, in three lanes:
// the words in their colours, the matches in the highlight colour, the marks
// in the text colour. The lines are bucketed as the counts come in
// (MatchTicks), so a paint never walks the matches. Each highlighted word is
// counted off the window's thread by a MatchCounter of its own, which is
// begun afresh past the matches taken whenever it holds wordMatchLimit() of
// them, so a frequent word costs no more than that. A click (or a drag)
// shows the line there in the middle of the view.
class OverviewStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int StripWidth = 10;

    explicit OverviewStrip(TextView *view);
    ~OverviewStrip() override;

    enum class Kind { Words, Matches, Marks };
    // The rows that hold a tick of a kind (of any word for Words).
    std::vector<bool> tickRows(Kind kind) const;
    // Matches a word's count holds before it begins afresh: 2^20, 16 MiB
    // (tests make it small).
    void setWordMatchLimit(qsizetype matches) { m_wordLimit = qMax<qsizetype>(1, matches); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Word;

    void followMatches();
    void takeMatches();
    void takeMarks();
    void takeAll();
    void syncWords();
    void startWord(Word &word);
    void takeWord(Word &word);
    void restartWords();
    std::vector<bool> rowsOf(const LineTicks &ticks) const;
    void scrollTo(int y);

    TextView *m_view;
    const MatchCounter *m_matches = nullptr;
    MatchTicks m_matchTicks;
    LineTicks m_marks;
    std::vector<std::unique_ptr<Word>> m_words;
    qsizetype m_wordLimit = qsizetype(1) << 20;
};
