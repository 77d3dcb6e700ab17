// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "verdict.h"

#include "translate.h"

using quorvale::tr;

QString Verdict::signedFileName() const
{
    static const QString field = QStringLiteral("file:");
    for (const QString &part : trustedComment.split(QLatin1Char('\t'))) {
        if (part.startsWith(field))
            return part.mid(field.size());
    }
    return QString();
}

QString Verdict::text() const
{
    switch (kind) {
    case Kind::Valid:
        return tr("signature valid; trusted comment: %1").arg(trustedComment);
    case Kind::SignedPrefix:
        return tr("signature valid for the first %1 of %2 bytes; trusted comment: %3")
            .arg(signedBytes)
            .arg(documentBytes)
            .arg(trustedComment);
    case Kind::NoSignature:
        return tr("no signature: %1").arg(detail);
    case Kind::OtherKey:
        return tr("signed by another key: the signature's key id is %1, the public key's is %2")
            .arg(signatureKeyId, publicKeyId);
    case Kind::DocumentAltered:
        return tr("the document was altered: it does not match its signature");
    case Kind::TrustedCommentAltered:
        return tr("the trusted comment was altered: it does not match its signature");
    case Kind::Malformed:
        return tr("the signature file is malformed: %1").arg(detail);
    case Kind::SignatureUnreadable:
        return tr("the signature file cannot be read: %1").arg(detail);
    case Kind::Unreadable:
        return tr("cannot check the signature: %1").arg(detail);
    }
    return QString();
}
