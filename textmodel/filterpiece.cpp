// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "filterpiece.h"

#include "lineends.h"

#include <algorithm>

namespace {

// Blocks of a fixed length, so the compiler vectorises the count.
constexpr qsizetype Block = 32;

// Line ends in units [0, n) of u: each CR, and each LF not after a CR. The
// unit before u[0] is `before` (0 before the document's start).
qint64 countLineEnds(const char16_t *u, qsizetype n, char16_t before)
{
    if (n <= 0)
        return 0;
    qint64 count = (u[0] == u'\r' || (u[0] == u'\n' && before != u'\r')) ? 1 : 0;
    qsizetype i = 1;
    for (; i + Block <= n; i += Block) {
        unsigned block = 0;
        for (qsizetype k = 0; k < Block; ++k) {
            const char16_t c = u[i + k];
            block += unsigned(c == u'\r') + (unsigned(c == u'\n') & unsigned(u[i + k - 1] != u'\r'));
        }
        count += block;
    }
    for (; i < n; ++i)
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
    // Unit `position` of [start - 1, end] (as far as the document has them)
    // and those after it up to there.
    const char16_t *at(qsizetype position) const
    {
        return m_memory ? m_memory + position : m_units.data() + (position - m_first);
    }

private:
    const DocumentBuffer &m_document;
    const char16_t *m_memory;
    qsizetype m_size;
    qsizetype m_first = 0;
    std::vector<char16_t> m_units;
    mutable QString m_scratch;
};

// Where the line after the last line end in [start, end) starts, or -1.
qsizetype startAfterLastEnd(const PieceText &text, qsizetype start, qsizetype end)
{
    // A CR is looked for only after the last LF: most documents have none.
    const QStringView units(text.at(start), end - start);
    const qsizetype lf = units.lastIndexOf(QChar(u'\n'));
    const qsizetype crAfter = units.sliced(lf + 1).lastIndexOf(QChar(u'\r'));
    const qsizetype cr = crAfter < 0 ? -1 : lf + 1 + crAfter;
    if (lf < 0 && cr < 0)
        return -1;
    if (lf > cr)
        return start + lf + 1;
    const qsizetype at = start + cr;
    return at + 1 < text.size() && *text.at(at + 1) == u'\n' ? at + 2 : at + 1;
}

// The lines of the piece's matches, numbered as the matches come, in order:
// the line ends before each are counted on from the last one's.
class PieceLines {
public:
    PieceLines(FilterPiece &piece, const PieceText &text)
        : m_piece(piece)
        , m_text(text)
        , m_counted(piece.start)
    {
    }
    quint32 lineOf(qsizetype position)
    {
        const char16_t before = m_counted > 0 ? *m_text.at(m_counted - 1) : u'\0';
        m_line += countLineEnds(m_text.at(m_counted), position - m_counted, before);
        m_counted = position;
        return quint32(m_line);
    }
    void add(qsizetype position)
    {
        const quint32 line = lineOf(position);
        if (m_piece.lines.empty() || m_piece.lines.back() < line)
            m_piece.lines.push_back(line);
    }
    // The end of the line holding position, or the piece's end if sooner.
    qsizetype lineEndAfter(qsizetype position) const
    {
        const qsizetype at = lineends::next(QStringView(m_text.at(position), m_piece.end - position), 0);
        return at < 0 ? m_piece.end : position + at;
    }

private:
    FilterPiece &m_piece;
    const PieceText &m_text;
    qsizetype m_counted;
    qint64 m_line = 0;
};

// Every match in the piece, each line's first one taken.
Finder::Outcome scanAll(const Finder &finder, const PieceText &text, FilterPiece &piece, PieceLines &lines,
                        const CancelToken &cancel)
{
    return finder.scan(
        text, piece.start, piece.end,
        [&lines](const Finder::Match &match) {
            lines.add(match.position);
            return true;
        },
        cancel);
}

// From each occurrence of the literal, the expression over the rest of its
// line; the line's other occurrences are then passed over.
Finder::Outcome scanFromPrefix(const FilterSearch &search, const PieceText &text, FilterPiece &piece, PieceLines &lines,
                               const CancelToken &cancel)
{
    const qsizetype reach = qMin(text.size(), piece.end + search.prefix.size() - 1);
    LiteralSearch::Cursor cursor(search.prefix, QStringView(text.at(piece.start), reach - piece.start));
    const auto take = [&lines](const Finder::Match &match) {
        lines.add(match.position);
        return false;
    };
    for (qsizetype at = cursor.next(0); at >= 0 && piece.start + at < piece.end;) {
        const qsizetype lineEnd = lines.lineEndAfter(piece.start + at);
        const Finder::Outcome outcome = search.finder.scan(text, piece.start + at, lineEnd, take, cancel);
        if (outcome.end != Finder::End::Complete)
            return outcome;
        if (lineEnd >= piece.end)
            break;
        at = cursor.next(lineEnd + 1 - piece.start);
    }
    return {};
}

} // namespace

FilterSearch::FilterSearch(const Finder &searched)
    : finder(searched)
{
    if (!(finder.options() & Finder::RegularExpression))
        return;
    constexpr qsizetype MaxUnits = 64; // the piece holds this much past its end
    const QString literal = Finder::literalPrefix(finder.pattern()).left(MaxUnits);
    // An expression that is one word is looked for as a literal already.
    if (literal.size() < 2 || literal == finder.pattern())
        return;
    prefix = LiteralSearch(literal, (finder.options() & Finder::MatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive);
    hasPrefix = true;
}

FilterPiece FilterPiece::make(const FilterSearch &search, const DocumentBuffer &document, qsizetype start,
                              qsizetype end, const CancelToken &cancel)
{
    FilterPiece piece;
    piece.start = start;
    piece.end = end;
    if (cancel.isCancelled())
        return piece;
    FilterSearch own = search;
    own.finder.setPattern(search.finder.pattern(), search.finder.options());
    const PieceText text(document, start, end);
    PieceLines lines(piece, text);
    const Finder::Outcome outcome = own.hasPrefix ? scanFromPrefix(own, text, piece, lines, cancel)
                                                  : scanAll(own.finder, text, piece, lines, cancel);
    piece.outcome = outcome.end;
    if (outcome.end == Finder::End::TooCostly) {
        piece.costlyLine = lines.lineOf(qBound(start, outcome.at, end));
        return piece;
    }
    piece.lineEnds = lines.lineOf(end);
    piece.lastLineStart = startAfterLastEnd(text, start, end);
    return piece;
}
