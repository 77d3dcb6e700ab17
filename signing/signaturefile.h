// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyid.h"
#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// A detached signature, DOC.minisig, four lines:
//   untrusted comment: <text>
//   base64 of the algorithm ("ED" or legacy "Ed"), the key id, the signature
//   trusted comment: <text>
//   base64 of the global signature over the signature and the trusted text
// "ED" signs the BLAKE2b-512 hash of the document, "Ed" the document itself.
class SignatureFile {
public:
    static constexpr std::size_t signatureSize = 64;
    using Signature = std::array<unsigned char, signatureSize>;
    enum class Algorithm { Prehashed, Legacy };

    Algorithm algorithm = Algorithm::Prehashed;
    KeyId keyId;
    Signature signature{};
    QByteArray untrustedComment;
    QByteArray trustedComment; // UTF-8, without the prefix
    Signature globalSignature{};

    // The error's reason says what is wrong with the file; its path is empty.
    static Result<SignatureFile> parse(QByteArrayView contents);
    static Result<SignatureFile> read(const QString &path);

    QByteArray contents() const;
    // Atomically, mode 0644.
    Result<void> write(const QString &path) const;

    // What the global signature covers: the signature, then the trusted text.
    QByteArray globallySigned() const;
};
