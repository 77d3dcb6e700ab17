// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"
#include "commondialog.h"
#include "frmreader.h"
#include "printerobject.h"
#include "startup.h"

#include <QApplication>

// Starts the program in stages, each able to end the process before the next: the command line,
// the display check, the configuration, then the window and its event loop.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    if (line.action != CommandLine::Action::Run) {
        // Help, version and usage errors need no display.
        QCoreApplication app(argc, argv);
        return answerCommandLine(line);
    }
    // QApplication aborts the process when it cannot connect to a display, so this check has to
    // come before it is constructed.
    if (!displayAvailableOrExplain(arguments, QProcessEnvironment::systemEnvironment()))
        return 1;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvale"));
    QApplication::setOrganizationName(QStringLiteral("Quorvale"));

    QtDialogService dialogs;
    const std::optional<Configuration> configuration = loadConfigurationOrExplain(ConfigurationStore(), dialogs);
    if (!configuration)
        return 1;

    // Locals are destroyed in reverse order, so the dialogs and printer passed to the window
    // outlive it.
    PrinterObject printer;
    frmReader window(*configuration, dialogs, printer);
    window.show();
    if (!line.file.isEmpty())
        window.openUnicodeFile(line.file);
    return QApplication::exec();
}
