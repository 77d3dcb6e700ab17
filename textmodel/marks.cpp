// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "marks.h"

#include <algorithm>

// Keeps line numbers in a sorted vector without duplicates, so lookups are binary searches. toggle
// erases or inserts at the lower bound it found, which preserves the order that contains, next and
// previous rely on.
bool Marks::toggle(qsizetype line)
{
    const auto at = std::lower_bound(m_lines.begin(), m_lines.end(), line);
    if (at != m_lines.end() && *at == line) {
        m_lines.erase(at);
        return false;
    }
    m_lines.insert(at, line);
    return true;
}

bool Marks::contains(qsizetype line) const
{
    return std::binary_search(m_lines.cbegin(), m_lines.cend(), line);
}

qsizetype Marks::next(qsizetype line) const
{
    if (m_lines.empty())
        return -1;
    const auto after = std::upper_bound(m_lines.cbegin(), m_lines.cend(), line);
    // With marks 3 and 8, next(3) gives 8 and next(8) wraps to 3.
    return after == m_lines.cend() ? m_lines.front() : *after;
}

qsizetype Marks::previous(qsizetype line) const
{
    if (m_lines.empty())
        return -1;
    const auto at = std::lower_bound(m_lines.cbegin(), m_lines.cend(), line);
    return at == m_lines.cbegin() ? m_lines.back() : *(at - 1);
}
