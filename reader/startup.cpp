// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "startup.h"

#include "translate.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

using quorvale::tr;
using namespace Qt::StringLiterals;

// No file at all: a reader needs the publishing installation's file, whose key
// its documents were encrypted with; a fresh init would make a new key.
QString missingConfigurationText(const ConfigurationStore &store)
{
    const QStringList files = store.files();
    // The list counts as one explicit file only when it holds nothing but the writable file. The
    // suggested command then repeats that path with --config, so that init is pointed at the file
    // named in the message.
    const bool explicitFile = files == QStringList{store.writableFile()};
    const QString init = explicitFile ? QStringLiteral("quorvale-admin --config %1 init").arg(files.constFirst())
                                      : QStringLiteral("quorvale-admin init");
    // Both texts go in through one arg() call, so a "%2" that happens to stand in a path is not
    // taken for a placeholder.
    return tr("Quorvale cannot start: there is no configuration.\n\n"
              "Documents can be read only with the key they were encrypted with. Ask your administrator "
              "for this installation's configuration file and put it at %1.\n\n"
              "Only for a new installation, whose documents are still to be written, create one with a "
              "new key: %2")
        .arg(files.join(tr(" or ")), init);
}

} // namespace

// Only looks at the two inputs and never tries to connect, so a true result does not prove that
// the display answers. An empty variable counts as unset. "-platform" needs a word after it: for
// {"reader", "-platform"} the size is 2, 1 + 1 < 2 fails, and the answer is false.
bool graphicalPlatformGiven(const QStringList &arguments, const QProcessEnvironment &environment)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return true;
    // Qt reads "-platform NAME", or with two dashes, anywhere on the line.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments.at(i) == "-platform"_L1 || arguments.at(i) == "--platform"_L1)
            return true;
    return false;
}

bool displayAvailableOrExplain(const QStringList &arguments, const QProcessEnvironment &environment)
{
    if (graphicalPlatformGiven(arguments, environment))
        return true;
    std::fprintf(stderr, "%s\n",
                 qPrintable(tr("Quorvale needs a graphical display (DISPLAY or WAYLAND_DISPLAY is not set)")));
    return false;
}

std::optional<Configuration> loadConfigurationOrExplain(const ConfigurationStore &store, DialogService &dialogs)
{
    Result<Configuration> loaded = store.load();
    if (loaded)
        return std::move(loaded).value();

    const QStringList files = store.files();
    // A single existing file, however broken, makes this false. The user then gets the load error
    // and not the advice on init, which would make a key that cannot read the present documents.
    const bool none = std::none_of(files.cbegin(), files.cend(),
                                   [](const QString &file) { return QFileInfo(file).exists(); });
    const QString text =
        none ? missingConfigurationText(store)
             : tr("Quorvale cannot start: its configuration is not usable.\n\n%1").arg(loaded.error().message());
    // Written before the message box is asked for, so the text is on standard error whatever
    // becomes of the box.
    std::fprintf(stderr, "%s\n", qPrintable(text));
    dialogs.showMessage(nullptr, DialogService::Icon::Error, QStringLiteral("Quorvale"), text);
    return std::nullopt;
}
