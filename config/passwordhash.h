// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The administrator password is kept only as a libsodium crypto_pwhash_str
// string (argon2id, salt and limits included).
namespace passwordhash {

enum class Strength {
    Moderate, // libsodium's MODERATE limits: what installations use
    Minimum   // the smallest limits libsodium allows: test fixtures only
};

// Hashes the password's UTF-8 form. Empty on failure (out of memory).
QString hash(const QString &password, Strength strength = Strength::Moderate);

// True when hash is a password hash libsodium recognises.
bool isValidHash(const QString &hash);

// Checks typed against hash (the limits are read from the hash), then
// overwrites typed's characters and clears it, so the password does not
// linger in memory.
bool verifyAndWipe(const QString &hash, QString &typed);

// Overwrites a string's characters in place and clears it.
void wipe(QString &secret);

} // namespace passwordhash
