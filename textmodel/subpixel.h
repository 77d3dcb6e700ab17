// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// Pen positions and advances in the text view are kept in 1/64 pixel, so
// that a line of millions of cells adds up exactly. These are the only
// conversions between the two units.
namespace subpixel {

inline constexpr qint64 perPixel = 64;

// Whole pixels to 1/64 px: exact.
constexpr qint64 fromPixels(qint64 pixels)
{
    return pixels * perPixel;
}

// A fractional pixel measure (a font advance) to 1/64 px, to the nearest.
inline qint32 fromPixelsF(qreal pixels)
{
    return qint32(qRound(pixels * qreal(perPixel)));
}

// 1/64 px to pixels: exact as a real, or to a whole pixel rounded down, up
// or to the nearest (halves up).
constexpr qreal toPixelsF(qint64 units)
{
    return qreal(units) / qreal(perPixel);
}
constexpr qint64 toPixelsFloor(qint64 units)
{
    return units >= 0 ? units / perPixel : -((-units + perPixel - 1) / perPixel);
}
constexpr qint64 toPixelsCeil(qint64 units)
{
    return -toPixelsFloor(-units);
}
constexpr qint64 toPixelsRound(qint64 units)
{
    return toPixelsFloor(units + perPixel / 2);
}

} // namespace subpixel
