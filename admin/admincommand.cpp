// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "admincommand.h"

// Builds a command's usage line, ending in its argument syntax: "[options] IN OUT" for encrypt,
// plain "[options]" for init.
QString usageLine(const AdminCommand &command)
{
    QString line = QStringLiteral("Usage: quorvale-admin [--config FILE] %1 [options]").arg(command.name);
    if (!command.arguments.isEmpty())
        line += QLatin1Char(' ') + command.arguments;
    return line;
}
