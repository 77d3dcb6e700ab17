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
            block += unsigned(c == u'\r') + (unsigned(c == u'\n') & unsigned(u[i + k - 1] != u'\r'));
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
    // A CR is looked for only after the last LF: most documents have none.
    const QStringView units(u + start, end - start);
    const qsizetype lf = units.lastIndexOf(QChar(u'\n'));
    const qsizetype crAfter = units.sliced(lf + 1).lastIndexOf(QChar(u'\r'));
    const qsizetype cr = crAfter < 0 ? -1 : lf + 1 + crAfter;
    if (lf < 0 && cr < 0)
        return -1;
    if (lf > cr)
        return start + lf + 1;
    const qsizetype at = start + cr;
    return at + 1 < size && u[at + 1] == u'\n' ? at + 2 : at + 1;
}

bool isAsciiWordUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The literal every match of an expression starts with: its leading run of
// ASCII letters, digits and underscores (after a ^), less a last one that a
// quantifier follows; none where an alternative may start otherwise. Case
// folds the same for these in the expression and the literal search.
QString leadingLiteral(const QString &pattern)
{
    constexpr qsizetype MaxUnits = 64; // the piece holds this much past its end
    if (pattern.contains(u'|'))
        return {};
    const qsizetype first = pattern.startsWith(u'^') ? 1 : 0;
    qsizetype i = first;
    while (i < pattern.size() && i - first < MaxUnits && isAsciiWordUnit(pattern[i]))
        ++i;
    qsizetype end = i;
    if (i < pattern.size() && QStringView(u"?*+{").contains(pattern[i]))
        --end;
    return end - first >= 2 ? pattern.mid(first, end - first) : QString();
}

// The lines of the piece's matches, numbered as the matches come, in order:
// the line ends before each are counted on from the last one's.
class PieceLines {
public:
    PieceLines(FilterPiece &piece, const char16_t *units)
        : m_piece(piece)
        , m_units(units)
        , m_counted(piece.start)
        , m_before(piece.start > 0 ? units[piece.start - 1] : u'\0')
    {
    }
    quint32 lineOf(qsizetype position)
    {
        const char16_t before = m_counted > m_piece.start ? m_units[m_counted - 1] : m_before;
        m_line += countLineEnds(m_units, m_counted, position, before);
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
        const char16_t *p = m_units + position;
        const char16_t *stop = m_units + m_piece.end;
        while (p < stop && *p != u'\n' && *p != u'\r')
            ++p;
        return qsizetype(p - m_units);
    }

private:
    FilterPiece &m_piece;
    const char16_t *m_units;
    qsizetype m_counted;
    char16_t m_before;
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
    const char16_t *u = text.units();
    const qsizetype reach = qMin(text.size(), piece.end + search.prefix.size() - 1);
    LiteralSearch::Cursor cursor(search.prefix, QStringView(u + piece.start, reach - piece.start));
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
    const QString literal = leadingLiteral(finder.pattern());
    // An expression that is one word is looked for as a literal already.
    if (literal.isEmpty() || literal == finder.pattern())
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
    PieceLines lines(piece, text.units());
    const Finder::Outcome outcome = own.hasPrefix ? scanFromPrefix(own, text, piece, lines, cancel)
                                                  : scanAll(own.finder, text, piece, lines, cancel);
    piece.outcome = outcome.end;
    if (outcome.end == Finder::End::TooCostly) {
        piece.costlyLine = lines.lineOf(qBound(start, outcome.at, end));
        return piece;
    }
    piece.lineEnds = lines.lineOf(end);
    piece.lastLineStart = startAfterLastEnd(text.units(), start, end, text.size());
    return piece;
}
