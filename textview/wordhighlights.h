// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "finder.h"
#include "textviewpainter.h"

#include <QStringList>

#include <vector>

class MatchPainter;
class QPainter;
class QPalette;

// Texts marked wherever they occur (literally, case matching), each in the
// next of highlightcolours' eight word colours, until cleared.
class WordHighlights {
public:
    // False for a text already marked or one that cannot occur in a line
    // (empty, or holding a line end).
    bool add(const QString &text);
    void clear();
    QStringList texts() const;
    // The colour slot of the index-th text.
    int colourOf(qsizetype index) const { return m_words[size_t(index)].colour; }

    // Paints under the text, the first marked text lowest.
    void paint(QPainter &painter, const QPalette &palette, const TextViewPainter::Slice &slice,
               const MatchPainter &matches) const;

private:
    struct Word {
        Finder finder;
        int colour = 0;
    };
    std::vector<Word> m_words;
    int m_next = 0; // the next colour slot
};
