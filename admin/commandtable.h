// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "admincommand.h"

#include <QList>
#include <QString>

// Every command of quorvale-admin, in the order the global help lists them.
const QList<AdminCommand> &adminCommands();

// The command called name; nullptr when there is none.
const AdminCommand *findCommand(const QString &name);
