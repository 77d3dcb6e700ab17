// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Built with -mavx2 and called only where the processor has AVX2.
#include "blockprint.h"

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX2
#include <xxhash.h>

std::uint64_t blockprint::xxh3Avx2(const void *bytes, std::size_t size)
{
    return XXH3_64bits(bytes, size);
}
