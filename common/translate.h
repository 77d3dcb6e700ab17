// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QString>

namespace quorvale {

// A text for the user, translated where a translator is installed: the tr()
// of code outside QObject classes (the libraries and quorvale-admin).
inline QString tr(const char *text)
{
    return QCoreApplication::translate("Quorvale", text);
}

} // namespace quorvale
