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
    // The longest trusted comment minisign -V takes: it reads the line into
    // 8192 bytes that hold "trusted comment: ", the comment, LF and a NUL
    // (found by checking ever longer comments with Debian's minisign 0.11).
    static constexpr qsizetype maxTrustedCommentBytes = 8192 - 17 - 1 - 1;
    using Signature = std::array<unsigned char, signatureSize>;
    enum class Algorithm { Prehashed, Legacy };

    Algorithm algorithm = Algorithm::Prehashed;
    KeyId keyId;
    Signature signature{};
    QByteArray untrustedComment;
    QByteArray trustedComment; // UTF-8, without the prefix
    Signature globalSignature{};

    // The error's reason says what is wrong with the file; its path is empty.
    // A trusted comment longer than minisign takes is refused.
    static Result<SignatureFile> parse(QByteArrayView contents);
    // What a signature is refused for before it is made, as parse would
    // refuse it: a comment of more than one line, or one too long.
    static Result<void> checkTrustedComment(QByteArrayView comment);
    static Result<SignatureFile> read(const QString &path);

    QByteArray contents() const;
    // Atomically, mode 0644.
    Result<void> write(const QString &path) const;

    // What the global signature covers: the signature, then the trusted text.
    QByteArray globallySigned() const;
};
