// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <optional>

// What the three file kinds share: comment lines with a fixed prefix, and
// base64 (standard alphabet, with padding) lines of binary fields.
namespace minisignformat {

inline constexpr char untrustedPrefix[] = "untrusted comment: ";
inline constexpr char trustedPrefix[] = "trusted comment: ";
// The algorithm of every key, and of a signature over the file itself.
inline constexpr char legacyAlgorithm[] = "Ed";
// A signature over the BLAKE2b-512 hash of the file.
inline constexpr char prehashedAlgorithm[] = "ED";
inline constexpr qsizetype algorithmSize = 2;

// The file's lines without their line endings (LF or CR LF). A last line
// without a line ending counts; an empty text after the last LF does not.
QByteArrayList splitLines(QByteArrayView contents);

// Only the characters of the standard alphabet and its padding.
bool isBase64Text(QByteArrayView text);
// Strict decoding: only the standard alphabet with its padding, no spaces,
// no stray bits. Nothing on error.
std::optional<QByteArray> decodeBase64(QByteArrayView text);
QByteArray encodeBase64(QByteArrayView bytes);

// The text after prefix when line starts with it.
std::optional<QByteArray> afterPrefix(const QByteArray &line, const char *prefix);

} // namespace minisignformat
