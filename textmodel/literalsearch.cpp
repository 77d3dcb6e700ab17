// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "literalsearch.h"

#include <algorithm>

namespace {

// Letters from the most to the least frequent in English text and logs: the
// later a pattern's unit comes here, the fewer places the search stops at.
constexpr char Frequency[] = "etaoinsrhldcumfpgwybvkxjqz";

int rarity(char16_t unit)
{
    const char16_t folded = unit < 128 ? char16_t(QChar::toLower(unit)) : unit;
    if (folded == u' ')
        return 0;
    if (folded >= u'a' && folded <= u'z')
        return 1 + int(std::find(std::begin(Frequency), std::end(Frequency), char(folded)) - std::begin(Frequency));
    if (folded >= u'0' && folded <= u'9')
        return 14;
    return folded < 128 ? 20 : 30;
}

} // namespace

LiteralSearch::Forms LiteralSearch::formsOf(char16_t unit, Qt::CaseSensitivity cs)
{
    if (cs == Qt::CaseSensitive || unit >= 128)
        return {{unit}, 1};
    // Every unit that folds to an ASCII one, found once by asking Qt's own
    // folding (the one QString compares with) about every unit of the BMP.
    struct Table {
        std::array<Forms, 128> forms;
        bool overflow = false;
    };
    static const Table table = [] {
        Table t;
        for (char32_t u = 0; u < 0x10000; ++u) {
            const char32_t folded = QChar::isSurrogate(u) ? u : QChar::toCaseFolded(u);
            if (folded >= 128)
                continue;
            Forms &forms = t.forms[folded];
            if (forms.count == MaxForms)
                t.overflow = true;
            else
                forms.units[size_t(forms.count++)] = char16_t(u);
        }
        return t;
    }();
    if (table.overflow)
        return {};
    return table.forms[QChar::toCaseFolded(unit)];
}

LiteralSearch::LiteralSearch(const QString &pattern, Qt::CaseSensitivity cs)
    : m_pattern(pattern)
    , m_cs(cs)
{
    m_byForms = cs == Qt::CaseSensitive
        || std::all_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return c.unicode() < 128; });
    if (!m_byForms)
        return;
    int best = -1;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const Forms forms = formsOf(pattern[i].unicode(), cs);
        if (forms.count == 0) { // Qt's folding was not what this expects
            m_byForms = false;
            return;
        }
        m_forms.push_back(forms);
        const int score = 4 * rarity(pattern[i].unicode()) - forms.count;
        if (score > best) {
            best = score;
            m_anchor = i;
        }
    }
}

bool LiteralSearch::matchesAt(QStringView units, qsizetype at) const
{
    for (size_t i = 0; i < m_forms.size(); ++i) {
        if (!m_forms[i].contains(units[at + qsizetype(i)].unicode()))
            return false;
    }
    return true;
}

LiteralSearch::Cursor::Cursor(const LiteralSearch &search, QStringView units)
    : m_search(search)
    , m_units(units)
{
    m_next.fill(-2);
}

// The first unit at or after from that is a form of the anchor unit.
qsizetype LiteralSearch::Cursor::nextAnchor(qsizetype from)
{
    const Forms &forms = m_search.m_forms[size_t(m_search.m_anchor)];
    qsizetype best = -1;
    for (int i = 0; i < forms.count; ++i) {
        qsizetype &next = m_next[size_t(i)];
        if (next != -1 && next < from)
            next = m_units.indexOf(QChar(forms.units[size_t(i)]), from);
        if (next >= 0 && (best < 0 || next < best))
            best = next;
    }
    return best;
}

qsizetype LiteralSearch::Cursor::next(qsizetype from)
{
    const qsizetype length = m_search.size();
    if (!m_search.m_byForms)
        return m_units.indexOf(m_search.m_pattern, from, m_search.m_cs);
    const qsizetype anchor = m_search.m_anchor;
    for (;;) {
        const qsizetype at = nextAnchor(from + anchor);
        if (at < 0)
            return -1;
        const qsizetype start = at - anchor;
        if (start + length > m_units.size())
            return -1;
        if (m_search.matchesAt(m_units, start))
            return start;
        from = start + 1;
    }
}
