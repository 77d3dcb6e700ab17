// SPDX-FileCopyrightText: 2026 Quorvale developers
// SPDX-License-Identifier: GPL-3.0-or-later
// EncryptText and DecryptText of a 64 MiB document beside memcpy of the same
// bytes. Both cipher calls return a new buffer, so the like-for-like baseline
// is memcpy into a fresh allocation ("memcpy/fresh"), which pays the kernel's
// page faults on every pass; "memcpy/warm" copies into a buffer whose pages
// are already mapped, the bare memory bandwidth. The "heap-reused" rows make
// malloc hand the same mapped pages back on every pass, so they time the
// cipher's loop itself against "memcpy/warm".
// x_memcpy_fresh and x_memcpy_warm give the cipher's throughput as a fraction
// of each memcpy (1.0: as fast as memcpy).
#include "cipher.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include <malloc.h>

namespace {

constexpr qsizetype documentBytes = qsizetype(64) << 20;
constexpr qsizetype documentUnits = documentBytes / 2;

const QString &document()
{
    static const QString text = [] {
        const QString line = QStringLiteral("2026-12-22 16:49:14.123 INFO  [worker-3] request 4711 served in 12 ms\r\n");
        QString t = line.repeated(documentUnits / line.size() + 1);
        t.truncate(documentUnits);
        return t;
    }();
    return text;
}

const QString key = QStringLiteral("0123456789abcdefghijklmnopqrstu");

using Clock = std::chrono::steady_clock;

// Seconds for one copy of the document, the best of a few runs.
double memcpySeconds(bool fresh)
{
    const char16_t *src = QStringView(document()).utf16();
    auto warm = std::make_unique<char16_t[]>(documentUnits);
    double best = 1e9;
    for (int run = 0; run < 8; ++run) {
        const auto start = Clock::now();
        if (fresh) {
            QString copy(documentUnits, Qt::Uninitialized);
            std::memcpy(static_cast<void *>(copy.data()), src, documentBytes);
            benchmark::DoNotOptimize(copy.data());
        } else {
            std::memcpy(warm.get(), src, documentBytes);
            benchmark::DoNotOptimize(warm.get());
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void addRatios(benchmark::State &state, double secondsPerPass)
{
    static const double fresh = memcpySeconds(true);
    static const double warm = memcpySeconds(false);
    state.counters["x_memcpy_fresh"] = fresh / secondsPerPass;
    state.counters["x_memcpy_warm"] = warm / secondsPerPass;
}

void BM_MemcpyFresh(benchmark::State &state)
{
    const char16_t *src = QStringView(document()).utf16();
    for (auto _ : state) {
        QString copy(documentUnits, Qt::Uninitialized);
        std::memcpy(static_cast<void *>(copy.data()), src, documentBytes);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * documentBytes);
}

void BM_MemcpyWarm(benchmark::State &state)
{
    const char16_t *src = QStringView(document()).utf16();
    auto dst = std::make_unique<char16_t[]>(documentUnits);
    std::memset(dst.get(), 0, documentBytes);
    for (auto _ : state) {
        std::memcpy(dst.get(), src, documentBytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * documentBytes);
}

template <QString (*transform)(QStringView, QStringView)>
void BM_Transform(benchmark::State &state)
{
    const QString &text = document();
    const auto start = Clock::now();
    for (auto _ : state) {
        QString out = transform(text, key);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetBytesProcessed(state.iterations() * documentBytes);
    addRatios(state, seconds / double(state.iterations()));
}

// While it lives, freed blocks stay mapped: no allocation goes to mmap and
// the heap is not trimmed, so the next equal-sized block reuses warm pages.
struct HeapReuse {
    HeapReuse()
    {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    ~HeapReuse()
    {
        mallopt(M_MMAP_MAX, 65536);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        malloc_trim(0);
    }
};

template <QString (*transform)(QStringView, QStringView)>
void BM_TransformHeapReused(benchmark::State &state)
{
    const HeapReuse reuse;
    benchmark::DoNotOptimize(transform(document(), key).data()); // maps the pages once
    BM_Transform<transform>(state);
}

void BM_Encrypt(benchmark::State &state)
{
    BM_Transform<EncryptText>(state);
}

void BM_Decrypt(benchmark::State &state)
{
    BM_Transform<DecryptText>(state);
}

} // namespace

BENCHMARK(BM_MemcpyWarm)->Name("memcpy/warm/64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyFresh)->Name("memcpy/fresh/64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encrypt)->Name("EncryptText/64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decrypt)->Name("DecryptText/64MiB")->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TransformHeapReused<EncryptText>)->Name("EncryptText/heap-reused/64MiB")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformHeapReused<DecryptText>)->Name("DecryptText/heap-reused/64MiB")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
