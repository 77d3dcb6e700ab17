// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "adminpassword.h"

#include "passwordhash.h"
#include "passwordinput.h"
#include "translate.h"

#include <QCommandLineParser>

using quorvale::tr;

// Gates a command behind the administrator password: the configuration is loaded first, so a
// broken one is reported before anyone is asked to type, and it is handed back only once the
// password matches its stored hash.
const QCommandLineOption &passwordStdinOption()
{
    static const QCommandLineOption option(
        QStringLiteral("password-stdin"),
        QStringLiteral("Read the password from the first line of standard input instead of asking on the "
                       "terminal."));
    return option;
}

Result<Configuration> unlockConfiguration(const QCommandLineParser &parser, const ConfigurationStore &store,
                                          const QString &prompt)
{
    auto loaded = store.load();
    if (!loaded)
        return loaded.error();
    auto typed = PasswordInput(parser.isSet(passwordStdinOption())).read(prompt);
    if (!typed)
        return typed.error();
    // Moved, not copied: QString copies share one buffer until a write, so wiping a copy would
    // leave the password in typed.
    QString password = std::move(typed).value();
    if (!passwordhash::verifyAndWipe(loaded.value().passwordHash, password))
        return Error{QString(), tr("wrong administrator password")};
    return loaded;
}
