// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "celltable.h"

#include "subpixel.h"
#include "unitshape.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QTextLayout>

#include <algorithm>

void CellTable::setFont(const QFont &font)
{
    m_font = font;
    m_fonts.clear();
    m_fonts.append(QRawFont::fromFont(m_font));
    ++m_generation;
    m_advance.assign(0x10000, Unresolved);
    m_glyph.assign(0x10000, Glyph{});
    m_astral.clear();
    for (char16_t c = 0; c < 0x20; ++c) { // the rule's units are all C0 controls
        if (linerule::isLineEnd(c))
            m_advance[c] = LineEndUnit;
        else if (linerule::isTab(c))
            m_advance[c] = TabUnit;
    }
    std::fill(m_advance.begin() + 0xD800, m_advance.begin() + 0xE000, SurrogateUnit);

    const QFontMetrics metrics(m_font);
    m_lineHeight = qMax(1, metrics.lineSpacing());
    m_ascent = metrics.ascent();

    // The box for a unit without a glyph holds its code as two rows of two
    // hex digits, so it is about two digits wide.
    QFont boxFont(m_font);
    boxFont.setPixelSize(qMax(4, int((m_lineHeight - 3) / 2.0 / 0.73)));
    m_boxFont = QRawFont::fromFont(boxFont);
    const QString digits = QStringLiteral("0123456789ABCDEF");
    int count = 16;
    m_boxFont.glyphIndexesForChars(digits.constData(), 16, m_boxDigits, &count);
    QPointF advances[16];
    m_boxFont.advancesForGlyphIndexes(m_boxDigits, advances, 16);
    m_boxDigitWidth = 0;
    for (const QPointF &a : advances)
        m_boxDigitWidth = qMax(m_boxDigitWidth, a.x());
    m_box = {qMax(qint32(subpixel::fromPixels(3)), subpixel::fromPixelsF(2 * m_boxDigitWidth + 4)), Glyph{}};
    if (m_standIn != 0)
        m_box = resolve(m_standIn); // the hex box again where no font has it

    m_spaceAdvance = resolve(U' ').advance;
    if (m_spaceAdvance <= 0)
        m_spaceAdvance = qint32(subpixel::fromPixels(qMax(1, metrics.averageCharWidth())));
    m_tabWidth = linerule::tabWidth(m_spaceAdvance);
}

CellTable::Cell CellTable::boxCell() const
{
    return m_box;
}

// A glyph for the code point, or for its control picture; a box for a
// stand-in or a missing glyph (UnitShape decides, as for the printer).
CellTable::Cell CellTable::resolve(char32_t ucs) const
{
    const UnitShape shape = UnitShape::of(ucs);
    if (shape.kind == UnitShape::Kind::StandIn)
        return boxCell();
    const char32_t shown = shape.shown;
    Glyph glyph;
    qreal advance = 0;
    if (!findGlyph(shown, &glyph, &advance) || advance <= 0)
        return boxCell();
    return {qMax(1, subpixel::fromPixelsF(advance)), glyph};
}

// The given font first; otherwise the font the toolkit falls back to.
bool CellTable::findGlyph(char32_t ucs, Glyph *glyph, qreal *advance) const
{
    QChar chars[2];
    int length = 1;
    if (QChar::requiresSurrogates(ucs)) {
        chars[0] = QChar(QChar::highSurrogate(ucs));
        chars[1] = QChar(QChar::lowSurrogate(ucs));
        length = 2;
    } else {
        chars[0] = QChar(char16_t(ucs));
    }
    quint32 index[2] = {};
    int count = 2;
    QPointF pen;
    if (m_fonts[0].glyphIndexesForChars(chars, length, index, &count) && count == 1 && index[0] != 0) {
        m_fonts[0].advancesForGlyphIndexes(index, &pen, 1);
        *glyph = {index[0], 0, CellKind::Glyph};
        *advance = pen.x();
        return true;
    }
    // Scripts that only show right when shaped in context cannot be drawn a
    // unit at a time; searching fallback fonts for them also makes the
    // toolkit print a warning per font family.
    const QChar::Script script = QChar::script(ucs);
    if ((script >= QChar::Script_Syriac && script <= QChar::Script_Sinhala) || script == QChar::Script_Khmer
        || script == QChar::Script_Nko)
        return false;
    ++m_fallbackSearches;
    QTextLayout layout(QString(chars, length), m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 1 || runs[0].glyphIndexes()[0] == 0)
        return false;
    const QRawFont raw = runs[0].rawFont();
    qsizetype slot = m_fonts.indexOf(raw);
    if (slot < 0) {
        if (m_fonts.size() >= 0xFFFF)
            return false;
        slot = m_fonts.size();
        m_fonts.append(raw);
    }
    index[0] = runs[0].glyphIndexes()[0];
    raw.advancesForGlyphIndexes(index, &pen, 1);
    *glyph = {index[0], quint16(slot), CellKind::Glyph};
    *advance = pen.x();
    return true;
}

CellTable::Cell CellTable::cellAt(const char16_t *s, qsizetype i, qsizetype end, int *length) const
{
    const char16_t c = s[i];
    if (QChar::isHighSurrogate(c) && i + 1 < end && QChar::isLowSurrogate(s[i + 1])) {
        *length = 2;
        const char32_t ucs = QChar::surrogateToUcs4(c, s[i + 1]);
        auto it = m_astral.constFind(ucs);
        if (it == m_astral.constEnd())
            it = m_astral.insert(ucs, resolve(ucs));
        return *it;
    }
    *length = 1;
    if (QChar::isSurrogate(c))
        return boxCell();
    if (m_advance[c] == Unresolved) {
        const Cell cell = resolve(c);
        m_advance[c] = cell.advance;
        m_glyph[c] = cell.glyph;
        ++m_generation;
    }
    return {m_advance[c], m_glyph[c]};
}

qsizetype CellTable::memoryUsage() const
{
    return qsizetype(m_advance.capacity() * sizeof(qint32) + m_glyph.capacity() * sizeof(Glyph))
        + m_astral.size() * qsizetype(sizeof(Cell) + sizeof(char32_t) + 16);
}
