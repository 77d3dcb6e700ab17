// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The program's icon, at 32 x 32 and 16 x 16, for its windows and dialogs.
inline QIcon programIcon()
{
    QIcon icon(QStringLiteral(":/icons/quorvale.png"));
    icon.addFile(QStringLiteral(":/icons/quorvale16.png"));
    return icon;
}
