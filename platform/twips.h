// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QScreen;
class QWidget;

// A whole number of twips held in a 16-bit signed integer, the form the
// window's layout and print constants take (at most 32767 twips, 57.8 cm).
struct Twips {
    qint16 count = 0;
};

// Twips (1440 to the inch) to pixels and back, through the logical dots per
// inch of a screen: that is the DPI the toolkit scales fonts by, and widget
// coordinates are device-independent pixels, so a layout given in twips keeps
// its proportions to point-sized text, on a high-DPI screen too (there the
// device pixel ratio does the rest). The physical DPI a monitor reports is
// often missing or wrong, so it is not used. Without a screen: 96 DPI.
// A widget stands for the screen it is on (or will be shown on).
namespace twips {

inline constexpr double perInch = 1440.0;
inline constexpr double fallbackDpi = 96.0;

// A length in centimetres, to the nearest whole twip: 1 cm is 567 twips.
constexpr double fromCentimetres(double cm)
{
    return double(qint64(cm / 2.54 * perInch + 0.5));
}

double dpiX(const QScreen *screen);
double dpiY(const QScreen *screen);
double dpiX(const QWidget *widget);
double dpiY(const QWidget *widget);

// Twips a pixel covers: 15 at 96 DPI.
double perPixelX(const QWidget *widget);
double perPixelY(const QWidget *widget);

// Rounded to the nearest pixel.
int toPixelsX(double twips, const QWidget *widget);
int toPixelsY(double twips, const QWidget *widget);
double fromPixelsX(int pixels, const QWidget *widget);
double fromPixelsY(int pixels, const QWidget *widget);

// A rectangle given as left, top, width, height in twips.
QRect toPixels(double left, double top, double width, double height, const QWidget *widget);

} // namespace twips
