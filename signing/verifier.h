// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "canceltoken.h"
#include "documentdigest.h"
#include "publickey.h"
#include "signaturefile.h"
#include "verdict.h"

#include <QString>

#include <variant>

// Checks a document file, exactly as stored, against its detached signature.
// Order: the signature file parses, names the key, signs the document, and
// its global signature covers the trusted comment; the first that fails is
// the verdict.
namespace verifier {

// DOC.minisig.
QString signaturePathFor(const QString &documentPath);

// The whole check of documentPath against signaturePath.
// A check stopped through cancel (see DocumentDigest::ofFile) is Unreadable.
Verdict verifyFile(const QString &documentPath, const QString &signaturePath, const PublicKey &key,
                   const CancelToken &cancel = {});
inline Verdict verifyFile(const QString &documentPath, const PublicKey &key, const CancelToken &cancel = {})
{
    return verifyFile(documentPath, signaturePathFor(documentPath), key, cancel);
}

// The first steps alone, before the document is read: the parsed signature
// when it names this key, else the verdict (SignatureUnreadable when the
// system refused to read it).
std::variant<SignatureFile, Verdict> readSignature(const QString &signaturePath, const PublicKey &key);

// The last steps for a prehashed signature, given the document's digest.
Verdict checkDigest(const SignatureFile &signature, const DocumentDigest::Digest &digest, const PublicKey &key);

// The last steps, reading the document through one descriptor a block at a
// time: hashed for "ED"; for a legacy "Ed" signature, which covers the whole
// file, read into memory first. A document that is not regular is refused
// unopened, one that changes while it is read is DocumentAltered. A prehashed
// signature whose trusted comment ends in "size:BYTES" covers the first BYTES:
// Valid when the file has no more, SignedPrefix when it grew since, and
// DocumentAltered when it is shorter.
Verdict checkDocument(const SignatureFile &signature, const QString &documentPath, const PublicKey &key,
                      const CancelToken &cancel = {});

// The largest document whose legacy signature is checked: half the memory.
qint64 legacyLimit();

} // namespace verifier
