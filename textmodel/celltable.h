// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linerule.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QRawFont>

#include <vector>

// What each unit of a text shows as in one font, and how wide it is.
//
// Every unit is one cell (a valid surrogate pair is one cell of two units)
// drawn at its own pen position, so a glyph, the selection and the line
// widths always agree. Cells are resolved the first time a unit is met and
// kept in a per-unit table (about 0.8 MiB whatever the text). Units that
// would not show (0, unpaired surrogates, controls, marks, format
// characters, missing glyphs) get a visible cell: a control picture or a box
// with the unit's hex code (or a stand-in's glyph, see setStandIn()). Tabs stop as linerule.h says.
class CellTable {
public:
    // Advances are in 1/64 pixel. Negative entries of advances() mark units
    // handled outside the table.
    static constexpr qint32 Unresolved = -1;
    static constexpr qint32 LineEndUnit = -2;
    static constexpr qint32 TabUnit = -3;
    static constexpr qint32 SurrogateUnit = -4;

    enum class CellKind : quint8 { Glyph, Box };
    struct Glyph {
        quint32 index = 0;
        quint16 font = 0; // font(slot) draws it
        CellKind kind = CellKind::Box;
    };
    struct Cell {
        qint32 advance = 0;
        Glyph glyph;
    };

    // Forgets every resolved cell and measures again in font.
    void setFont(const QFont &font);
    // From the next setFont() on, a box is the glyph of ucs in its own width
    // (the printer's U+FFFD), unless no font has one; 0 for the hex box.
    void setStandIn(char32_t ucs) { m_standIn = ucs; }

    // The advance of each BMP unit, or one of the negative marks above.
    const qint32 *advances() const { return m_advance.data(); }
    // The cell at s[i] (not a tab or line end), resolving it on first sight;
    // *length is 1 or 2 units, and a pair ends before end.
    Cell cellAt(const char16_t *s, qsizetype i, qsizetype end, int *length) const;
    qint64 nextTabStop(qint64 x) const { return linerule::tabStop(x, m_tabWidth); }
    qint64 tabWidth() const { return m_tabWidth; }
    qint32 boxAdvance() const { return m_box.advance; } // of an unpaired surrogate, among others
    // Changes whenever an entry of advances() does.
    quint64 generation() const { return m_generation; }
    qint32 spaceAdvance() const { return m_spaceAdvance; }
    int lineHeight() const { return m_lineHeight; }
    int ascent() const { return m_ascent; }

    // Slot 0 is the given font; the others are fonts fallen back to.
    const QRawFont &font(qsizetype slot) const { return m_fonts[slot]; }
    // A box shows its unit as two rows of two hex digits in boxFont().
    const QRawFont &boxFont() const { return m_boxFont; }
    quint32 boxDigit(int value) const { return m_boxDigits[value]; }
    qreal boxDigitWidth() const { return m_boxDigitWidth; }

    qsizetype memoryUsage() const; // bytes held by the tables
    // Units looked up beyond the given font so far: the costly part of
    // resolving a cell (a text layout each).
    qsizetype fallbackSearches() const { return m_fallbackSearches; }

private:
    Cell resolve(char32_t ucs) const;
    Cell boxCell() const;
    bool findGlyph(char32_t ucs, Glyph *glyph, qreal *advance) const;

    QFont m_font;
    mutable std::vector<qint32> m_advance; // per BMP unit
    mutable std::vector<Glyph> m_glyph;    // per BMP unit
    mutable QHash<char32_t, Cell> m_astral;
    mutable quint64 m_generation = 0;
    mutable QList<QRawFont> m_fonts;
    mutable qsizetype m_fallbackSearches = 0;
    QRawFont m_boxFont;
    quint32 m_boxDigits[16] = {};
    qreal m_boxDigitWidth = 0;
    char32_t m_standIn = 0;
    Cell m_box; // what a unit without a glyph of its own shows as
    qint64 m_tabWidth = 1;
    qint32 m_spaceAdvance = 0;
    int m_lineHeight = 1;
    int m_ascent = 0;
};
