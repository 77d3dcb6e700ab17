// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

struct Verdict;

// A signature of a growing document covers its first bytes only; the trusted
// comment says how many in a last tab-separated field "size:BYTES". minisign
// shows that field as part of the comment and checks nothing else about it.
namespace signedlength {

// comment with "\tsize:bytes" after it.
QByteArray withLength(const QByteArray &comment, qint64 bytes);

// The length the comment's last "size:" field names; none without that
// field; an error (its path empty) for one that is no length.
Result<std::optional<qint64>> of(QByteArrayView comment);

// How many line ends end before unit at of text (LF, CR LF, CR; a CR LF
// pair ends at its LF, so a CR at text's end counts as one).
qint64 lineEndsBefore(QStringView text, qsizetype at);

// Fills verdict's signedLine and linesAfter from the document's text (its
// units after the mark, decrypted): the line holding the last signed unit,
// and how many lines follow it. LF, CR LF and CR end lines.
void countLines(Verdict &verdict, QStringView text);

// "Signed up to line N — COMMENT; M lines added since are not signed yet",
// for a SignedPrefix verdict whose lines are counted; COMMENT is what
// Verdict::signedText(openedName) says of the signature.
QString sentence(const Verdict &verdict, const QString &openedName);

} // namespace signedlength
