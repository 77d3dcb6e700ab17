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

// Mode 0644, for public keys and signatures, read by everyone.
inline constexpr QFileDevice::Permissions readByAll =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Mode 0600, for secret keys.
inline constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Reads a regular file of at most maximumSize bytes. A folder, a FIFO or a
// device is refused without blocking on it.
Result<QByteArray> read(const QString &path);

// Writes bytes to path atomically (PendingFile::write, then commit): on any
// failure an existing file is untouched.
Result<void> write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace smallfile
