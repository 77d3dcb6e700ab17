// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "indexpiece.h"

#include "linerule.h"

#include <QChar>

namespace {

// Takes what the pass finds into the piece: relative pen positions up to
// the first tab or line end, nothing more until that line end, then exact.
class PieceSink {
public:
    PieceSink(IndexPiece &piece, const char16_t *units, qsizetype first, qint32 boxAdvance)
        : m_piece(piece)
        , m_units(units)
        , m_first(first)
        , m_boxAdvance(boxAdvance)
    {
    }

    const char16_t *load(qsizetype from, qsizetype) const { return m_units + (from - m_first); }

    void checkpoint(qsizetype k, qint64 x)
    {
        if (m_mode == Mode::Relative) {
            m_piece.relativeChecks.emplace_back(k, x);
        } else if (m_mode == Mode::Exact) {
            if (m_piece.bodyChecks.empty())
                m_piece.firstBodyCheck = k;
            m_piece.bodyChecks.push_back(x);
        }
    }

    void lineEnd(qint64 width, qsizetype nextStart)
    {
        if (m_mode == Mode::Exact) {
            m_piece.bodyWidest = std::max(m_piece.bodyWidest, width);
            m_piece.lineStarts.push_back(quint32(nextStart - m_piece.nominalStart));
            return;
        }
        m_piece.firstLineStart = nextStart;
        m_piece.prefixWidth = width;
        m_mode = Mode::Exact;
    }

    void tab(qsizetype at, qint64 x)
    {
        if (m_mode != Mode::Relative)
            return;
        m_piece.taintAt = at;
        m_piece.taintX = x;
        m_mode = Mode::Tainted;
    }

    // Only unpaired surrogates, whose box is known; the rest needs the
    // window's cell table.
    bool cell(const char16_t *s, qsizetype i, qsizetype end, qint32 *advance, int *length) const
    {
        const char16_t c = s[i];
        if (!QChar::isSurrogate(c) || (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(s[i + 1])))
            return false;
        *advance = m_boxAdvance;
        *length = 1;
        return true;
    }

private:
    enum class Mode { Relative, Tainted, Exact };

    IndexPiece &m_piece;
    const char16_t *m_units;
    qsizetype m_first;
    qint32 m_boxAdvance;
    Mode m_mode = Mode::Relative;
};

} // namespace

IndexPiece IndexPiece::make(const DocumentBuffer &document, const Cells &cells, indexscan::Grid grid,
                            qsizetype nominalStart, qsizetype nominalEnd, const CancelToken &cancel)
{
    constexpr qsizetype CancelCheckUnits = qsizetype(1) << 16;
    Q_ASSERT(nominalStart > 0 && nominalStart < nominalEnd && nominalEnd <= grid.size
             && nominalEnd - nominalStart < (qsizetype(1) << 31));
    IndexPiece piece;
    piece.nominalStart = nominalStart;
    piece.nominalEnd = nominalEnd;
    // The unit before the piece and the one after it tell where its steps begin and end.
    const qsizetype first = nominalStart - 1;
    const qsizetype last = std::min(grid.size, nominalEnd + 1);
    std::vector<char16_t> buffer;
    if (cancel.isCancelled())
        return piece;
    const char16_t *units = document.memoryUnits();
    if (units) {
        units += first;
    } else {
        buffer.resize(size_t(last - first));
        (void)document.read(first, buffer.data(), qsizetype(buffer.size())); // a failure reads as 0, as on the window's thread
        units = buffer.data();
    }
    const char16_t before = units[0];
    const char16_t at = units[1];
    const bool joined = linerule::isCrLf(before, at) || (QChar::isHighSurrogate(before) && QChar::isLowSurrogate(at));
    piece.start = nominalStart + (joined ? 1 : 0);

    grid.advance = cells.advance.data();
    grid.tabWidth = cells.tabWidth;
    PieceSink sink(piece, units, first, cells.boxAdvance);
    indexscan::State state = indexscan::State::at(grid, piece.start, 0);
    for (qsizetype stop = piece.start; state.i < nominalEnd && !cancel.isCancelled();) {
        stop = std::min(nominalEnd, stop + CancelCheckUnits);
        if (!indexscan::scan(sink, grid, state, stop))
            break;
    }
    piece.stoppedAt = state.i;
    piece.x = state.x;
    return piece;
}
