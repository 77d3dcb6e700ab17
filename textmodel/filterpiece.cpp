// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filterpiece.h"

#include <algorithm>

namespace {

// Blocks of a fixed length, so the compiler vectorises the count.
constexpr qsizetype Block = 32;

// Line ends at units [from, to) of u: each CR, and each LF not after a CR.
// u[from - 1] is `before` (0 before the document's start).
qint64 countLineEnds(const char16_t *u, qsizetype from, qsizetype to, char16_t before)
{
    if (from >= to)
        return 0;
    qint64 count = (u[from] == u'\r' || (u[from] == u'\n' && before != u'\r')) ? 1 : 0;
    qsizetype i = from + 1;
    for (; i + Block <= to; i += Block) {
        unsigned block = 0;
        for (qsizetype k = 0; k < Block; ++k) {
            const char16_t c = u[i + k];
            block += unsigned(c == u'\r') + unsigned(c == u'\n' && u[i + k - 1] != u'\r');
        }
        count += block;
    }
    for (; i < to; ++i)
        count += (u[i] == u'\r' || (u[i] == u'\n' && u[i - 1] != u'\r')) ? 1 : 0;
    return count;
}

// The piece's units as the finder reads them: from the document's own
// buffer when it is in memory, else from one read of the piece and a little
// around it, and anything further afield read on demand.
class PieceText : public Finder::Text {
public:
    static constexpr qsizetype Before = 4;
    static constexpr qsizetype After = 1024;

    PieceText(const DocumentBuffer &document, qsizetype start, qsizetype end)
        : m_document(document)
        , m_memory(document.memoryUnits())
        , m_size(qsizetype(document.size()))
    {
        if (m_memory)
            return;
        m_first = qMax<qsizetype>(0, start - Before);
        const qsizetype last = qMin(m_size, end + After);
        m_units.resize(size_t(last - m_first));
        (void)document.read(m_first, m_units.data(), qsizetype(m_units.size())); // a failure reads as 0, as in the view
    }

    qsizetype size() const override { return m_size; }
    QStringView read(qsizetype from, qsizetype to) const override
    {
        if (m_memory)
            return QStringView(m_memory + from, to - from);
        if (from >= m_first && to <= m_first + qsizetype(m_units.size()))
            return QStringView(m_units.data() + (from - m_first), to - from);
        m_scratch.resize(to - from);
        (void)m_document.read(from, reinterpret_cast<char16_t *>(m_scratch.data()), to - from);
        return m_scratch;
    }
    // Units [start - 1, end + 1) as far as the document has them, by the
    // piece's own positions.
    const char16_t *units() const { return m_memory ? m_memory : m_units.data() - m_first; }

private:
    const DocumentBuffer &m_document;
    const char16_t *m_memory;
    qsizetype m_size;
    qsizetype m_first = 0;
    std::vector<char16_t> m_units;
    mutable QString m_scratch;
};

// Where the line after the last line end in [start, end) starts, or -1.
qsizetype startAfterLastEnd(const char16_t *u, qsizetype start, qsizetype end, qsizetype size)
{
    const QStringView units(u + start, end - start);
    const qsizetype lf = units.lastIndexOf(QChar(u'\n'));
    const qsizetype cr = units.lastIndexOf(QChar(u'\r'));
    if (lf < 0 && cr < 0)
        return -1;
    if (lf > cr)
        return start + lf + 1;
    const qsizetype at = start + cr;
    return at + 1 < size && u[at + 1] == u'\n' ? at + 2 : at + 1;
}

} // namespace

FilterPiece FilterPiece::make(Finder finder, const DocumentBuffer &document, qsizetype start, qsizetype end,
                              const CancelToken &cancel)
{
    FilterPiece piece;
    piece.start = start;
    piece.end = end;
    if (cancel.isCancelled())
        return piece;
    finder.setPattern(finder.pattern(), finder.options());
    const PieceText text(document, start, end);
    const char16_t *u = text.units();
    const char16_t before = start > 0 ? u[start - 1] : u'\0';
    // Matches come in order: the line ends before each are counted on from
    // the last one's.
    qsizetype counted = start;
    qint64 line = 0;
    const auto lineOf = [&](qsizetype position) {
        line += countLineEnds(u, counted, position, counted > start ? u[counted - 1] : before);
        counted = position;
        return quint32(line);
    };
    const Finder::Outcome outcome = finder.scan(
        text, start, end,
        [&](const Finder::Match &match) {
            const quint32 at = lineOf(match.position);
            if (piece.lines.empty() || piece.lines.back() < at)
                piece.lines.push_back(at);
            return true;
        },
        cancel);
    piece.outcome = outcome.end;
    if (outcome.end == Finder::End::TooCostly) {
        piece.costlyLine = lineOf(qBound(start, outcome.at, end));
        return piece;
    }
    (void)lineOf(end);
    piece.lineEnds = line;
    piece.lastLineStart = startAfterLastEnd(u, start, end, text.size());
    return piece;
}
