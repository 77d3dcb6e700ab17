// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "configuration.h"
#include "result.h"

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

// --password-stdin of init, encrypt and decrypt, which ask for one password.
const QCommandLineOption &passwordStdinOption();

// Loads the configuration and checks the administrator password against it;
// with --password-stdin the password is standard input's next line.
Result<Configuration> unlockConfiguration(const QCommandLineParser &parser, const ConfigurationStore &store,
                                          const QString &prompt);
