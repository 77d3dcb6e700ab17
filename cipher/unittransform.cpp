// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "unittransform.h"

#include <algorithm>

namespace {

// Folds a chain of encrypt and decrypt steps into three flags and one precomputed mask, so the
// text is passed over once however many steps there were. Each step settles the key, updates the
// flags and rebuilds the mask; apply and unit only read that state. Both find the mask by absolute
// text position, so a text can be transformed slice by slice.
constexpr char16_t swapBytes(char16_t u) noexcept
{
    return char16_t((u << 8) | (u >> 8));
}

constexpr qsizetype minStreamUnits = 4096;

} // namespace

void UnitTransform::setKey(QStringView key)
{
    Q_ASSERT_X(!key.isEmpty(), "cipher", "the key must hold at least one unit");
    Q_ASSERT_X(isIdentity() || m_key.isEmpty() || key == m_key, "cipher", "one key for every step");
    // A chain that has cancelled out no longer depends on its key, so the next step may bring
    // another.
    if (m_key.isEmpty() || isIdentity())
        m_key = key.toString();
}

// Encrypt: byteswap(out) XOR q, so a' = b XOR 1 and b' = a.
void UnitTransform::encrypt(QStringView key)
{
    setKey(key);
    m_swap = !m_swap;
    const bool a = m_a;
    m_a = !m_b;
    m_b = a;
    makeStream();
}

// Decrypt: byteswap(out XOR q) = byteswap(out) XOR byteswap(q): a' = b, b' = a XOR 1.
void UnitTransform::decrypt(QStringView key)
{
    setKey(key);
    m_swap = !m_swap;
    // Encrypt then decrypt cancels out: encrypt sets swap and a from all false, then this step
    // clears swap, takes a from b (false) and b from !a (false).
    const bool a = m_a;
    m_a = m_b;
    m_b = !a;
    makeStream();
}

void UnitTransform::makeStream()
{
    const qsizetype keyLength = m_key.size();
    if (keyLength == 0) {
        m_stream.assign(1, 0);
        return;
    }
    // Rounds up to whole repeats, so wrapping round the mask continues the key without a jump: 3
    // units repeat 1366 times for a period of 4098, while 5000 units are laid out once.
    const qsizetype repeats = std::max<qsizetype>(1, (minStreamUnits + keyLength - 1) / keyLength);
    const qsizetype period = keyLength * repeats;
    m_stream.resize(size_t(period));
    for (qsizetype m = 0; m < period; ++m) {
        const char16_t q = m_key[(m + 1) % keyLength].unicode();
        m_stream[size_t(m)] = char16_t((m_a ? q : 0) ^ (m_b ? swapBytes(q) : 0));
    }
}

char16_t UnitTransform::unit(char16_t stored, qint64 at) const
{
    if (isIdentity())
        return stored;
    const char16_t c = m_swap ? swapBytes(stored) : stored;
    return char16_t(c ^ m_stream[size_t(at % qint64(m_stream.size()))]);
}

void UnitTransform::apply(const char16_t *in, char16_t *out, qsizetype n, qint64 first) const
{
    if (isIdentity() || m_stream.empty()) {
        if (out != in)
            std::copy_n(in, n, out);
        return;
    }
    const qsizetype period = qsizetype(m_stream.size());
    // Only the first stretch can start inside the mask: with period 4098 and first 4090 it covers
    // up to 8 units, and later ones start at 0.
    qsizetype phase = qsizetype(first % period);
    const char16_t *ks = m_stream.data();
    for (qsizetype done = 0; done < n;) {
        const qsizetype count = std::min(period - phase, n - done);
        const char16_t *src = in + done;
        char16_t *dst = out + done;
        const char16_t *mask = ks + phase;
        if (m_swap) {
            for (qsizetype m = 0; m < count; ++m)
                dst[m] = char16_t(swapBytes(src[m]) ^ mask[m]);
        } else {
            for (qsizetype m = 0; m < count; ++m)
                dst[m] = char16_t(src[m] ^ mask[m]);
        }
        done += count;
        phase = 0;
    }
}
