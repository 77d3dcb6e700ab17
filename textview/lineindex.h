// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

#include <vector>

class CellTable;

// Where the lines of a text start, and where each unit of a line sits.
//
// Lines end at LF, CR LF and a lone CR only. build() makes one pass over the
// text that records where each line starts (4 bytes a line) and the pen
// position every CheckpointStep units (8 bytes), so the width of the widest
// line is exact and any point of a line of millions of units is found by a
// binary search and a scan of at most CheckpointStep units. Widths come from
// the cell table; pen positions are in 1/64 pixel from the line's start.
class LineIndex {
public:
    static constexpr qsizetype CheckpointStep = 4096;

    explicit LineIndex(const CellTable &cells);

    // Indexes text, which is read again later and must not change or go
    // away before the next build(). Build again after the cells' font
    // changes.
    void build(QStringView text);
    QStringView text() const { return m_text; }

    qsizetype lineCount() const { return qsizetype(m_lineLow.size()); }
    QStringView line(qsizetype index) const; // without its line end
    qsizetype lineStart(qsizetype index) const;
    qsizetype lineEnd(qsizetype index) const; // where its line end (if any) begins
    qsizetype lineAt(qsizetype position) const;

    qint64 maxWidth() const { return m_maxWidth; } // widest line, 1/64 px
    qint64 xAt(qsizetype line, qsizetype position) const;
    // The position in `line` at pen x: the nearest cell boundary, or with
    // nearest false the start of the cell containing x. *cellX gets the pen
    // x of that position.
    qsizetype positionAtX(qsizetype line, qint64 x, bool nearest, qint64 *cellX = nullptr) const;

    qsizetype memoryUsage() const; // bytes, growing with the text

private:
    // Pen start for a scan of line `line` reaching `position`: the last
    // checkpoint at or before it, or the line start.
    void scanStart(qsizetype line, qsizetype position, qsizetype *start, qint64 *x) const;

    const CellTable &m_cells;
    QStringView m_text;
    std::vector<quint32> m_lineLow;    // low 32 bits of each line's first unit
    std::vector<qsizetype> m_lineHigh; // first line at or beyond each further 2^32 units
    std::vector<qint64> m_checkX;      // pen x before unit k * CheckpointStep, in its line
    qint64 m_maxWidth = 0;
};
