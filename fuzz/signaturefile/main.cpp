// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes as a .minisig file: whatever parses writes back to a file that parses
// to the same fields.
#include "signaturefile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto parsed = SignatureFile::parse(QByteArrayView(data, qsizetype(size)));
    if (!parsed)
        return 0;
    const SignatureFile &file = parsed.value();
    const auto again = SignatureFile::parse(file.contents());
    if (!again)
        qFatal("a parsed signature file does not parse once written: %s", qPrintable(again.error().reason));
    const SignatureFile &back = again.value();
    if (back.algorithm != file.algorithm || !(back.keyId == file.keyId) || back.signature != file.signature
        || back.untrustedComment != file.untrustedComment || back.trustedComment != file.trustedComment
        || back.globalSignature != file.globalSignature)
        qFatal("a signature file changes when written and parsed again");
    return 0;
}
