// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commondialog.h"
#include "frmreader.h"
#include "printerobject.h"
#include "startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvale"));
    QApplication::setOrganizationName(QStringLiteral("Quorvale"));

    QtDialogService dialogs;
    const std::optional<Configuration> configuration = loadConfigurationOrExplain(ConfigurationStore(), dialogs);
    if (!configuration)
        return 1;

    PrinterObject printer;
    frmReader window(*configuration, dialogs, printer);
    window.show();
    return QApplication::exec();
}
