#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/math/Vector4.h"

namespace {
struct SizeCase
{
    int width;
    int height;
    TextureFormat format;
    int bytes;
};

TEST(TextureFormat, ImageSizesFollowEachFamilysRule)
{
    const SizeCase cases[] = {
        {0, 64, kTexFormatRGBA32, 0},         {64, -1, kTexFormatDXT1, 0},
        {1, 1, kTexFormatDXT5, 16},           {5, 5, kTexFormatDXT1, 32},
        {1, 1, kTexFormatPVRTC_RGB2, 32},     {8, 8, kTexFormatPVRTC_RGB4, 32},
        {2, 2, kTexFormatETC_RGB4, 8},        {6, 6, kTexFormatETC2_RGB, 18}, // not rounded up to whole blocks
        {2, 2, kTexFormatETC2_RGBA8, 16},     {6, 6, kTexFormatETC2_RGBA8, 36},
        {13, 7, kTexFormatASTC_RGBA_6x6, 96}, {13, 13, kTexFormatASTC_RGB_12x12, 64},
        {16, 16, kTexFormatCrunched28, 0},    {16, 16, kTexFormatFormat22, 0},
        {3, 5, kTexFormatPacked16, 30},       {3, 2, kTexFormatRGB24, 18},
        {2, 2, kTexFormatRGBFloat, 48},       {4, 4, 25, 0},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.bytes)
            << c.width << "x" << c.height << " format " << c.format;
}

TEST(TextureFormat, MipCountsAndChains)
{
    EXPECT_EQ(CalculateMipMapCount3D(1, 1, 1), 1);
    EXPECT_EQ(CalculateMipMapCount3D(256, 64, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(257, 1, 1), 9);
    EXPECT_EQ(CalculateMipMapCount3D(4, 4, 64), 7);
    EXPECT_EQ(CalculateMipChainSize(4, 4, kTexFormatRGBA32), 64 + 16 + 4);
    // 256x1: nine levels of heights 1.
    EXPECT_EQ(CalculateMipChainSize(256, 1, kTexFormatAlpha8), 511);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32, 0), 0);
    // Levels past 1x1 each add the 1x1 size again.
    EXPECT_EQ(CalculateImageMipMapSize(2, 2, kTexFormatRGBA32, 4), 16 + 4 + 4 + 4);
    // A 16384 square float chain does not fit 32 bits: the size saturates.
    EXPECT_EQ(CalculateMipChainSize(16384, 16384, kTexFormatRGBAFloat), INT_MAX);
    EXPECT_EQ(CalculateImageSize(65536, 65536, kTexFormatRGBAFloat), INT_MAX);
}

TEST(TextureFormat, Predicates)
{
    EXPECT_FALSE(IsValidTextureFormat(23));
    for (int f : {0, 24, 27, 29, 37, 40, 62, 1000, 1001})
        EXPECT_FALSE(IsValidTextureFormat(f)) << f;
    for (int f : {1, 22, 30, 36, 41, 61})
        EXPECT_TRUE(IsValidTextureFormat(f)) << f;
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatASTC_RGBA_4x4));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatASTC_RGB_12x12));
    EXPECT_TRUE(HasAlphaTextureFormat(kTexFormatR16));
    EXPECT_FALSE(HasAlphaTextureFormat(kTexFormatRGB565));
    EXPECT_EQ(GetTextureFormatPixelSize(kTexFormatABGR32), 4);
    EXPECT_EQ(GetTextureFormatPixelSize(kTexFormatLuminance8), 1);
    EXPECT_EQ(GetTextureFormatPixelSize(kTexFormatRGBFloat), 12);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatASTC_RGB_4x4), 1);
    EXPECT_EQ(GetTextureFormatBlockSize(kTexFormatETC2_RGBA8), 4);
    EXPECT_EQ(GetTextureFormatMinDimension(kTexFormatPVRTC_RGB2), 16);
    EXPECT_EQ(GetTextureFormatMinDimension(kTexFormatETC_RGBA8Variant), 8);
    // Unknown values use the RGBA32 channel record.
    EXPECT_EQ(GetPixelFormatDesc(kTexFormatR16).a.shift, 24);
    EXPECT_EQ(GetPixelFormatDesc(kTexFormatARGB32).b.mask, 0xFF000000u);
}

TEST(TextureFormat, DecodeValues)
{
    EXPECT_EQ(GetTextureDecodeValues(2, 1), Vector4f(34.493244f, 2.2f, 0.0f, 0.0f));
    EXPECT_EQ(GetTextureDecodeValues(3, 1), Vector4f(1.0f, 0.01f, 0.0f, 0.0f));
    EXPECT_EQ(GetTextureDecodeValues(7, 0), Vector4f(2.0f, 0.01f, 0.0f, 0.0f));
    EXPECT_EQ(GetTextureDecodeValues(4, 1), Vector4f(2.0f, 0.01f, -1.0f, 0.0f));
    EXPECT_EQ(GetTextureDecodeValuesScaled(5, 0, 0.5f), Vector4f(2.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(GetTextureDecodeValuesScaled(2, 1, 1.0f), Vector4f(34.493244f, 2.2f, 0.0f, 0.0f));
    EXPECT_NEAR(GetTextureDecodeValuesScaled(1, 1, 1.0f).x, 4.5947938f, 1e-5f); // 2 raised to 2.2
    EXPECT_EQ(GetTextureDecodeValuesScaled(-1, 1, 3.0f), Vector4f(1.0f, 0.01f, 0.0f, 0.0f));
}

TEST(TextureFormat, CompressedRowsCopyIntoALargerBuffer)
{
    // A 5x5 DXT1 level (2x2 blocks of 8 bytes) into an 8x12 buffer (2x3 blocks).
    std::vector<uint8_t> source(32);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    std::vector<uint8_t> destination(48, 0xEE);
    CopyCompressedImageRows(kTexFormatDXT1, source.data(), 5, 5, destination.data(), 8, 12, true);
    EXPECT_EQ(std::memcmp(destination.data(), source.data(), 32), 0);
    for (size_t i = 32; i < 48; ++i)
        EXPECT_EQ(destination[i], 0) << i;

    // ASTC 6x6: 13 wide is 3 blocks; 18 wide leaves no padding to clear.
    std::vector<uint8_t> astc(3 * 16, 7);
    std::vector<uint8_t> wide(4 * 16, 0xEE);
    CopyCompressedImageRows(kTexFormatASTC_RGB_6x6, astc.data(), 13, 1, wide.data(), 24, 1, false);
    EXPECT_EQ(wide[47], 7);
    EXPECT_EQ(wide[48], 0xEE);
}
} // namespace
