// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "verifier.h"

#include "signedlength.h"
#include "smallfile.h"
#include "translate.h"

#include <QFile>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <memory>
#include <new>

using quorvale::tr;

namespace {

// Checks a document against a detached signature and returns the first failure as a Verdict.
// verifyFile reads the signature, then checkDocument opens the document and branches: a legacy
// signature is verified over the bytes in memory, a prehashed one over a digest of the whole file
// or of its signed prefix. Both branches end in checkTrustedComment, the one place that produces
// Valid; checkPrefix may then narrow that to SignedPrefix. The functions share no state, and
// everything they need is passed in.
Verdict verdictOf(Verdict::Kind kind, const QString &detail = QString())
{
    Verdict verdict;
    verdict.kind = kind;
    verdict.detail = detail;
    return verdict;
}

// libsodium returns 0 for a match. size must not be negative, since the cast would turn it into a
// huge length.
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
    // Held in a local so that the pointer passed to verifies stays valid during the call.
    const QByteArray covered = signature.globallySigned();
    if (!verifies(signature.globalSignature, reinterpret_cast<const unsigned char *>(covered.constData()),
                  covered.size(), key))
        return verdictOf(Verdict::Kind::TrustedCommentAltered);
    // The comment enters the verdict only after its signature has matched, so a
    // TrustedCommentAltered verdict carries no comment text.
    Verdict verdict = verdictOf(Verdict::Kind::Valid);
    verdict.trustedComment = QString::fromUtf8(signature.trustedComment);
    return verdict;
}

// A legacy signature covers the file itself, which Ed25519 cannot take in
// pieces: it is read whole into memory, as far as half the memory goes.
Verdict checkLegacy(const SignatureFile &signature, const DocumentFile &file, const PublicKey &key,
                    const CancelToken &cancel)
{
    const qint64 size = file.size();
    std::unique_ptr<char[]> bytes;
    // Above the limit no allocation is tried, and nothrow turns a refused one into null, so the
    // test below handles both cases. An empty file still gets a buffer of one byte.
    if (size <= verifier::legacyLimit())
        bytes.reset(new (std::nothrow) char[std::size_t(qMax<qint64>(size, 1))]);
    if (!bytes)
        return verdictOf(Verdict::Kind::Unreadable,
                         tr("%1 is too large (%2 bytes) to check its legacy signature in memory: sign it "
                            "again with quorvale-admin sign, or minisign without -l")
                             .arg(file.path())
                             .arg(size));
    const Result<DocumentFile::End> end = file.readInto(bytes.get(), cancel);
    if (!end)
        return verdictOf(Verdict::Kind::Unreadable, end.error().message());
    // The end is tested first, so a buffer that was not filled whole never reaches verifies.
    if (end.value() != DocumentFile::End::Whole
        || !verifies(signature.signature, reinterpret_cast<const unsigned char *>(bytes.get()), size, key))
        return verdictOf(Verdict::Kind::DocumentAltered);
    return checkTrustedComment(signature, key);
}

// The digest's verdict; Invalid (the file changed while it was hashed) is
// not the signed file.
Verdict digestVerdict(const SignatureFile &signature, const Result<DocumentDigest::Digest> &digest,
                      const PublicKey &key)
{
    if (digest)
        return verifier::checkDigest(signature, digest.value(), key);
    if (digest.error().kind == ErrorKind::Invalid)
        return verdictOf(Verdict::Kind::DocumentAltered);
    return verdictOf(Verdict::Kind::Unreadable, digest.error().message());
}

// A signature with a "size:" field covers the first signedBytes: a file
// shorter is not the signed one, a longer one grew after the signature.
Verdict checkPrefix(const SignatureFile &signature, const DocumentFile &file, qint64 signedBytes,
                    const PublicKey &key, const CancelToken &cancel)
{
    // With signedBytes 1000, a file of 999 bytes stops here, one of 1000 can be Valid, and one of
    // 1500 can be SignedPrefix with "the first 1000 of 1500 bytes".
    if (file.size() < signedBytes)
        return verdictOf(Verdict::Kind::DocumentAltered);
    Verdict verdict = digestVerdict(signature, DocumentDigest::ofPrefix(file, signedBytes, cancel), key);
    // Returning here leaves both byte counts at -1 for a failed check, and only a Valid verdict
    // can become SignedPrefix below.
    if (!verdict.isValid())
        return verdict;
    verdict.signedBytes = signedBytes;
    verdict.documentBytes = file.size();
    if (file.size() > signedBytes)
        verdict.kind = Verdict::Kind::SignedPrefix;
    return verdict;
}

Verdict checkPrehashed(const SignatureFile &signature, const DocumentFile &file, const PublicKey &key,
                       const CancelToken &cancel)
{
    // The size is taken from the comment before the comment's own signature is checked. It only
    // decides how much is hashed: a good verdict still needs that digest to match the signature
    // and the comment to pass checkTrustedComment.
    const auto signedBytes = signedlength::of(signature.trustedComment);
    if (!signedBytes)
        return verdictOf(Verdict::Kind::Malformed, signedBytes.error().reason);
    // Two layers are tested: the Result above says whether the field could be read, the inner
    // value whether there is one. Without it the whole file is hashed.
    if (signedBytes.value())
        return checkPrefix(signature, file, *signedBytes.value(), key, cancel);
    return digestVerdict(signature, DocumentDigest::of(file, cancel), key);
}

// The signature file that could not be read: missing, or there but unreadable.
Verdict signatureNotRead(const QString &signaturePath, const Error &error)
{
    struct stat status {};
    // lstat does not follow links, so a dangling symbolic link counts as a signature file that is
    // there but cannot be read, not as NoSignature. It runs only after the read has failed with
    // NotFound.
    if (error.kind == ErrorKind::NotFound && ::lstat(QFile::encodeName(signaturePath).constData(), &status) != 0)
        return verdictOf(Verdict::Kind::NoSignature, tr("%1 does not exist").arg(signaturePath));
    // A folder, a FIFO or a file too large is no signature file; the rest the system refused.
    if (error.kind == ErrorKind::NotRegular || error.kind == ErrorKind::TooLarge)
        return verdictOf(Verdict::Kind::Malformed, error.message());
    return verdictOf(Verdict::Kind::SignatureUnreadable, error.message());
}

} // namespace

namespace verifier {

QString signaturePathFor(const QString &documentPath)
{
    return documentPath + QStringLiteral(".minisig");
}

qint64 legacyLimit()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::numeric_limits<qint64>::max(); // unknown: the allocation alone decides
    // Widened before multiplying, so the product does not overflow where long has 32 bits. For
    // example, 4194304 pages of 4096 bytes are 16 GiB, which gives a limit of 8 GiB.
    return qint64(pages) * pageSize / 2;
}

// A returned SignatureFile has only been parsed and matched by key id; no signature has been
// verified yet.
std::variant<SignatureFile, Verdict> readSignature(const QString &signaturePath, const PublicKey &key)
{
    // Opened first, then asked why not: no name checked before it is opened.
    auto contents = smallfile::read(signaturePath);
    if (!contents)
        return signatureNotRead(signaturePath, contents.error());
    auto parsed = SignatureFile::parse(contents.value());
    if (!parsed)
        return verdictOf(Verdict::Kind::Malformed, signaturePath + QStringLiteral(": ") + parsed.error().reason);
    // Comparing ids first lets a signature by another key be reported as OtherKey; later it would
    // only look like an altered document.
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
    // A legacy signature covers the file's bytes, not a digest, so it is refused here without
    // trying it.
    if (signature.algorithm != SignatureFile::Algorithm::Prehashed
        || !verifies(signature.signature, digest.data(), qint64(digest.size()), key))
        return verdictOf(Verdict::Kind::DocumentAltered);
    return checkTrustedComment(signature, key);
}

Verdict checkDocument(const SignatureFile &signature, const QString &documentPath, const PublicKey &key,
                      const CancelToken &cancel)
{
    const Result<DocumentFile> file = DocumentFile::open(documentPath);
    if (!file && file.error().kind == ErrorKind::NotRegular)
        return verdictOf(Verdict::Kind::Unreadable, tr("%1 is not a regular file").arg(documentPath));
    if (!file)
        return verdictOf(Verdict::Kind::Unreadable, file.error().message());
    if (signature.algorithm == SignatureFile::Algorithm::Legacy)
        return checkLegacy(signature, file.value(), key, cancel);
    return checkPrehashed(signature, file.value(), key, cancel);
}

Verdict verifyFile(const QString &documentPath, const QString &signaturePath, const PublicKey &key,
                   const CancelToken &cancel)
{
    auto signature = readSignature(signaturePath, key);
    // A Verdict in the variant means the signature step failed, so the document is not opened.
    // Past this test the variant must hold a SignatureFile, and std::get cannot throw.
    if (auto *verdict = std::get_if<Verdict>(&signature))
        return *verdict;
    return checkDocument(std::get<SignatureFile>(signature), documentPath, key, cancel);
}

} // namespace verifier
