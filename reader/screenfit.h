// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>

namespace screenfit {

// Where a window's frame goes that wants to be `wanted` big (frame included)
// at the desktop's origin: no larger than the screen's available area, and
// moved into it, so a panel along the top or left edge pushes it aside and
// none of it lies off the screen. An empty area (no screen) changes nothing.
QRect startFrame(const QSize &wanted, const QRect &available);

} // namespace screenfit
