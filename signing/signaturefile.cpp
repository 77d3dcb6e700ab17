// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "signaturefile.h"

#include "minisignformat.h"
#include "smallfile.h"
#include "translate.h"

#include <algorithm>

using quorvale::tr;

namespace {

constexpr qsizetype signatureLineBytes =
    minisignformat::algorithmSize + KeyId::size + SignatureFile::signatureSize;

// maxTrustedCommentBytes subtracts this prefix length as a literal 17, giving 8173. If the prefix
// changes, the build stops here until that number is changed too.
static_assert(sizeof minisignformat::trustedPrefix - 1 == 17);

// Leaves the path empty because parse sees only bytes; read puts the path in.
Error malformed(const QString &reason)
{
    return Error{QString(), reason};
}

QString tooLong(qsizetype bytes)
{
    return tr("the trusted comment is %1 bytes long; minisign takes at most %2")
        .arg(bytes)
        .arg(SignatureFile::maxTrustedCommentBytes);
}

} // namespace

// Checks the layout line by line and stops at the first mismatch. It verifies neither signature: a
// caller still has to check signature against the document and globalSignature against
// globallySigned().
Result<SignatureFile> SignatureFile::parse(QByteArrayView contents)
{
    const QByteArrayList lines = minisignformat::splitLines(contents);
    if (lines.size() < 4)
        return malformed(tr("it has %1 of its 4 lines").arg(lines.size()));
    // Empty lines after the fourth are accepted, so a final newline does no harm. The size test
    // above keeps cbegin() + 4 within the list.
    if (std::any_of(lines.cbegin() + 4, lines.cend(), [](const QByteArray &line) { return !line.isEmpty(); }))
        return malformed(tr("it has more than 4 lines"));

    SignatureFile file;
    const auto untrusted = minisignformat::afterPrefix(lines.at(0), minisignformat::untrustedPrefix);
    if (!untrusted)
        return malformed(tr("line 1 is not an untrusted comment"));
    file.untrustedComment = *untrusted;

    const auto signature = minisignformat::decodeBase64(lines.at(1));
    if (!signature)
        return malformed(tr("line 2 is not base64"));
    // The exact size is needed before the copies below, which read the key id and signature at
    // fixed offsets without further bounds checks.
    if (signature->size() != signatureLineBytes)
        return malformed(tr("line 2 holds %1 bytes, not %2").arg(signature->size()).arg(signatureLineBytes));
    // The two names differ only in the case of their second letter, so the comparison has to stay
    // case-sensitive.
    if (signature->startsWith(minisignformat::prehashedAlgorithm))
        file.algorithm = Algorithm::Prehashed;
    else if (signature->startsWith(minisignformat::legacyAlgorithm))
        file.algorithm = Algorithm::Legacy;
    else
        return malformed(tr("line 2 names an unknown signature algorithm"));
    // raw points into signature's buffer, just past the algorithm name: the key id comes first,
    // then the signature KeyId::size bytes later.
    const auto *raw = reinterpret_cast<const unsigned char *>(signature->constData()) + minisignformat::algorithmSize;
    file.keyId = KeyId(raw);
    std::copy_n(raw + KeyId::size, signatureSize, file.signature.begin());

    const auto trusted = minisignformat::afterPrefix(lines.at(2), minisignformat::trustedPrefix);
    if (!trusted)
        return malformed(tr("line 3 is not a trusted comment"));
    if (trusted->size() > maxTrustedCommentBytes)
        return malformed(tooLong(trusted->size()));
    file.trustedComment = *trusted;

    const auto global = minisignformat::decodeBase64(lines.at(3));
    if (!global)
        return malformed(tr("line 4 is not base64"));
    if (global->size() != qsizetype(signatureSize))
        return malformed(tr("line 4 holds %1 bytes, not %2").arg(global->size()).arg(signatureSize));
    std::copy_n(reinterpret_cast<const unsigned char *>(global->constData()), signatureSize,
                file.globalSignature.begin());
    return file;
}

// A line break inside the comment would shift the lines after it: "a\nb" makes contents() give
// five lines, which parse refuses. The limit counts bytes, not characters, so 8173 bytes pass and
// 8174 do not.
Result<void> SignatureFile::checkTrustedComment(QByteArrayView comment)
{
    if (comment.contains('\n') || comment.contains('\r'))
        return Error{QString(), tr("a trusted comment is one line"), ErrorKind::Invalid};
    if (comment.size() > maxTrustedCommentBytes)
        return Error{QString(), tooLong(comment.size()), ErrorKind::Invalid};
    return {};
}

Result<SignatureFile> SignatureFile::read(const QString &path)
{
    auto contents = smallfile::read(path);
    if (!contents)
        return contents.error();
    auto parsed = parse(contents.value());
    // Errors from smallfile::read are returned as they are, but parse leaves the path empty, so
    // the error is rebuilt with it.
    if (!parsed)
        return Error{path, parsed.error().reason};
    return parsed;
}

// The inverse of parse. It checks nothing itself, so both comments must already be single lines
// and the trusted one must have passed checkTrustedComment.
QByteArray SignatureFile::contents() const
{
    QByteArray signatureLine(algorithm == Algorithm::Prehashed ? minisignformat::prehashedAlgorithm
                                                               : minisignformat::legacyAlgorithm);
    // Explicit lengths are needed because the key id and signature are binary and may contain zero
    // bytes.
    signatureLine.append(reinterpret_cast<const char *>(keyId.data()), KeyId::size);
    signatureLine.append(reinterpret_cast<const char *>(signature.data()), signatureSize);
    const QByteArrayView global(globalSignature.data(), signatureSize);
    return minisignformat::untrustedPrefix + untrustedComment + '\n' + minisignformat::encodeBase64(signatureLine)
        + '\n' + minisignformat::trustedPrefix + trustedComment + '\n' + minisignformat::encodeBase64(global)
        + '\n';
}

Result<void> SignatureFile::write(const QString &path) const
{
    return smallfile::write(path, contents(), smallfile::readByAll);
}

// The "trusted comment: " prefix, the algorithm, the key id and the untrusted comment are left
// out. A 10-byte trusted comment gives 74 bytes, and signing and verifying must both use exactly
// these.
QByteArray SignatureFile::globallySigned() const
{
    return QByteArray(reinterpret_cast<const char *>(signature.data()), signatureSize) + trustedComment;
}
