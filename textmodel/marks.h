// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

// Marked lines of a document, by line number, kept sorted.
class Marks {
public:
    // Marks an unmarked line or unmarks a marked one; true if it is now marked.
    bool toggle(qsizetype line);
    bool contains(qsizetype line) const;
    bool isEmpty() const { return m_lines.empty(); }
    qsizetype size() const { return qsizetype(m_lines.size()); }
    void clear() { m_lines.clear(); }
    const std::vector<qsizetype> &lines() const { return m_lines; }

    // The first marked line after `line`, wrapping past the last; the last
    // one before it, wrapping past the first; -1 when none is marked. A
    // single mark is its own next and previous.
    qsizetype next(qsizetype line) const;
    qsizetype previous(qsizetype line) const;

private:
    std::vector<qsizetype> m_lines;
};
