// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialog.h"
#include "configuration.h"

#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

// Whether QApplication has a window system to start on: DISPLAY or
// WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM or a -platform argument names
// one. Without any, Qt would abort the program.
bool graphicalPlatformGiven(const QStringList &arguments, const QProcessEnvironment &environment);

// Says on standard error that there is no display, when graphicalPlatformGiven()
// is false; returns whether the window can start.
bool displayAvailableOrExplain(const QStringList &arguments, const QProcessEnvironment &environment);

// Reads the configuration for the window. When it is missing or unusable the
// user is told which file, what is wrong and how to fix it (a message box and
// standard error), and there is no configuration to run with.
std::optional<Configuration> loadConfigurationOrExplain(const ConfigurationStore &store,
                                                        DialogService &dialogs);
