// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documentdigest.h"
#include "keyid.h"
#include "publickey.h"
#include "result.h"
#include "securebytes.h"
#include "signaturefile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

// An Ed25519 secret key, held only in guarded memory, and its file in
// minisign's layout:
//   untrusted comment: <text>
//   base64 of "Ed" "Sc" "B2", a 32-byte salt, the scrypt opslimit and memlimit
//   (64-bit little-endian), then 104 bytes: key id, 64-byte secret key and
//   BLAKE2b-256 of "Ed" || key id || secret key, XORed with the scrypt
//   (crypto_pwhash_scryptsalsa208sha256) stream of the password.
// A file minisign wrote unencrypted ("\0\0" for "Sc") is read as well; this
// program always encrypts.
class SecretKey {
public:
    struct KdfLimits {
        quint64 opslimit;
        quint64 memlimit;
        // minisign's: libsodium's SENSITIVE limits (1 GiB, a few seconds).
        static KdfLimits sensitive();
        // The smallest libsodium allows: test fixtures only.
        static KdfLimits minimum();
    };

    static Result<SecretKey> generate();
    // True when the file needs a password to be read. Like readFile, it
    // refuses a file others may read or change, another algorithm, and a
    // password derivation costlier than KdfLimits::sensitive(), so all of
    // that is said before a password is asked.
    static Result<bool> isEncrypted(const QString &path);
    // password (UTF-8) is ignored for an unencrypted file. A wrong password
    // fails the checksum and says so.
    static Result<SecretKey> readFile(const QString &path, const SecureBytes &password);
    // The same two for a file's contents; the errors' path is empty.
    static Result<bool> contentsEncrypted(QByteArrayView contents);
    static Result<SecretKey> parse(QByteArrayView contents, const SecureBytes &password);

    // The file's text, encrypted with password (UTF-8, not empty).
    Result<QByteArray> fileContents(const SecureBytes &password, KdfLimits limits) const;
    // Encrypted with password (UTF-8, not empty), mode 0600, atomically.
    Result<void> writeFile(const QString &path, const SecureBytes &password, KdfLimits limits) const;
    // The secret key file as writeFile writes it and the public key file
    // beside it (mode 0644): on any failure neither old file is replaced.
    Result<void> writeFiles(const QString &secretPath, const QString &publicPath, const SecureBytes &password,
                            KdfLimits limits) const;

    const KeyId &keyId() const { return m_keyId; }
    PublicKey publicKey() const;

    // An "ED" signature of a document with this digest.
    SignatureFile signDigest(const DocumentDigest::Digest &digest, const QByteArray &trustedComment,
                             const QByteArray &untrustedComment = defaultUntrustedComment()) const;
    // Hashes the document at path and signs it. Trusted comments are one line.
    Result<SignatureFile> signFile(const QString &path, const QByteArray &trustedComment) const;

    // "timestamp:<seconds since 1970>\tfile:<file name>\thashed", as minisign writes it.
    static QByteArray defaultTrustedComment(const QString &path, const QDateTime &when);
    static QByteArray defaultUntrustedComment();

private:
    SecretKey(const KeyId &keyId, SecureBytes secret) : m_keyId(keyId), m_secret(std::move(secret)) {}
    static Result<SecretKey> decode(QByteArrayView contents, const SecureBytes &password, const QString &path);
    SignatureFile::Signature signBytes(const unsigned char *bytes, std::size_t size) const;

    KeyId m_keyId;
    SecureBytes m_secret; // crypto_sign_SECRETKEYBYTES: seed, then the public key
};
