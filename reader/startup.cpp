// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include <QCoreApplication>

#include <cstdio>

std::optional<Configuration> loadConfigurationOrExplain(const ConfigurationStore &store,
                                                        DialogService &dialogs)
{
    Result<Configuration> loaded = store.load();
    if (loaded)
        return std::move(loaded).value();

    const QString text = QCoreApplication::translate("startup",
                                                     "Quorvale cannot start: its configuration is not usable.\n\n%1")
                             .arg(loaded.error().message());
    std::fprintf(stderr, "%s\n", qPrintable(text));
    dialogs.showMessage(nullptr, DialogService::Icon::Error, QStringLiteral("Quorvale"), text);
    return std::nullopt;
}
