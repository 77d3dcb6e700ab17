// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

// A signature's trusted comment as a person reads it. This program signs
// "timestamp:SECONDS<TAB>file:NAME<TAB>hashed" (minisign's own shape), and
// may add key:value fields; a comment of any other shape is someone else's
// and is shown as it stands, escaped.
namespace trustedcomment {

// The fields of a comment in the program's shape.
struct Fields {
    QDateTime signedAt; // in UTC
    QString file;
    QStringList others; // further key:value fields, in their order
};

// Tab-separated parts, each "hashed" or key:value (key in a-z and _), with
// exactly one timestamp (decimal seconds) and one non-empty file; else nothing.
std::optional<Fields> parse(const QString &comment);

// text with every character that could fake a layout written as an escape:
// \t, \n, \r and \\ for the backslash itself, \u{XXXX} for other control,
// format (bidirectional overrides, zero widths) and line or paragraph
// separator characters. Backslash escapes read the same in a terminal and in
// any font, and the doubled backslash keeps them unambiguous.
QString escaped(const QString &text);

// When fields were signed, as the reader's locale writes a short date and
// time, in zone, with the zone's abbreviation: "25 Dec 2026 12:34:07 UTC".
QString signedAt(const Fields &fields, const QLocale &locale = QLocale(),
                 const QTimeZone &zone = QTimeZone::systemTimeZone());

} // namespace trustedcomment
