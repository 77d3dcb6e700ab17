// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <vector>

// Which lines of a document hold something (a match, a mark), as the
// overview strip needs them: in at most Buckets buckets of a power of two
// lines each, every bucket keeping the first and last such line in it. The
// rows they fall in on a strip up to Buckets / 2 pixels tall come out exact,
// and neither time nor memory grows with the document.
class LineTicks {
public:
    static constexpr qsizetype Buckets = 8192;

    void clear();
    bool isEmpty() const { return m_buckets.empty(); }
    qsizetype linesPerBucket() const { return m_span; }
    // Lines may come in any order, and more than once.
    void add(qsizetype line);
    // Sets rows[r] for each row r that one of the lines falls in, where of
    // lineCount lines line l falls in row l * rows.size() / lineCount.
    void markRows(std::vector<bool> &rows, qsizetype lineCount) const;
    // The row of rows a line falls in, and the line a click on a row goes
    // to: the first line in it, or the one whose share of rows holds it.
    static qsizetype rowOf(qsizetype line, qsizetype rows, qsizetype lineCount);
    static qsizetype lineAtRow(qsizetype row, qsizetype rows, qsizetype lineCount);

private:
    struct Bucket {
        qsizetype first = -1; // -1: none in it
        qsizetype last = -1;
    };
    void coarsen();

    qsizetype m_span = 1; // lines a bucket
    std::vector<Bucket> m_buckets;
};
