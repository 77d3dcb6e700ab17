// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace twips {
namespace {

// QWidget::screen() falls back to the primary screen for a widget not yet shown.
const QScreen *screenOf(const QWidget *widget)
{
    // With no primary screen either, the result is null, which dpiX() and dpiY() turn into
    // fallbackDpi.
    return widget ? widget->screen() : QGuiApplication::primaryScreen();
}

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3; a bare cast would drop the fraction.
int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

double dpiX(const QScreen *screen)
{
    const double dpi = screen ? screen->logicalDotsPerInchX() : 0.0;
    // Catches a zero DPI as well as a missing screen, so perPixelX() never divides by zero.
    return dpi > 0.0 ? dpi : fallbackDpi;
}

double dpiY(const QScreen *screen)
{
    const double dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0.0 ? dpi : fallbackDpi;
}

double dpiX(const QWidget *widget)
{
    return dpiX(screenOf(widget));
}

double dpiY(const QWidget *widget)
{
    return dpiY(screenOf(widget));
}

double perPixelX(const QWidget *widget)
{
    return perInch / dpiX(widget);
}

double perPixelY(const QWidget *widget)
{
    return perInch / dpiY(widget);
}

int toPixelsX(double twips, const QWidget *widget)
{
    return rounded(twips * dpiX(widget) / perInch);
}

int toPixelsY(double twips, const QWidget *widget)
{
    return rounded(twips * dpiY(widget) / perInch);
}

double fromPixelsX(int pixels, const QWidget *widget)
{
    // Does not undo toPixelsX() exactly: at 96 DPI, 100 twips round to 7 pixels, which come back
    // as 105 twips.
    return pixels * perPixelX(widget);
}

double fromPixelsY(int pixels, const QWidget *widget)
{
    return pixels * perPixelY(widget);
}

QRect toPixels(double left, double top, double width, double height, const QWidget *widget)
{
    // Each value is rounded by itself, so at 96 DPI a left of 7 and a width of 7 both give 0,
    // though 14 twips give 1 pixel.
    return QRect(toPixelsX(left, widget), toPixelsY(top, widget), toPixelsX(width, widget),
                 toPixelsY(height, widget));
}

} // namespace twips
