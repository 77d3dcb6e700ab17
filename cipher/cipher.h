// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

// The document cipher: a keyed transform of each 16-bit code unit by itself.
// Unit i of the text (counting from 1) is paired with key unit (i mod L) + 1,
// so the first unit of the text meets the key's second unit.
//   EncryptText: out = byteswap(c) XOR q
//   DecryptText: out = byteswap(c XOR q)
// Each undoes the other; the length never changes; any 16-bit value (0,
// unpaired surrogates) may go in or come out and is kept as it is.
//
// The key must hold at least one unit (the configuration refuses an empty
// key); an empty key is a programming error and asserts. A release build
// then returns the text unchanged.

QString EncryptText(QStringView text, QStringView key);
QString DecryptText(QStringView text, QStringView key);

// The same transforms over the text's own buffer: no second copy of a large
// document when the buffer is not shared (a shared one is copied first).
void EncryptInPlace(QString &text, QStringView key);
void DecryptInPlace(QString &text, QStringView key);
