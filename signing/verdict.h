// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What checking a document against its .minisig found. Only Valid means the
// document is the one the key's owner signed.
struct Verdict {
    enum class Kind {
        Valid,                 // trustedComment holds the signed comment
        SignedPrefix,          // as Valid, for the first signedBytes of documentBytes only
        NoSignature,           // no signature file beside the document
        OtherKey,              // signed by another key: see the two key ids
        DocumentAltered,       // the document's bytes are not the signed ones
        TrustedCommentAltered, // the document matches, its trusted comment not
        Malformed,             // the signature file is not one: see detail
        SignatureUnreadable,   // the signature file's name is there, but it cannot be read: see detail
        Unreadable             // the document could not be read, or the check was stopped: see detail
    };

    Kind kind = Kind::NoSignature;
    QString trustedComment;
    QString signatureKeyId;
    QString publicKeyId;
    QString detail;
    qint64 signedBytes = -1;   // what a "size:" signature covers; -1 without one
    qint64 documentBytes = -1; // the file's length, when signedBytes is known
    qint64 signedLine = 0;     // SignedPrefix, once counted: the line of the last signed unit
    qint64 linesAfter = 0;     // and the lines after it

    bool isValid() const { return kind == Kind::Valid; }
    // The file name the trusted comment names ("file:NAME", as minisign
    // writes it), or empty.
    QString signedFileName() const;
    // Valid, but the trusted comment names another file than openedName: the
    // document was renamed after it was signed, and may pass for another one.
    bool isRenamed(const QString &openedName) const;
    // What a valid verdict tells a person, in the window's note and on
    // verify's line alike: "Signed on DATE as NAME", and the rename when
    // isRenamed(openedName). A comment of another shape than the program's is
    // shown escaped (see trustedcomment::escaped).
    QString signedText(const QString &openedName) const;
    // One line for the command line: signedText(openedName) when valid, else
    // which failure this is.
    QString text(const QString &openedName = QString()) const;
};
