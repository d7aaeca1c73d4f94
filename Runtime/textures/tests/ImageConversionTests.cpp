#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/testing/LogCapture.h"

namespace {
// One pixel of `from` converted into `to`, as bytes.
std::vector<uint8_t> ConvertPixel(TextureFormat from, const std::vector<uint8_t>& pixel, TextureFormat to)
{
    OwnedImage source(1, 1, from);
    std::memcpy(source.GetImageData(), pixel.data(), pixel.size());
    OwnedImage destination(1, 1, to);
    ConvertImage(source, destination, kConvertOnly);
    const uint8_t* d = destination.GetImageData();
    return std::vector<uint8_t>(d, d + GetTextureFormatPixelSize(to));
}

std::vector<uint8_t> Float32(float v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

TEST(ImageConversion, EightBitChannelRules)
{
    struct Case
    {
        TextureFormat from;
        std::vector<uint8_t> pixel;
        TextureFormat to;
        std::vector<uint8_t> expected;
    };
    const Case cases[] = {
        {kTexFormatRGB565, {0xFF, 0xFF}, kTexFormatARGB32, {255, 255, 255, 255}},
        {kTexFormatARGB4444, {0x21, 0x84}, kTexFormatARGB32, {136, 68, 34, 17}},
        // (255, 200, 100, 50) to RGB565 keeps the top bits: (25 << 11) | (25 << 5) | 6.
        {kTexFormatARGB32, {255, 200, 100, 50}, kTexFormatRGB565, {0x26, 0xCB}},
        {kTexFormatAlpha8, {77}, kTexFormatARGB32, {77, 0, 0, 0}},
        {kTexFormatARGB32, {77, 1, 2, 3}, kTexFormatAlpha8, {77}},
        {kTexFormatRGB24, {1, 2, 3}, kTexFormatRGBA4444, {0x0F, 0x00}},
        {kTexFormatRGB24, {1, 2, 3}, kTexFormatBGRA32, {3, 2, 1, 255}},
        {kTexFormatBGR24, {1, 2, 3}, kTexFormatABGR32, {255, 1, 2, 3}},
        {kTexFormatRGBA32, {1, 2, 3, 4}, kTexFormatABGR32, {4, 3, 2, 1}},
        // Two steps through ARGB32: 4-bit channels widened to 5 and 6 bits.
        {kTexFormatRGBA4444, {0x0F, 0x84}, kTexFormatRGB565, {0x20, 0x8A}},
        {kTexFormatRGBA32, {10, 20, 30, 40}, kTexFormatRGBA32, {10, 20, 30, 40}},
        // Floats: absent channels become 255; bytes scale by 1/255.
        {kTexFormatRFloat, Float32(0.5f), kTexFormatARGB32, {255, 128, 255, 255}},
        {kTexFormatRFloat, Float32(7.0f), kTexFormatRGB24, {255, 255, 255}},
        {kTexFormatARGB32, {0, 255, 0, 0}, kTexFormatRFloat, Float32(1.0f)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertPixel(c.from, c.pixel, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(ImageConversion, ModeZeroConvertsTheOverlap)
{
    OwnedImage source(4, 4, kTexFormatRGB24);
    for (int y = 0; y < 4; ++y)
        for (int i = 0; i < 12; ++i)
            source.GetRowPtr(y)[i] = static_cast<uint8_t>(y * 16 + i);
    OwnedImage destination(2, 2, kTexFormatRGBA32);
    ConvertImage(source, destination, kConvertOnly);
    const uint8_t expected[2][8] = {{0, 1, 2, 255, 3, 4, 5, 255}, {16, 17, 18, 255, 19, 20, 21, 255}};
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(destination.GetRowPtr(y), expected[y], 8), 0) << y;
}

std::vector<uint8_t> ScaleRow(const std::vector<uint8_t>& row, int width, unsigned mode)
{
    OwnedImage source(static_cast<int>(row.size()), 1, kTexFormatAlpha8);
    std::memcpy(source.GetImageData(), row.data(), row.size());
    OwnedImage destination(width, 1, kTexFormatAlpha8);
    ConvertImage(source, destination, mode);
    return std::vector<uint8_t>(destination.GetImageData(), destination.GetImageData() + width);
}

TEST(ImageConversion, NearestAndBilinearRows)
{
    const std::vector<uint8_t> row = {10, 20, 30, 40};
    EXPECT_EQ(ScaleRow(row, 2, kConvertNearest), (std::vector<uint8_t>{20, 40}));
    EXPECT_EQ(ScaleRow(row, 8, kConvertNearest), (std::vector<uint8_t>{10, 10, 20, 20, 30, 30, 40, 40}));
    EXPECT_EQ(ScaleRow(row, 2, kConvertBilinear), (std::vector<uint8_t>{15, 35}));
    EXPECT_EQ(ScaleRow({0, 200}, 3, kConvertBilinear), (std::vector<uint8_t>{0, 100, 200}));
}

TEST(ImageConversion, ScalingWithAFormatChange)
{
    // RGB565 halved bilinearly into ARGB32 works in ARGB32; white and black average.
    OwnedImage source(2, 2, kTexFormatRGB565);
    const uint16_t pixels[4] = {0xFFFF, 0x0000, 0xFFFF, 0x0000};
    std::memcpy(source.GetImageData(), pixels, 8);
    OwnedImage destination(1, 1, kTexFormatARGB32);
    ConvertImage(source, destination, kConvertBilinear);
    const uint8_t* p = destination.GetImageData();
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 127);

    // Nearest from RGBA32 into a wider RGB24 image.
    OwnedImage rgba(2, 1, kTexFormatRGBA32);
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::memcpy(rgba.GetImageData(), bytes, 8);
    OwnedImage rgb(4, 2, kTexFormatRGB24);
    ConvertImage(rgba, rgb, kConvertNearest);
    const uint8_t expected[12] = {1, 2, 3, 1, 2, 3, 5, 6, 7, 5, 6, 7};
    EXPECT_EQ(std::memcmp(rgb.GetRowPtr(1), expected, 12), 0);
}

TEST(ImageConversion, HalfAndFloatImages)
{
    OwnedImage half(2, 1, kTexFormatRHalf);
    const uint16_t values[2] = {FloatToHalf(0.25f), FloatToHalf(0.75f)};
    std::memcpy(half.GetImageData(), values, 4);
    OwnedImage floats(2, 1, kTexFormatRFloat);
    std::memset(floats.GetImageData(), 0, 8);

    ConvertImage(half, floats, kConvertOnly);
    float out[2];
    std::memcpy(out, floats.GetImageData(), 8);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_EQ(out[1], 0.75f);

    OwnedImage wide(4, 1, kTexFormatRFloat);
    std::memset(wide.GetImageData(), 0, 16);
    {
        LogCapture log;
        ConvertImage(half, wide, kConvertBilinear);
        EXPECT_TRUE(log.Contains("Bilinear floating-point blitter is not supported for different pixel formats"));
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(wide.GetImageData()[i], 0);
    }
    // Same format scaling filters bilinearly even in nearest mode.
    OwnedImage narrow(1, 1, kTexFormatRHalf);
    ConvertImage(half, narrow, kConvertNearest);
    uint16_t h;
    std::memcpy(&h, narrow.GetImageData(), 2);
    EXPECT_EQ(HalfToFloat(h), 0.5f);

    // An integer image scaled into a float one: converted first, then filtered.
    OwnedImage bytes(2, 1, kTexFormatAlpha8);
    bytes.GetImageData()[0] = 0;
    bytes.GetImageData()[1] = 255;
    OwnedImage rgbaFloat(1, 1, kTexFormatRGBAFloat);
    ConvertImage(bytes, rgbaFloat, kConvertBilinear);
    float c[4];
    std::memcpy(c, rgbaFloat.GetImageData(), 16);
    EXPECT_NEAR(c[3], 0.5f, 1e-6f);
}

TEST(ImageConversion, HighQualityResize)
{
    // RGB565 to RGB565 resizes in RGB24 and converts back: a flat colour stays flat.
    OwnedImage source(8, 8, kTexFormatRGB565);
    for (int i = 0; i < 64; ++i) {
        const uint16_t v = (10 << 11) | (40 << 5) | 20;
        std::memcpy(source.GetImageData() + 2 * i, &v, 2);
    }
    OwnedImage destination(3, 5, kTexFormatRGB565);
    std::memset(destination.GetImageData(), 0, 30);
    BlitImage(destination, source, false, kConvertHighQuality);
    for (int i = 0; i < 15; ++i) {
        uint16_t v;
        std::memcpy(&v, destination.GetImageData() + 2 * i, 2);
        EXPECT_EQ(v, (10 << 11) | (40 << 5) | 20) << i;
    }

    // RGBA32 downscaled by stb: a gradient keeps its order and range.
    OwnedImage gradient(16, 1, kTexFormatRGBA32);
    for (int x = 0; x < 16; ++x) {
        uint8_t* p = gradient.GetImageData() + 4 * x;
        p[0] = p[1] = p[2] = static_cast<uint8_t>(x * 16);
        p[3] = 255;
    }
    OwnedImage half(8, 1, kTexFormatRGBA32);
    BlitImage(half, gradient, false, kConvertHighQuality);
    for (int x = 1; x < 8; ++x)
        EXPECT_GT(half.GetImageData()[4 * x], half.GetImageData()[4 * (x - 1)]);
    EXPECT_EQ(half.GetImageData()[3], 255);

    // Packed16 has no resize format: nothing is written.
    OwnedImage packed(4, 4, kTexFormatPacked16);
    OwnedImage packedOut(2, 2, kTexFormatPacked16);
    std::memset(packedOut.GetImageData(), 0xAB, 8);
    BlitImage(packedOut, packed, false, kConvertHighQuality);
    EXPECT_EQ(packedOut.GetImageData()[7], 0xAB);
}

TEST(ImageConversion, MipLevelsOfAChainAndOfAVolume)
{
    // 4x2 Alpha8: levels 4x2, 2x1, 1x1.
    std::vector<uint8_t> chain(8 + 2 + 1 + 16, 0);
    const uint8_t level0[8] = {0, 100, 200, 40, 0, 100, 200, 40};
    std::memcpy(chain.data(), level0, 8);
    GenerateMipLevels(chain.data(), 4, 2, 1, kTexFormatAlpha8);
    EXPECT_EQ(chain[8], 50);
    EXPECT_EQ(chain[9], 120);
    EXPECT_EQ(chain[10], 85);

    // 1x1x2 RGBAHalf volume: the two slices average into the single next level.
    std::vector<uint16_t> volume(4 * 3, 0);
    for (int c = 0; c < 4; ++c) {
        volume[c] = FloatToHalf(1.0f);
        volume[4 + c] = FloatToHalf(0.5f);
    }
    GenerateMipLevels(reinterpret_cast<uint8_t*>(volume.data()), 1, 1, 2, kTexFormatRGBAHalf);
    EXPECT_EQ(HalfToFloat(volume[8]), 0.75f);
}
} // namespace

namespace {
// A compressed level whose sides are not block multiples is decoded whole and its visible
// corner scaled to the GPU size, while the padded copy keeps its blocks; a format without
// a software decoder leaves a zero level rather than the bytes that were there.
TEST(GPUSizedImages, AnOddCompressedLevelIsDecodedWholeAndItsCornerScaled)
{
    std::vector<uint8_t> etc(static_cast<size_t>(CalculateImageSize(6, 6, kTexFormatETC_RGB4)));
    for (size_t i = 0; i < etc.size(); ++i)
        etc[i] = static_cast<uint8_t>(i * 37 + 11);
    std::vector<uint8_t> decoded(8 * 8 * 4);
    ASSERT_TRUE(DecompressBlocks(kTexFormatETC_RGB4, 6, 6, etc.data(), etc.size(), 8, 8, decoded.data()));
    OwnedImage expected(8, 8, kTexFormatRGBA32);
    BlitImage(expected, ImageView(6, 6, 8 * 4, kTexFormatRGBA32, decoded.data()), kConvertBilinear);

    std::vector<uint8_t> rescaled(8 * 8 * 4, 0xCD);
    std::vector<uint8_t> padded(static_cast<size_t>(CalculateImageSize(8, 8, kTexFormatETC_RGB4)), 0xCD);
    const TextureImageSet source{etc.data(), kTexFormatETC_RGB4, etc.size()};
    const TextureImageSet paddedSet{padded.data(), kTexFormatETC_RGB4, padded.size()};
    const TextureImageSet rescaledSet{rescaled.data(), kTexFormatRGBA32, rescaled.size()};
    MakeGPUSizedImages(source, 6, 6, 1, 1, 8, 8, 1, paddedSet, rescaledSet);
    EXPECT_EQ(0, std::memcmp(expected.GetImageData(), rescaled.data(), rescaled.size()));
    // The 2 x 2 blocks already cover 8 x 8; the stored level stops short of its last block
    // row (4 bits per pixel, unrounded), which is copied as zeros.
    std::vector<uint8_t> blocks(etc);
    blocks.resize(padded.size(), 0);
    EXPECT_EQ(blocks, padded);

    std::vector<uint8_t> dxt(static_cast<size_t>(CalculateImageSize(6, 6, kTexFormatDXT1)), 0x5A);
    rescaled.assign(rescaled.size(), 0xCD);
    MakeGPUSizedImages({dxt.data(), kTexFormatDXT1, dxt.size()}, 6, 6, 1, 1, 8, 8, 1, {}, rescaledSet);
    EXPECT_EQ(std::vector<uint8_t>(rescaled.size(), 0), rescaled);
}
} // namespace

// Blits with a float format on one side, one row per case: what reaches the destination and
// what the log says.
TEST(ImageConversion, FloatBlitCases)
{
    struct Case
    {
        const char* name;
        TextureFormat from;
        int fromWidth;
        TextureFormat to;
        int toWidth;
        unsigned mode;
        const char* error; // expected log text, null for none
        bool written;
    };
    const Case cases[] = {
        {"R float into ARGB32", kTexFormatRFloat, 4, kTexFormatARGB32, 4, kConvertOnly, nullptr, true},
        {"R float scaled into RGBA float", kTexFormatRFloat, 4, kTexFormatRGBAFloat, 2, kConvertBilinear,
         "Bilinear floating-point blitter is not supported for different pixel formats", false},
        {"mode 3 acts as mode 0", kTexFormatRFloat, 4, kTexFormatARGB32, 2, kConvertHighQuality, nullptr, true},
        {"Packed16 into R float", kTexFormatPacked16, 4, kTexFormatRFloat, 4, kConvertOnly,
         "Image blit from texture format 21 to 18 is not supported", false},
        {"R float into Packed16", kTexFormatRFloat, 4, kTexFormatPacked16, 4, kConvertOnly,
         "Image blit from texture format 18 to 21 is not supported", false},
    };
    const float values[4] = {-0.5f, 0.2f, 0.5f, 3.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedImage source(c.fromWidth, 1, c.from);
        if (c.from == kTexFormatRFloat)
            std::memcpy(source.GetImageData(), values, sizeof(values));
        else
            std::memset(source.GetImageData(), 0x11, static_cast<size_t>(c.fromWidth) * 2);
        OwnedImage destination(c.toWidth, 1, c.to);
        const size_t bytes = static_cast<size_t>(c.toWidth) * GetTextureFormatPixelSize(c.to);
        std::memset(destination.GetImageData(), 0x7E, bytes);
        LogCapture log;
        ConvertImage(source, destination, c.mode);
        if (c.error != nullptr)
            EXPECT_TRUE(log.Contains(c.error));
        else
            EXPECT_TRUE(log.messages.empty());
        const uint8_t* d = destination.GetImageData();
        bool untouched = true;
        for (size_t i = 0; i < bytes; ++i)
            untouched = untouched && d[i] == 0x7E;
        EXPECT_EQ(!untouched, c.written);
        if (c.to == kTexFormatARGB32 && c.written) {
            // A, G and B the float format lacks become 255; R is clamped, times 255, + 0.5,
            // truncated; mode 3 does not scale: the overlapping pixels only.
            const uint8_t red[4] = {0, 51, 128, 255};
            for (int x = 0; x < c.toWidth; ++x) {
                EXPECT_EQ(d[x * 4 + 0], 255);
                EXPECT_EQ(d[x * 4 + 1], red[x]) << x;
                EXPECT_EQ(d[x * 4 + 2], 255);
                EXPECT_EQ(d[x * 4 + 3], 255);
            }
        }
    }
}
