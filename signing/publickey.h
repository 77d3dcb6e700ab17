// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyid.h"
#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// An Ed25519 public key as minisign keeps it. The key line is the base64 of
// "Ed", the key id and the 32-byte key; a public key file is
//   untrusted comment: minisign public key <KEY ID>
//   <key line>
class PublicKey {
public:
    static constexpr std::size_t keySize = 32;

    PublicKey() = default;
    PublicKey(const KeyId &keyId, const unsigned char *key);

    // The key line alone (surrounding spaces are ignored).
    static Result<PublicKey> fromLine(const QByteArray &line);
    // A public key file: the first line after the untrusted comment. A file
    // that users other than its owner may change is refused.
    static Result<PublicKey> fromFile(const QString &path);
    // The same for a file's contents; the error's path is empty.
    static Result<PublicKey> fromContents(QByteArrayView contents);
    // A key line, or else the name of a public key file.
    static Result<PublicKey> fromLineOrFile(const QString &lineOrPath);

    const KeyId &keyId() const { return m_keyId; }
    const unsigned char *key() const { return m_key.data(); }

    QByteArray line() const;
    QByteArray fileContents() const;
    // Mode 0644: the public key is meant to be read by everyone.
    Result<void> writeFile(const QString &path) const;

    friend bool operator==(const PublicKey &, const PublicKey &) = default;

private:
    KeyId m_keyId;
    std::array<unsigned char, keySize> m_key{};
};
