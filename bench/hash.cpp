// Throughput of the hash functions and of LZ4 / LZMA block decompression. The
// decompression benchmarks run on a 16 MB mixed buffer and report "x_memcpy": the time
// of one decompression divided by the time of one memcpy of the same 16 MB. The Ratios
// benchmark prints the LZ4 wrapper's speed against raw liblz4 on the same block and the
// CRC-32 throughput, measured in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <LzmaEnc.h>
#include <benchmark/benchmark.h>
#include <lz4.h>

#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/hash/SpookyHash.h"

namespace {
using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr size_t kMixedSize = 16u << 20;

// Text-like runs, noise, zeros and ramps, deterministic.
Bytes MakeMixedData(size_t size)
{
    static const char kWords[] = "shader texture mesh bundle archive block header ";
    Bytes data(size);
    uint32_t x = 1;
    size_t i = 0;
    while (i < size) {
        x = x * 1664525u + 1013904223u;
        const size_t run = 16 + (x >> 22);
        const unsigned kind = (x >> 8) & 3;
        for (size_t k = 0; k < run && i < size; ++k, ++i) {
            if (kind == 0)
                data[i] = static_cast<uint8_t>(kWords[(i + (x >> 16)) % (sizeof(kWords) - 1)]);
            else if (kind == 1)
                data[i] = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
            else if (kind == 2)
                data[i] = 0;
            else
                data[i] = static_cast<uint8_t>(k * 3);
        }
    }
    return data;
}

const Bytes& Mixed()
{
    static const Bytes data = MakeMixedData(kMixedSize);
    return data;
}

// Seconds for one memcpy of the mixed buffer (best of several passes).
double MemcpySeconds()
{
    static const double seconds = [] {
        Bytes out(kMixedSize);
        double best = 1e9;
        for (int pass = 0; pass < 8; ++pass) {
            const auto start = Clock::now();
            std::memcpy(out.data(), Mixed().data(), kMixedSize);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

const Bytes& Lz4Block()
{
    static const Bytes block = [] {
        ICompressor* lz4 = CreateCompressor(kCompressionLz4, kMemLabelDefault);
        Bytes out(lz4->GetMaxCompressedSize(kMixedSize));
        uint32_t size = static_cast<uint32_t>(out.size());
        if (!lz4->Compress(Mixed().data(), kMixedSize, out.data(), size))
            std::abort();
        out.resize(size);
        delete lz4;
        return out;
    }();
    return block;
}

void* EncAlloc(void*, size_t size)
{
    return std::malloc(size);
}
void EncFree(void*, void* address)
{
    std::free(address);
}

const Bytes& LzmaBlock()
{
    static const Bytes block = [] {
        ISzAlloc alloc = {EncAlloc, EncFree};
        CLzmaEncProps props;
        LzmaEncProps_Init(&props);
        props.level = 3;
        props.numThreads = 1;
        Bytes out(LZMA_PROPS_SIZE + kMixedSize + kMixedSize / 2);
        SizeT streamSize = out.size() - LZMA_PROPS_SIZE;
        SizeT propsSize = LZMA_PROPS_SIZE;
        if (LzmaEncode(out.data() + LZMA_PROPS_SIZE, &streamSize, Mixed().data(), kMixedSize, &props, out.data(),
                       &propsSize, 0, nullptr, &alloc, &alloc) != SZ_OK)
            std::abort();
        out.resize(LZMA_PROPS_SIZE + streamSize);
        return out;
    }();
    return block;
}

void RunDecompression(benchmark::State& state, int type, const Bytes& block)
{
    IDecompressor* codec = CreateDecompressor(type, kMemLabelFile);
    Bytes out(kMixedSize);
    const double memcpySeconds = MemcpySeconds();
    const auto start = Clock::now();
    for (auto _ : state) {
        uint32_t s = static_cast<uint32_t>(block.size());
        uint32_t d = kMixedSize;
        if (!codec->Decompress(block.data(), s, out.data(), d)) {
            state.SkipWithError("decompression failed");
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    const double perIteration =
        std::chrono::duration<double>(Clock::now() - start).count() / std::max<double>(1, state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMixedSize);
    state.counters["x_memcpy"] = perIteration / memcpySeconds;
    state.counters["ratio"] = static_cast<double>(kMixedSize) / block.size();
    delete codec;
}

void BM_Memcpy16MB(benchmark::State& state)
{
    Bytes out(kMixedSize);
    for (auto _ : state) {
        std::memcpy(out.data(), Mixed().data(), kMixedSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMixedSize);
}
BENCHMARK(BM_Memcpy16MB)->Unit(benchmark::kMillisecond);

void BM_Lz4Decompress16MB(benchmark::State& state)
{
    RunDecompression(state, kCompressionLz4, Lz4Block());
}
BENCHMARK(BM_Lz4Decompress16MB)->Unit(benchmark::kMillisecond);

void BM_LzmaDecompress16MB(benchmark::State& state)
{
    RunDecompression(state, kCompressionLzma, LzmaBlock());
}
BENCHMARK(BM_LzmaDecompress16MB)->Unit(benchmark::kMillisecond);

void BM_Lz4RawDecompress16MB(benchmark::State& state)
{
    const Bytes& block = Lz4Block();
    Bytes out(kMixedSize);
    for (auto _ : state) {
        int produced =
            LZ4_decompress_safe(reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                                static_cast<int>(block.size()), static_cast<int>(kMixedSize));
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kMixedSize);
}
BENCHMARK(BM_Lz4RawDecompress16MB)->Unit(benchmark::kMillisecond);

// Best of `passes` timings of one call.
template <class F> double BestSeconds(int passes, F call)
{
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        const auto start = Clock::now();
        call();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void BM_Ratios(benchmark::State& state)
{
    const Bytes& block = Lz4Block();
    Bytes out(kMixedSize);
    IDecompressor* codec = CreateDecompressor(kCompressionLz4, kMemLabelFile);
    double wrapper = 1e30, raw = 1e30, crc = 1e30;
    uint32_t crcValue = 0;
    for (auto _ : state) {
        // Interleaved, so that both see the same machine, each going first in every other
        // round (the first after the CRC pass finds the caches cold), and the best of 30
        // each: single calls of a millisecond on this shared machine swing by a fifth.
        auto timeWrapper = [&] {
            wrapper = std::min(wrapper, BestSeconds(1, [&] {
                                   uint32_t s = static_cast<uint32_t>(block.size()), d = kMixedSize;
                                   benchmark::DoNotOptimize(codec->Decompress(block.data(), s, out.data(), d));
                               }));
        };
        auto timeRaw = [&] {
            raw = std::min(raw, BestSeconds(1, [&] {
                               benchmark::DoNotOptimize(LZ4_decompress_safe(
                                   reinterpret_cast<const char*>(block.data()), reinterpret_cast<char*>(out.data()),
                                   static_cast<int>(block.size()), static_cast<int>(kMixedSize)));
                           }));
        };
        for (int round = 0; round < 30; ++round) {
            if (round % 2 == 0) {
                timeWrapper();
                timeRaw();
            } else {
                timeRaw();
                timeWrapper();
            }
            crc = std::min(crc, BestSeconds(1, [&] {
                               crcValue = CRC32Finish(CRC32Update(CRC32Begin(), Mixed().data(), kMixedSize));
                               benchmark::DoNotOptimize(crcValue);
                           }));
        }
    }
    delete codec;
    std::printf("\nLZ4 wrapper speed against raw LZ4_decompress_safe on the same block: %.3f\n", raw / wrapper);
    std::printf("CRC-32 over 16 MB: %.2f GB/s\n", kMixedSize / crc / 1e9);
    state.counters["lz4_wrapper_vs_raw"] = raw / wrapper;
    state.counters["crc32_GBps"] = kMixedSize / crc / 1e9;
}
BENCHMARK(BM_Ratios)->Iterations(1)->Unit(benchmark::kMillisecond);

template <class F> void RunHash(benchmark::State& state, F hash)
{
    const size_t size = static_cast<size_t>(state.range(0));
    const uint8_t* data = Mixed().data();
    for (auto _ : state)
        benchmark::DoNotOptimize(hash(data, size));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_CRC32(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return CRC32Finish(CRC32Update(CRC32Begin(), p, n)); });
}
BENCHMARK(BM_CRC32)->Arg(64)->Arg(1 << 20);

void BM_MurmurHash2A(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return MurmurHash2A(p, n, 0); });
}
BENCHMARK(BM_MurmurHash2A)->Arg(64)->Arg(1 << 20);

void BM_MurmurHash64A(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return MurmurHash64A(p, static_cast<int32_t>(n), 0); });
}
BENCHMARK(BM_MurmurHash64A)->Arg(64)->Arg(1 << 20);

void BM_XXHash64(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) { return XXHash64(p, n, 0); });
}
BENCHMARK(BM_XXHash64)->Arg(64)->Arg(1 << 20);

void BM_SpookyHash128(benchmark::State& state)
{
    RunHash(state, [](const uint8_t* p, size_t n) {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(p, n, h1, h2);
        return h1 ^ h2;
    });
}
BENCHMARK(BM_SpookyHash128)->Arg(64)->Arg(191)->Arg(192)->Arg(1 << 20);

void BM_HashStringFNV(benchmark::State& state)
{
    const char* text = "VorlaEngine.Transform::INTERNAL_set_localPosition";
    for (auto _ : state)
        benchmark::DoNotOptimize(HashStringFNV(text));
}
BENCHMARK(BM_HashStringFNV);
} // namespace
