// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "validutf16.h"

#include <algorithm>

namespace {

// Blocks of a fixed length, so the compiler vectorises the test.
constexpr qsizetype Block = 32;

// The block loop only says whether one of 32 units is a surrogate; the unit loop then finds it, or
// tests the tail: with n = 70 it starts at 64.
qsizetype firstSurrogate(const char16_t *units, qsizetype n)
{
    qsizetype i = 0;
    for (; i + Block <= n; i += Block) {
        unsigned any = 0;
        for (qsizetype k = 0; k < Block; ++k)
            any |= unsigned((units[i + k] & 0xF800) == 0xD800);
        if (any)
            break;
    }
    for (; i < n; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return i;
    }
    return -1;
}

// Expects units[i] to be a surrogate: one that is not high is taken as low.
bool isPaired(const char16_t *units, qsizetype n, qsizetype i)
{
    if (QChar::isHighSurrogate(units[i]))
        return i + 1 < n && QChar::isLowSurrogate(units[i + 1]);
    return i > 0 && QChar::isHighSurrogate(units[i - 1]);
}

qsizetype firstUnpaired(const char16_t *units, qsizetype n, qsizetype from)
{
    // In D83D D83D DE00 only the first unit is unpaired, as the second pairs with the third.
    for (qsizetype i = from; i < n; ++i) {
        if (QChar::isSurrogate(units[i]) && !isPaired(units, n, i))
            return i;
    }
    return -1;
}

} // namespace

QStringView validutf16::checked(QStringView view, QString &scratch)
{
    const auto *units = reinterpret_cast<const char16_t *>(view.utf16());
    const qsizetype n = view.size();
    const qsizetype surrogate = firstSurrogate(units, n);
    const qsizetype unpaired = surrogate < 0 ? -1 : firstUnpaired(units, n, surrogate);
    // The common case allocates nothing and leaves scratch untouched.
    if (unpaired < 0)
        return view;
    scratch.resize(n);
    auto *out = reinterpret_cast<char16_t *>(scratch.data());
    std::copy_n(units, n, out);
    for (qsizetype i = unpaired; i < n; ++i) {
        if (QChar::isSurrogate(units[i]) && !isPaired(units, n, i))
            out[i] = 0xFFFD;
    }
    // The view returned points into scratch, which must stay alive and unchanged while it is used.
    return scratch;
}
