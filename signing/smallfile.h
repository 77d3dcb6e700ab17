// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

// Key and signature files: a few lines of text, read whole and written
// atomically.
namespace smallfile {

// Largest key or signature file read; anything longer is not one.
inline constexpr qint64 maximumSize = 16 * 1024;

// Reads a regular file of at most maximumSize bytes. A folder, a FIFO or a
// device is refused without blocking on it.
Result<QByteArray> read(const QString &path);

// Writes bytes to path through QSaveFile, with the given permissions from
// the start (a secret key file is never readable by others, not even for a
// moment). A failure leaves an existing file untouched.
Result<void> write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace smallfile
