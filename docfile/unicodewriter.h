// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "filechecks.h"
#include "result.h"

#include <QString>
#include <QStringView>

// The two ways a UNICODE file is written.
namespace unicodewriter {

// Through a temporary file renamed over the old one, keeping its owner,
// group and mode. Falls back to writeInPlace where the folder takes no new
// file but the file itself is writable, or where the owner cannot be kept.
Result<void> writeAtomically(const QString &path, QStringView text, const filechecks::WriteTarget &target);

// Over the existing file itself, so every hard link, the owner and the mode
// stay. A copy of the old contents is taken first; if the write fails, it
// is put back.
Result<void> writeInPlace(const QString &path, QStringView text, const filechecks::WriteTarget &target);

} // namespace unicodewriter
