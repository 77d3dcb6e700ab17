// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"

#include <QColor>
#include <QStringList>

#include <vector>

class QPalette;

// Texts marked wherever they occur (literally, case matching), each in the
// next of highlightcolours' eight word colours, until cleared. The view
// paints them on the lines it shows, the printer on the lines it prints.
class WordHighlights {
public:
    // False for a text already marked or one that cannot occur in a line
    // (empty, or holding a line end).
    bool add(const QString &text);
    void clear();
    bool isEmpty() const { return m_words.empty(); }
    qsizetype size() const { return qsizetype(m_words.size()); }
    QStringList texts() const;
    // The colour slot of the index-th text, and its colour on palette.
    int colourOf(qsizetype index) const { return m_words[size_t(index)].colour; }
    QColor colour(qsizetype index, const QPalette &palette) const;
    // Finds the index-th text; a match may begin up to its length before
    // the units looked at and still reach into them.
    const Finder &finder(qsizetype index) const { return m_words[size_t(index)].finder; }

private:
    struct Word {
        Finder finder;
        int colour = 0;
    };
    std::vector<Word> m_words;
    int m_next = 0; // the next colour slot
};
