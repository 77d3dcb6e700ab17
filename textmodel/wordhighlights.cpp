// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "wordhighlights.h"

#include "highlightcolours.h"

// Keeps literal texts in the order they were added, each with its own finder and a colour slot.
// The accessors take an index into that order, which must be below size().
bool WordHighlights::add(const QString &text)
{
    if (texts().contains(text))
        return false;
    Word word{{}, m_next};
    word.finder.setPattern(text, Finder::MatchCase);
    if (!word.finder.isSearchable())
        return false;
    m_words.push_back(std::move(word));
    // Moves on only after a text was taken, so a refused one uses up no colour.
    m_next = (m_next + 1) % highlightcolours::WordColours;
    return true;
}

void WordHighlights::clear()
{
    m_words.clear();
    m_next = 0;
}

QStringList WordHighlights::texts() const
{
    QStringList texts;
    for (const Word &word : m_words)
        texts << word.finder.pattern();
    return texts;
}

QColor WordHighlights::colour(qsizetype index, const QPalette &palette) const
{
    return highlightcolours::wordColour(colourOf(index), palette);
}
