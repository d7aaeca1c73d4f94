#include <gtest/gtest.h>

#include <astcenc.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/testing/ConsoleCapture.h"

#if defined(VORLA_HAVE_ETC1)
#include <android/ETC1/etc1.h>
#endif

namespace {
// Heap copies of exactly the given size, so the address sanitizer sees any over-read.
std::unique_ptr<uint8_t[]> ExactCopy(const std::vector<uint8_t>& bytes)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    return copy;
}

std::vector<uint8_t> Decode(TextureFormat format, int width, int height, const std::vector<uint8_t>& source, int pitch,
                            int rows, bool* ok = nullptr)
{
    std::unique_ptr<uint8_t[]> input = ExactCopy(source);
    std::unique_ptr<uint8_t[]> output(new uint8_t[static_cast<size_t>(pitch) * rows * 4]);
    std::memset(output.get(), 0xCD, static_cast<size_t>(pitch) * rows * 4);
    const bool result = DecompressBlocks(format, width, height, input.get(), source.size(), pitch, rows, output.get());
    if (ok != nullptr)
        *ok = result;
    return std::vector<uint8_t>(output.get(), output.get() + static_cast<size_t>(pitch) * rows * 4);
}

// An ETC block from its big-endian 64-bit value.
std::vector<uint8_t> EtcBlock(uint64_t value)
{
    std::vector<uint8_t> block(8);
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    return block;
}

#if defined(VORLA_HAVE_ETC1)
TEST(EtcDecoding, RandomEtc1BlocksMatchTheReferenceDecoder)
{
    std::mt19937_64 random(1234);
    int compared = 0;
    while (compared < 2000) {
        const uint64_t v = random();
        if ((v >> 33) & 1) {
            // Differential blocks whose sums overflow are ETC2-only modes.
            const int r = static_cast<int>((v >> 59) & 31), dr = static_cast<int>((v >> 56) & 7);
            const int g = static_cast<int>((v >> 51) & 31), dg = static_cast<int>((v >> 48) & 7);
            const int b = static_cast<int>((v >> 43) & 31), db = static_cast<int>((v >> 40) & 7);
            auto fits = [](int base, int delta) {
                const int sum = base + (delta >= 4 ? delta - 8 : delta);
                return sum >= 0 && sum <= 31;
            };
            if (!fits(r, dr) || !fits(g, dg) || !fits(b, db))
                continue;
        }
        const std::vector<uint8_t> block = EtcBlock(v);
        uint8_t expected[48];
        etc1_decode_block(block.data(), expected);
        const std::vector<uint8_t> decoded = Decode(kTexFormatETC_RGB4, 4, 4, block, 4, 4);
        for (int p = 0; p < 16; ++p) {
            ASSERT_EQ(decoded[4 * p + 0], expected[3 * p + 0]) << std::hex << v << " pixel " << p;
            ASSERT_EQ(decoded[4 * p + 1], expected[3 * p + 1]) << std::hex << v << " pixel " << p;
            ASSERT_EQ(decoded[4 * p + 2], expected[3 * p + 2]) << std::hex << v << " pixel " << p;
            ASSERT_EQ(decoded[4 * p + 3], 255);
        }
        ++compared;
    }
}
#else
TEST(EtcDecoding, RandomEtc1BlocksMatchTheReferenceDecoder)
{
    GTEST_SKIP() << "android-libetc1-dev is not installed";
}
#endif

TEST(EtcDecoding, PunchThroughAndEtc2Modes)
{
    // Differential layout, opaque bit (33) clear, all selectors 2: transparent black.
    const uint64_t base = (16ull << 59) | (16ull << 51) | (16ull << 43);
    const std::vector<uint8_t> transparent = EtcBlock(base | 0xFFFF0000ull);
    const std::vector<uint8_t> out = Decode(kTexFormatETC2_RGBA1, 4, 4, transparent, 4, 4);
    for (uint8_t byte : out)
        ASSERT_EQ(byte, 0);

    // With the opaque bit set the same block is opaque.
    const std::vector<uint8_t> opaque =
        Decode(kTexFormatETC2_RGBA1, 4, 4, EtcBlock(base | (1ull << 33) | 0xFFFF0000ull), 4, 4);
    EXPECT_EQ(opaque[3], 255);
    EXPECT_NE(opaque[0], 0);

    // R 0 with delta -4 overflows: a T-mode block; selector 0 paints colour 1.
    const uint64_t t = (4ull << 56) | (0xAull << 52) | (0x5ull << 48) | (1ull << 33);
    const std::vector<uint8_t> tBlock = Decode(kTexFormatETC2_RGB, 4, 4, EtcBlock(t), 4, 4);
    EXPECT_EQ(tBlock[0], 0);
    EXPECT_EQ(tBlock[1], 170);
    EXPECT_EQ(tBlock[2], 85);
    EXPECT_EQ(tBlock[63], 255);
}

TEST(EtcDecoding, EacAlphaBlocks)
{
    // Multiplier 0: the base for every pixel, whatever the selectors.
    std::vector<uint8_t> block = EtcBlock((200ull << 56) | (0ull << 52) | (3ull << 48) | 0x123456789ABCull);
    const std::vector<uint8_t> colour = EtcBlock(0);
    block.insert(block.end(), colour.begin(), colour.end());
    std::vector<uint8_t> out = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(out[4 * p + 3], 200) << p;

    // Table 0, multiplier 15, selector 3 (-15) everywhere: clamped at 0 from base 100.
    uint64_t selectors = 0;
    for (int k = 0; k < 16; ++k)
        selectors |= 3ull << (45 - 3 * k);
    block = EtcBlock((100ull << 56) | (15ull << 52) | selectors);
    block.insert(block.end(), colour.begin(), colour.end());
    out = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    EXPECT_EQ(out[3], 0);
    // Selector 7 (+14) x 15 from 100 clamps at 255.
    block = EtcBlock((100ull << 56) | (15ull << 52) | (7ull << 45));
    block.insert(block.end(), colour.begin(), colour.end());
    out = Decode(kTexFormatETC2_RGBA8, 4, 4, block, 4, 4);
    EXPECT_EQ(out[3], 255);
}

TEST(EtcDecoding, UnroundedLevelsDecodeWithoutOverRead)
{
    // A 6x6 ETC2_RGBA8 level is stored in 36 bytes; its four blocks need 64.
    std::mt19937 random(7);
    std::vector<uint8_t> full(64);
    for (uint8_t& b : full)
        b = static_cast<uint8_t>(random());
    std::vector<uint8_t> stored(full.begin(), full.begin() + 36);
    std::vector<uint8_t> padded = stored;
    padded.resize(64, 0);

    bool ok = false;
    const std::vector<uint8_t> fromStored = Decode(kTexFormatETC2_RGBA8, 6, 6, stored, 6, 6, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fromStored, Decode(kTexFormatETC2_RGBA8, 6, 6, padded, 6, 6));

    // The 6x6 output buffer is exact, so the right and bottom blocks wrote two columns
    // and rows only; a wider destination gets the same pixels at its own pitch.
    const std::vector<uint8_t> wide = Decode(kTexFormatETC2_RGBA8, 6, 6, padded, 8, 8);
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(std::memcmp(&wide[y * 8 * 4], &fromStored[y * 6 * 4], 6 * 4), 0) << y;
}

std::vector<uint8_t> PvrtcBlocks(int count, uint32_t modulation, uint32_t colours)
{
    std::vector<uint8_t> data(static_cast<size_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        std::memcpy(&data[8 * i], &modulation, 4);
        std::memcpy(&data[8 * i + 4], &colours, 4);
    }
    return data;
}

TEST(PvrtcDecoding, SmallAndFlatLevels)
{
    // Opaque white colour A (5-5-4) and opaque black colour B, modulation 0: white.
    const uint32_t whiteA = 0x8000u | (31u << 10) | (31u << 5) | (15u << 1);
    const uint32_t blackB = 0x80000000u;
    bool ok = false;
    const std::vector<uint8_t> one = Decode(kTexFormatPVRTC_RGB4, 1, 1, PvrtcBlocks(4, 0, whiteA | blackB), 1, 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(one, (std::vector<uint8_t>{255, 255, 255, 255}));

    // Modulation 3 everywhere (weight 8) gives colour B; 2 bpp direct mode bits 1 too.
    const std::vector<uint8_t> b4 =
        Decode(kTexFormatPVRTC_RGBA4, 8, 8, PvrtcBlocks(4, 0xFFFFFFFFu, whiteA | blackB), 8, 8);
    for (size_t i = 0; i < b4.size(); i += 4)
        ASSERT_EQ(b4[i], 0) << i;
    const std::vector<uint8_t> b2 =
        Decode(kTexFormatPVRTC_RGB2, 16, 8, PvrtcBlocks(4, 0xFFFFFFFFu, whiteA | blackB), 16, 8);
    for (size_t i = 0; i < b2.size(); i += 4)
        ASSERT_EQ(b2[i + 1], 0) << i;

    // Punch-through (mode bit) value 2 makes the pixel transparent.
    const std::vector<uint8_t> punch =
        Decode(kTexFormatPVRTC_RGBA4, 8, 8, PvrtcBlocks(4, 0xAAAAAAAAu, whiteA | blackB | 1), 8, 8);
    EXPECT_EQ(punch[3], 0);
    EXPECT_EQ(punch[0], 127);
}

TEST(PvrtcDecoding, NonPowerOfTwoSidesAreRefused)
{
    LogCapture log;
    bool ok = true;
    const std::vector<uint8_t> out = Decode(kTexFormatPVRTC_RGB4, 12, 8, PvrtcBlocks(6, 0, 0), 12, 8, &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(log.Contains("powers of two"));
    EXPECT_EQ(out[0], 0xCD);
}

// A void-extent block of one colour (16-bit channels).
std::vector<uint8_t> AstcVoidExtent(uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::vector<uint8_t> block = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (uint16_t c : {r, g, b, a}) {
        block.push_back(static_cast<uint8_t>(c));
        block.push_back(static_cast<uint8_t>(c >> 8));
    }
    return block;
}

TEST(AstcDecoding, VoidExtentBlocksAndClipping)
{
    const std::vector<uint8_t> red = AstcVoidExtent(0xFFFF, 0, 0, 0xFFFF);
    const std::vector<uint8_t> one = Decode(kTexFormatASTC_RGBA_4x4, 4, 4, red, 4, 4);
    for (int p = 0; p < 16; ++p)
        ASSERT_EQ(std::memcmp(&one[4 * p], "\xFF\x00\x00\xFF", 4), 0) << p;

    // 13x13 of 6x6 blocks: 3x3 blocks, each of its own grey; 13 rows of 52 bytes copied
    // into a 16x16 destination.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 9; ++i) {
        const uint16_t v = static_cast<uint16_t>(i * 0x1F1F);
        const std::vector<uint8_t> block = AstcVoidExtent(v, v, v, 0xFFFF);
        blocks.insert(blocks.end(), block.begin(), block.end());
    }
    ASSERT_EQ(blocks.size(), 144u);
    bool ok = false;
    const std::vector<uint8_t> out = Decode(kTexFormatASTC_RGBA_6x6, 13, 13, blocks, 16, 16, &ok);
    ASSERT_TRUE(ok);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const uint8_t* p = &out[(y * 16 + x) * 4];
            if (x < 13 && y < 13)
                EXPECT_EQ(p[0], ((y / 6) * 3 + x / 6) * 0x1F) << x << "," << y;
            else
                EXPECT_EQ(p[0], 0xCD) << x << "," << y;
        }
    }
}

// A real (not void-extent) 32x32 ASTC 6x6 image made by the codec's compressor.
std::vector<uint8_t> CompressAstcTestImage(int size)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            uint8_t* p = &pixels[(y * size + x) * 4];
            p[0] = static_cast<uint8_t>(x * 8);
            p[1] = static_cast<uint8_t>(y * 8);
            p[2] = static_cast<uint8_t>((x ^ y) * 4);
            p[3] = static_cast<uint8_t>(255 - x * 4);
        }
    }
    astcenc_config config;
    EXPECT_EQ(astcenc_config_init(ASTCENC_PRF_LDR, 6, 6, 1, ASTCENC_PRE_FASTEST, 0, &config), ASTCENC_SUCCESS);
    astcenc_context* context = nullptr;
    EXPECT_EQ(astcenc_context_alloc(&config, 1, &context), ASTCENC_SUCCESS);
    void* slices[1] = {pixels.data()};
    astcenc_image image{static_cast<unsigned>(size), static_cast<unsigned>(size), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const int blocks = (size + 5) / 6;
    std::vector<uint8_t> out(static_cast<size_t>(blocks) * blocks * 16);
    EXPECT_EQ(astcenc_compress_image(context, &image, &swizzle, out.data(), out.size(), 0), ASTCENC_SUCCESS);
    astcenc_context_free(context);
    return out;
}

TEST(AstcDecoding, TwoThreadsDecodingAtOnceAgree)
{
    const std::vector<uint8_t> blocks = CompressAstcTestImage(32);
    const std::vector<uint8_t> expected = Decode(kTexFormatASTC_RGBA_6x6, 32, 32, blocks, 32, 32);
    EXPECT_NEAR(expected[(5 * 32 + 20) * 4], 160, 24);
    bool same[2] = {false, false};
    auto work = [&](int index) {
        bool all = true;
        for (int i = 0; i < 20; ++i)
            all = all && Decode(kTexFormatASTC_RGBA_6x6, 32, 32, blocks, 32, 32) == expected;
        same[index] = all;
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

TEST(TextureDecompression, FormatsWithoutADecoderWriteNothing)
{
    for (TextureFormat format : {kTexFormatDXT5, kTexFormatATC_RGB4, kTexFormatEAC_R, kTexFormatCrunched28,
                                 kTexFormatETC_RGB4Variant, kTexFormatETC_RGBA8Variant, kTexFormatRGBA32}) {
        bool ok = true;
        const std::vector<uint8_t> out = Decode(format, 4, 4, std::vector<uint8_t>(64, 1), 4, 4, &ok);
        EXPECT_FALSE(ok) << format;
        EXPECT_EQ(out, std::vector<uint8_t>(64, 0xCD)) << format;
    }
}
} // namespace

namespace {
TEST(TextureDecompression, SoftwareDecodingFollowsTheDeviceSupportBytes)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool etc = caps.textureFormatSupported[kTexFormatETC_RGB4];
    const bool astc = caps.textureFormatSupported[kTexFormatASTC_RGB_8x8];
    caps.textureFormatSupported[kTexFormatETC_RGB4] = false;
    caps.textureFormatSupported[kTexFormatASTC_RGB_8x8] = true;
    EXPECT_TRUE(IsFormatDecompressedInSoftware(kTexFormatETC_RGB4));
    EXPECT_FALSE(IsFormatDecompressedInSoftware(kTexFormatASTC_RGB_8x8));
    // Uncompressed formats are never decoded, whatever the record says.
    EXPECT_FALSE(IsFormatDecompressedInSoftware(kTexFormatRGBA32));
    EXPECT_FALSE(IsFormatDecompressedInSoftware(kTexFormatABGR32));
    caps.textureFormatSupported[kTexFormatETC_RGB4] = etc;
    caps.textureFormatSupported[kTexFormatASTC_RGB_8x8] = astc;

    ConsoleCapture console(ConsoleCapture::kAllOutput);
    PrintDecompressionWarning(kTexFormatDXT5);
    PrintDecompressionWarning(kTexFormatCrunched29);
    PrintDecompressionWarning(kTexFormatPacked16);
    EXPECT_EQ(console.Text(), "WARNING: DXT texture format is not supported, decompressing texture\n"
                              "WARNING: Crunch texture format is not supported, decompressing texture\n"
                              "WARNING: Compressed texture format (21) is not supported, decompressing texture\n");
}
} // namespace
