// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "blockprint.h"

// Header only: the hash is inlined, and the program links no library for it.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace blockprint {
namespace {

using Hash = std::uint64_t (*)(const void *, std::size_t);

std::uint64_t portable(const void *bytes, std::size_t size)
{
    return XXH3_64bits(bytes, size);
}

// About three times as fast as the SSE2 build every x86-64 has.
Hash fastest()
{
#ifdef QUORVALE_BLOCKPRINT_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return xxh3Avx2;
#endif
    return portable;
}

} // namespace

std::uint64_t of(const void *bytes, std::size_t size)
{
    static const Hash hash = fastest();
    const std::uint64_t print = hash(bytes, size);
    return print == 0 ? 1 : print;
}

} // namespace blockprint
