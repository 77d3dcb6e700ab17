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
inline constexpr QFileDevice::Permissions readByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// Mode 0600, for secret keys.
inline constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Reads a regular file of at most maximumSize bytes. A folder, a FIFO or a
// device is refused without blocking on it.
Result<QByteArray> read(const QString &path);

// What a key file must keep from users other than its owner.
enum class Guard {
    SecretKey, // reading and writing: as ssh has it for a private key
    PublicKey, // writing: another user could put a key of their own there
};

// read() for a key file, refused when the mode of the descriptor read lets
// others do what guard keeps from them (a user private group counts as the
// owner for writing, as for a configuration file). The message names the fix.
Result<QByteArray> readKey(const QString &path, Guard guard);

// Writes bytes to path atomically (PendingFile::write, then commit): on any
// failure an existing file is untouched.
Result<void> write(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions);

} // namespace smallfile
