// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as a .minisig file, as a public key line or file, and as a secret key
// file: whatever parses as a signature or public key writes back to the same
// fields; a secret key is read only when unencrypted (scrypt on every input
// would stop the fuzzing).
#include "publickey.h"
#include "secretkey.h"
#include "signaturefile.h"

#include <cstddef>
#include <cstdint>

namespace {

void signatureRoundTrip(QByteArrayView bytes)
{
    const auto parsed = SignatureFile::parse(bytes);
    if (!parsed)
        return;
    const SignatureFile &file = parsed.value();
    const auto again = SignatureFile::parse(file.contents());
    if (!again)
        qFatal("a parsed signature file does not parse once written: %s", qPrintable(again.error().reason));
    const SignatureFile &back = again.value();
    if (back.algorithm != file.algorithm || !(back.keyId == file.keyId) || back.signature != file.signature
        || back.untrustedComment != file.untrustedComment || back.trustedComment != file.trustedComment
        || back.globalSignature != file.globalSignature)
        qFatal("a signature file changes when written and parsed again");
}

void publicKeyRoundTrip(const Result<PublicKey> &parsed)
{
    if (!parsed)
        return;
    const auto again = PublicKey::fromContents(parsed.value().fileContents());
    if (!again || !(again.value() == parsed.value()))
        qFatal("a public key changes when written and parsed again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    signatureRoundTrip(bytes);
    publicKeyRoundTrip(PublicKey::fromLine(bytes.toByteArray()));
    publicKeyRoundTrip(PublicKey::fromContents(bytes));
    if (const auto encrypted = SecretKey::contentsEncrypted(bytes); encrypted && !encrypted.value())
        (void)SecretKey::parse(bytes, SecureBytes());
    return 0;
}
