// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "verifier.h"

#include "smallfile.h"
#include "translate.h"

#include <QFile>
#include <QFileInfo>

#include <sodium.h>

using quorvale::tr;

namespace {

Verdict verdictOf(Verdict::Kind kind, const QString &detail = QString())
{
    Verdict verdict;
    verdict.kind = kind;
    verdict.detail = detail;
    return verdict;
}

bool verifies(const SignatureFile::Signature &signature, const unsigned char *message, qint64 size,
              const PublicKey &key)
{
    return crypto_sign_verify_detached(signature.data(), message, static_cast<unsigned long long>(size),
                                       key.key())
        == 0;
}

// Once the document matches: does the global signature cover the trusted comment?
Verdict checkTrustedComment(const SignatureFile &signature, const PublicKey &key)
{
    const QByteArray covered = signature.globallySigned();
    if (!verifies(signature.globalSignature, reinterpret_cast<const unsigned char *>(covered.constData()),
                  covered.size(), key))
        return verdictOf(Verdict::Kind::TrustedCommentAltered);
    Verdict verdict = verdictOf(Verdict::Kind::Valid);
    verdict.trustedComment = QString::fromUtf8(signature.trustedComment);
    return verdict;
}

// A legacy signature covers the file itself: map it rather than read it.
Verdict checkLegacy(const SignatureFile &signature, const QString &documentPath, const PublicKey &key)
{
    QFile file(documentPath);
    if (!file.open(QIODevice::ReadOnly))
        return verdictOf(Verdict::Kind::Unreadable, documentPath + QStringLiteral(": ") + file.errorString());
    const qint64 size = file.size();
    static const unsigned char empty = 0;
    const unsigned char *bytes = size == 0 ? &empty : file.map(0, size);
    if (!bytes)
        return verdictOf(Verdict::Kind::Unreadable, documentPath + QStringLiteral(": ") + file.errorString());
    if (!verifies(signature.signature, bytes, size, key))
        return verdictOf(Verdict::Kind::DocumentAltered);
    return checkTrustedComment(signature, key);
}

} // namespace

namespace verifier {

QString signaturePathFor(const QString &documentPath)
{
    return documentPath + QStringLiteral(".minisig");
}

std::variant<SignatureFile, Verdict> readSignature(const QString &signaturePath, const PublicKey &key)
{
    const QFileInfo info(signaturePath);
    if (!info.exists() && !info.isSymLink())
        return verdictOf(Verdict::Kind::NoSignature, tr("%1 does not exist").arg(signaturePath));
    auto contents = smallfile::read(signaturePath);
    if (!contents)
        return verdictOf(Verdict::Kind::Malformed, contents.error().message());
    auto parsed = SignatureFile::parse(contents.value());
    if (!parsed)
        return verdictOf(Verdict::Kind::Malformed, signaturePath + QStringLiteral(": ") + parsed.error().reason);
    if (!(parsed.value().keyId == key.keyId())) {
        Verdict verdict = verdictOf(Verdict::Kind::OtherKey);
        verdict.signatureKeyId = parsed.value().keyId.toHex();
        verdict.publicKeyId = key.keyId().toHex();
        return verdict;
    }
    return std::move(parsed).value();
}

Verdict checkDigest(const SignatureFile &signature, const DocumentDigest::Digest &digest, const PublicKey &key)
{
    if (signature.algorithm != SignatureFile::Algorithm::Prehashed
        || !verifies(signature.signature, digest.data(), qint64(digest.size()), key))
        return verdictOf(Verdict::Kind::DocumentAltered);
    return checkTrustedComment(signature, key);
}

Verdict checkDocument(const SignatureFile &signature, const QString &documentPath, const PublicKey &key,
                      const CancelToken &cancel)
{
    if (!QFileInfo(documentPath).isFile())
        return verdictOf(Verdict::Kind::Unreadable, tr("%1 is not a regular file").arg(documentPath));
    if (signature.algorithm == SignatureFile::Algorithm::Legacy)
        return checkLegacy(signature, documentPath, key);
    auto digest = DocumentDigest::ofFile(documentPath, cancel);
    if (!digest)
        return verdictOf(Verdict::Kind::Unreadable, digest.error().message());
    return checkDigest(signature, digest.value(), key);
}

Verdict verifyFile(const QString &documentPath, const QString &signaturePath, const PublicKey &key,
                   const CancelToken &cancel)
{
    auto signature = readSignature(signaturePath, key);
    if (auto *verdict = std::get_if<Verdict>(&signature))
        return *verdict;
    return checkDocument(std::get<SignatureFile>(signature), documentPath, key, cancel);
}

} // namespace verifier
