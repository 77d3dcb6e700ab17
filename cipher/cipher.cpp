// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstddef>

namespace {

constexpr char16_t swapBytes(char16_t u) noexcept
{
    return char16_t((u << 8) | (u >> 8));
}

// Key stream: key unit for text position m (from 0) is key[(m + 1) % L]. It is
// repeated to at least this many units so the inner loop runs long, branch-free
// stretches the compiler vectorises.
constexpr qsizetype minStreamUnits = 4096;

enum class Direction { Encrypt, Decrypt };

// Transforms n units from in to out; in and out may be the same buffer.
void transform(const char16_t *in, char16_t *out, qsizetype n, QStringView key, Direction direction)
{
    Q_ASSERT_X(!key.isEmpty(), "cipher", "the key must hold at least one unit");
    if (key.isEmpty()) { // release build: the units stay as they are
        if (out != in)
            std::copy_n(in, n, out);
        return;
    }
    if (n == 0)
        return;

    // Decrypt is byteswap(c) XOR byteswap(q): the same kernel on a swapped key.
    const qsizetype keyLength = key.size();
    const qsizetype repeats = std::max<qsizetype>(1, (minStreamUnits + keyLength - 1) / keyLength);
    const qsizetype period = keyLength * repeats;
    QVarLengthArray<char16_t, minStreamUnits + 64> stream(period);
    for (qsizetype m = 0; m < period; ++m) {
        const char16_t q = key[(m + 1) % keyLength].unicode();
        stream[m] = direction == Direction::Encrypt ? q : swapBytes(q);
    }

    const char16_t *ks = stream.constData();
    for (qsizetype start = 0; start < n; start += period) {
        const qsizetype count = std::min(period, n - start);
        const char16_t *src = in + start;
        char16_t *dst = out + start;
        for (qsizetype m = 0; m < count; ++m)
            dst[m] = char16_t(swapBytes(src[m]) ^ ks[m]);
    }
}

QString transformed(QStringView text, QStringView key, Direction direction)
{
    if (text.isEmpty())
        return QString();
    QString result(text.size(), Qt::Uninitialized);
    transform(text.utf16(), reinterpret_cast<char16_t *>(result.data()), text.size(), key, direction);
    return result;
}

void transformInPlace(QString &text, QStringView key, Direction direction)
{
    if (text.isEmpty())
        return;
    char16_t *units = reinterpret_cast<char16_t *>(text.data()); // detaches a shared buffer
    transform(units, units, text.size(), key, direction);
}

} // namespace

QString EncryptText(QStringView text, QStringView key)
{
    return transformed(text, key, Direction::Encrypt);
}

QString DecryptText(QStringView text, QStringView key)
{
    return transformed(text, key, Direction::Decrypt);
}

void EncryptInPlace(QString &text, QStringView key)
{
    transformInPlace(text, key, Direction::Encrypt);
}

void DecryptInPlace(QString &text, QStringView key)
{
    transformInPlace(text, key, Direction::Decrypt);
}
