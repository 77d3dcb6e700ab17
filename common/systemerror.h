// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QString>

namespace quorvale {

// The system's wording of errno value code.
QString systemReason(int code);

// The error errno value code makes at path: the system's wording, of the
// kind the code tells (NotFound, Permission, else Io).
Error systemError(const QString &path, int code);

} // namespace quorvale
