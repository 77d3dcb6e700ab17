// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "verdict.h"

#include "translate.h"
#include "trustedcomment.h"

using quorvale::tr;

// Turns a finished verdict into the sentences a person reads. text chooses by kind and passes both
// kinds with a verified signature to signedText, which words the date, the name and a rename. The
// signed name is looked up in the raw comment, not through parse, so a rename is noticed even in a
// comment parse refuses.
QString Verdict::signedFileName() const
{
    static const QString field = QStringLiteral("file:");
    for (const QString &part : trustedComment.split(QLatin1Char('\t'))) {
        if (part.startsWith(field))
            return part.mid(field.size());
    }
    return QString();
}

bool Verdict::isRenamed(const QString &openedName) const
{
    const QString signedName = signedFileName();
    // An empty name on either side means there is nothing to compare. SignedPrefix never counts as
    // renamed.
    return kind == Kind::Valid && !openedName.isEmpty() && !signedName.isEmpty() && signedName != openedName;
}

QString Verdict::signedText(const QString &openedName) const
{
    using trustedcomment::escaped;
    const bool renamed = isRenamed(openedName);
    if (const auto fields = trustedcomment::parse(trustedComment)) {
        const QString when = trustedcomment::signedAt(*fields);
        // One arg call fills all places in a single pass, so a file name holding "%1" is not
        // itself replaced.
        if (renamed)
            return tr("Signed on %1 as %2, but opened as %3: the document was renamed after it was signed")
                .arg(when, escaped(fields->file), escaped(openedName));
        return tr("Signed on %1 as %2").arg(when, escaped(fields->file));
    }
    // Reached when parse refuses the comment though it names a file, as in "file:a.txt" without a
    // timestamp.
    if (renamed)
        return tr("Signed as \"%1\", but opened as \"%2\": the document was renamed after it was signed — %3")
            .arg(escaped(signedFileName()), escaped(openedName), escaped(trustedComment));
    return tr("Signed — %1").arg(escaped(trustedComment));
}

QString Verdict::text(const QString &openedName) const
{
    switch (kind) {
    case Kind::Valid:
        return signedText(openedName);
    case Kind::SignedPrefix:
        // signedText goes in last: chained arg calls scan what earlier ones inserted, so a "%2" in
        // a file name would otherwise take the byte count.
        return tr("signature valid for the first %1 of %2 bytes; %3")
            .arg(signedBytes)
            .arg(documentBytes)
            .arg(signedText(openedName));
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
    // The switch has no default, so a compiler can warn about an unhandled kind.
    return QString();
}
