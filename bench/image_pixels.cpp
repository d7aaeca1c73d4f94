// Pixel conversion and software decoding speed against library baselines: bilinear
// halving of a 1024 square ARGB32 image against stb_image_resize, and ETC1 decoding
// against Android's etc1_decode_image (loaded at run time from android-libetc1-dev;
// that baseline is skipped when the package is absent).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstring>
#include <random>
#include <vector>

#include <stb/stb_image_resize.h>

#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"

namespace {
constexpr int kSide = 1024;

std::vector<uint8_t> RandomBytes(size_t count)
{
    std::mt19937 random(42);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

void BM_ConvertImageBilinearHalving(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(kSide * kSide * 4);
    std::vector<uint8_t> destination(kSide / 2 * kSide / 2 * 4);
    const ImageView from(kSide, kSide, kSide * 4, kTexFormatARGB32, source.data());
    const ImageView to(kSide / 2, kSide / 2, kSide / 2 * 4, kTexFormatARGB32, destination.data());
    for (auto _ : state) {
        ConvertImage(from, to, kConvertBilinear);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ConvertImageBilinearHalving);

void BM_StbResizeHalving(benchmark::State& state)
{
    std::vector<uint8_t> source = RandomBytes(kSide * kSide * 4);
    std::vector<uint8_t> destination(kSide / 2 * kSide / 2 * 4);
    for (auto _ : state) {
        stbir_resize_uint8(source.data(), kSide, kSide, kSide * 4, destination.data(), kSide / 2, kSide / 2,
                           kSide / 2 * 4, 4);
        benchmark::DoNotOptimize(destination.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_StbResizeHalving);

// Random ETC1 blocks; individual and differential blocks alike.
std::vector<uint8_t> Etc1Level()
{
    std::vector<uint8_t> blocks = RandomBytes(static_cast<size_t>(kSide / 4) * (kSide / 4) * 8);
    // Keep differential sums in range so both decoders see ETC1 blocks only.
    for (size_t i = 0; i < blocks.size(); i += 8)
        blocks[i + 3] &= ~2; // individual mode
    return blocks;
}

void BM_DecompressBlocksEtc1(benchmark::State& state)
{
    const std::vector<uint8_t> blocks = Etc1Level();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 4);
    for (auto _ : state) {
        DecompressBlocks(kTexFormatETC_RGB4, kSide, kSide, blocks.data(), blocks.size(), kSide, kSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DecompressBlocksEtc1);

typedef int (*Etc1DecodeImage)(const uint8_t* in, uint8_t* out, uint32_t width, uint32_t height, uint32_t pixelSize,
                               uint32_t stride);

Etc1DecodeImage LoadEtc1DecodeImage()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/android/libETC1.so", "libETC1.so"}) {
        if (void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL))
            return reinterpret_cast<Etc1DecodeImage>(dlsym(library, "etc1_decode_image"));
    }
    return nullptr;
}

void BM_Etc1DecodeImage(benchmark::State& state)
{
    static const Etc1DecodeImage decode = LoadEtc1DecodeImage();
    if (decode == nullptr) {
        state.SkipWithError("android-libetc1-dev is not installed");
        return;
    }
    const std::vector<uint8_t> blocks = Etc1Level();
    std::vector<uint8_t> out(static_cast<size_t>(kSide) * kSide * 3);
    for (auto _ : state) {
        decode(blocks.data(), out.data(), kSide, kSide, 3, kSide * 3);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_Etc1DecodeImage);
} // namespace
