// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "keyid.h"
#include "publickey.h"
#include "signaturefile.h"

#include <QByteArray>
#include <QString>

#include <sodium.h>

#include <array>

// Signs documents the legacy way, as minisign -S -l does: Ed25519 over the
// whole file, no hash first. The program itself never signs so, and the tests
// need no minisign for it.
class LegacySigner {
public:
    LegacySigner() : m_keyId(KeyId::random())
    {
        if (sodium_init() < 0)
            qFatal("libsodium cannot start");
        crypto_sign_keypair(m_public.data(), m_secret.data());
    }

    PublicKey publicKey() const { return PublicKey(m_keyId, m_public.data()); }

    // The .minisig of document.
    QByteArray signatureFile(const QByteArray &document, const QByteArray &trustedComment) const
    {
        SignatureFile file;
        file.algorithm = SignatureFile::Algorithm::Legacy;
        file.keyId = m_keyId;
        file.untrustedComment = "signature from a legacy test key";
        file.trustedComment = trustedComment;
        sign(file.signature, document);
        sign(file.globalSignature, file.globallySigned());
        return file.contents();
    }

private:
    void sign(SignatureFile::Signature &into, const QByteArray &bytes) const
    {
        crypto_sign_detached(into.data(), nullptr, reinterpret_cast<const unsigned char *>(bytes.constData()),
                             static_cast<unsigned long long>(bytes.size()), m_secret.data());
    }

    KeyId m_keyId;
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> m_public{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> m_secret{};
};
