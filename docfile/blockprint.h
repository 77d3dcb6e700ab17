// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// No Qt here: blockprint_avx2.cpp, built for AVX2, includes this and nothing
// else of the program's, so no inline function of a shared header is ever
// compiled for a processor the program may not run on.
#include <cstddef>
#include <cstdint>

// The fingerprint of a block of a document file: XXH3_64bits of its bytes,
// with AVX2 where the processor has it (the same value either way).
namespace blockprint {

// Never 0, which marks a block not read yet.
std::uint64_t of(const void *bytes, std::size_t size);

// The AVX2 build of XXH3_64bits, on x86-64 only.
std::uint64_t xxh3Avx2(const void *bytes, std::size_t size);

} // namespace blockprint
