// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialog.h"
#include "configuration.h"

#include <optional>

// Reads the configuration for the window. When it is missing or unusable the
// user is told which file, what is wrong and how to fix it (a message box and
// standard error), and there is no configuration to run with.
std::optional<Configuration> loadConfigurationOrExplain(const ConfigurationStore &store,
                                                        DialogService &dialogs);
