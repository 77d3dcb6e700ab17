// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

class LineFilter;
class Marks;

// The document lines a filter pane's list shows, in order: a filter's
// matching lines, the marked lines, or both merged as they are read (the
// filter's lines are never copied; only the marks it lacks are kept, with
// where each falls among its lines).
class FilterRows {
public:
    // Null for none; both are read, never changed, and must outlive this.
    void setFilter(const LineFilter *filter) { m_filter = filter; }
    void setMarks(const Marks *marks) { m_marks = marks; }
    // Takes in what the filter found and the marks as they are now.
    void update();

    qsizetype count() const;
    qsizetype lineAt(qsizetype row) const; // 0-based document line
    // The first row whose line is at or after `line` (count() if none).
    qsizetype rowAtOrAfter(qsizetype line) const;
    // The row whose line is nearest to `line`, the earlier one of two as near; -1 when empty.
    qsizetype nearestRow(qsizetype line) const;

private:
    qsizetype filterCount() const;

    const LineFilter *m_filter = nullptr;
    const Marks *m_marks = nullptr;
    // The marked lines the filter has not (yet) found, and each one's row.
    std::vector<qsizetype> m_extraLines;
    std::vector<qsizetype> m_extraRows;
};
