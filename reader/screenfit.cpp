// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "screenfit.h"

#include <QtGlobal>

QRect screenfit::startFrame(const QSize &wanted, const QRect &available)
{
    if (available.isEmpty())
        return QRect(QPoint(0, 0), wanted);
    const QSize size = wanted.boundedTo(available.size());
    // The size fits, so each bound's upper end is at or past its lower one.
    const int left = qBound(available.left(), 0, available.left() + available.width() - size.width());
    const int top = qBound(available.top(), 0, available.top() + available.height() - size.height());
    return QRect(QPoint(left, top), size);
}
