#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/textures/PixelAccess.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/tests/RecordingTextureFixture.h"

namespace {
const char kSetFormatMessage[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char kGetFormatMessage[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24";

void ExpectColor(const ColorRGBA& c, float r, float g, float b, float a, float tolerance = 1e-6f)
{
    EXPECT_NEAR(c.r, r, tolerance);
    EXPECT_NEAR(c.g, g, tolerance);
    EXPECT_NEAR(c.b, b, tolerance);
    EXPECT_NEAR(c.a, a, tolerance);
}

TEST(PixelAccess, PixelsPackAndUnpackByFormat)
{
    // Writes of float colours: saturation, clamping and rounding per field.
    uint8_t pixel[16] = {};
    SetPixelColorFloat(pixel, ColorRGBA(1.2f, -0.5f, 0.5f, 1.0f), kTexFormatRGB565);
    EXPECT_EQ(pixel[0] | (pixel[1] << 8), 0xF810);
    SetPixelColorFloat(pixel, ColorRGBA(1.0f, 0.0f, 0.5f, 0.2f), kTexFormatRGBA4444);
    EXPECT_EQ(pixel[0] | (pixel[1] << 8), 0xF083);
    SetPixelColorFloat(pixel, ColorRGBA(0.1f, 0.2f, 0.3f, 0.4f), kTexFormatARGBFloat);
    ExpectColor(GetPixelColorFloat(pixel, kTexFormatARGBFloat), 0.1f, 0.2f, 0.3f, 0.4f, 0.0f);
    SetPixelColorFloat(pixel, ColorRGBA(0.25f, 2.0f, 0.0f, 0.0f), kTexFormatRGHalf);
    ExpectColor(GetPixelColorFloat(pixel, kTexFormatRGHalf), 0.25f, 2.0f, 1.0f, 1.0f, 0.0f);

    // Reads of 8-bit colours: Alpha8 as white, bit replication of 565, x17 of 4-bit fields.
    const uint8_t alpha = 0x40;
    EXPECT_EQ(GetPixelColorBytes(&alpha, kTexFormatAlpha8), ColorRGBA32(255, 255, 255, 64));
    const uint8_t rgb565[2] = {0x10, 0xF8}; // r 31, g 0, b 16
    EXPECT_EQ(GetPixelColorBytes(rgb565, kTexFormatRGB565), ColorRGBA32(255, 0, 132, 255));
    const uint8_t argb4444[2] = {0x21, 0xF3}; // a 15, r 3, g 2, b 1
    EXPECT_EQ(GetPixelColorBytes(argb4444, kTexFormatARGB4444), ColorRGBA32(51, 34, 17, 255));
    const uint8_t argb[4] = {9, 1, 2, 3};
    EXPECT_EQ(GetPixelColorBytes(argb, kTexFormatARGB32), ColorRGBA32(1, 2, 3, 9));

    // Formats without a packer or reader report and leave the pixel alone.
    std::memset(pixel, 0x5A, sizeof(pixel));
    {
        LogCapture log;
        SetPixelColorBytes(pixel, ColorRGBA32(1, 2, 3, 4), kTexFormatARGBFloat);
        EXPECT_TRUE(log.Contains(kSetFormatMessage));
        EXPECT_EQ(pixel[0], 0x5A);
    }
    {
        LogCapture log;
        GetPixelColorBytes(pixel, kTexFormatABGR32);
        EXPECT_TRUE(log.Contains(kGetFormatMessage));
    }
}

TEST(PixelAccess, BilinearSamplesWrapClampAndRefuseBlockFormats)
{
    // Texels 0 red, 1 green (top row), 2 blue, 3 white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, false, 0.0f, 0.0f), 1, 0, 0, 1);
    // x = 1.5 wraps its right neighbour to texel 0: half green, half red.
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, false, 0.75f, 0.0f), 0.5f, 0.5f, 0, 1);
    // Clamped, the right neighbour is texel 1 itself.
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, true, 0.75f, 0.0f), 0, 1, 0, 1);
    // -0.25 x 2 = -0.5 lies between texel -1 (wrapped to 1) and texel 0.
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, false, -0.25f, 0.0f), 0.5f, 0.5f, 0, 1);
    // NaN and infinite coordinates sample as 0.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, false, nan, inf), 1, 0, 0, 1);
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatRGBA32, false, 1e30f, 0.0f), 1, 0, 0, 1);

    uint8_t blocks[8] = {};
    LogCapture log;
    ExpectColor(GetPixelBilinear(blocks, 4, 4, kTexFormatDXT1, false, 0.5f, 0.5f), 1, 1, 1, 1);
    EXPECT_TRUE(log.Contains(kGetFormatMessage));
    // Formats without a pixel reader give white too.
    ExpectColor(GetPixelBilinear(texels, 2, 2, kTexFormatR16, false, 0.0f, 0.0f), 1, 1, 1, 1);
}

TEST(PixelAccess, CompressedRectanglesAcrossBlockEdgesReadTheRightTexels)
{
    // An 8x4 ETC2 level of two blocks: the left block decodes differently from the right.
    std::vector<uint8_t> level(16, 0);
    level[8] = 0xF0; // the right block's base colour
    level[9] = 0xF0;
    level[10] = 0xF0;
    ColorRGBA32 all[32];
    ASSERT_TRUE(GetImagePixels32(level.data(), 8, 4, kTexFormatETC2_RGB, 0, 0, 8, 4, all));
    ASSERT_NE(all[3], all[4]);
    // A 2x2 rectangle at x 3 spans both blocks: its texels are those of the whole read.
    ColorRGBA32 part[4];
    ASSERT_TRUE(GetImagePixels32(level.data(), 8, 4, kTexFormatETC2_RGB, 3, 1, 2, 2, part));
    EXPECT_EQ(part[0], all[8 + 3]);
    EXPECT_EQ(part[1], all[8 + 4]);
    EXPECT_EQ(part[3], all[16 + 4]);
    // Bilinear sampling across the same edge blends the two texels.
    const ColorRGBA mid = GetPixelBilinear(level.data(), 8, 4, kTexFormatETC2_RGB, false, 3.5f / 8.0f, 0.0f);
    EXPECT_NEAR(mid.r, (all[3].r + all[4].r) / 2.0f / 255.0f, 1e-5f);
}

class Texture2DPixelsTest : public RecordingTextureTest
{
protected:
    Texture2D* Make(int width, int height, TextureFormat format, int flags = 0)
    {
        Texture2D* texture = New<Texture2D>();
        texture->SetName("Pixels");
        EXPECT_TRUE(texture->InitTexture(width, height, format, flags, 1, -1, 0));
        return texture;
    }
};

TEST_F(Texture2DPixelsTest, RectangleWritesAndReadsAreChecked)
{
    Texture2D* texture = Make(4, 4, kTexFormatRGBA32);
    const std::vector<ColorRGBA> colors(4, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f));
    struct Case
    {
        int x, y, width, height;
        int64_t count;
        const char* message; // null: nothing reported
    };
    const Case cases[] = {
        {3, 3, 2, 2, 4, "Texture rectangle is out of bounds"},
        {0, 0, 2, 2, 3, "Array size must be at least width*height"},
        {0, 0, 0, 2, 0, nullptr},
    };
    for (const Case& c : cases) {
        LogCapture log;
        texture->SetPixels(c.x, c.y, c.width, c.height, colors.data(), c.count, 0, 0);
        if (c.message != nullptr)
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        else
            EXPECT_TRUE(log.messages.empty());
    }
    // Nothing was written by the refusals.
    EXPECT_EQ(texture->GetTextureData()->GetData()[0], 0xCD);

    texture->SetPixels(1, 2, 2, 2, colors.data(), 4, 0, 0);
    ColorRGBA32 read[16];
    ASSERT_TRUE(texture->GetPixels(0, 0, 4, 4, 0, read, 0));
    EXPECT_EQ(read[2 * 4 + 1], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(read[3 * 4 + 2], ColorRGBA32(0, 255, 0, 255));
    EXPECT_EQ(read[0], ColorRGBA32(0xCD, 0xCD, 0xCD, 0xCD));

    {
        // The y message replaces the x message.
        LogCapture log;
        EXPECT_FALSE(texture->GetPixels(-1, -2, 2, 2, 0, read, 0));
        EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds (-2 < 0)"));
        EXPECT_FALSE(log.Contains("(-1 < 0)"));
        EXPECT_FALSE(texture->GetPixels(2147483647, 0, 2, 2, 0, read, 0));
        EXPECT_TRUE(log.Contains("Texture rectangle is out of bounds (2147483647 + 2 > 4)"));
        texture->SetPixels(0, 0, 1, 1, colors.data(), 1, 1, 0);
        EXPECT_TRUE(log.Contains("Invalid mip level"));
    }

    // A mip-mapped 12x6 texture that the GPU rounds to 16x8 counts 5 levels, its copy 4:
    // the fifth is refused instead of written past the copy.
    GetGraphicsCapabilities().npotSupport = 1;
    Texture2D* npot = Make(12, 6, kTexFormatRGBA32, kTextureCreateMipMap);
    ASSERT_EQ(npot->GetMipMapCount(), 5);
    LogCapture levels;
    npot->SetPixels(0, 0, 1, 1, colors.data(), 1, 4, 0);
    EXPECT_TRUE(levels.Contains("Invalid mip level"));
    npot->SetPixels(0, 0, 1, 1, colors.data(), 1, 3, 0);
    EXPECT_EQ(levels.messages.size(), 1u);
}

TEST_F(Texture2DPixelsTest, WholeLevelReadsOfCompressedFormatsNeedTheMinimumSize)
{
    Texture2D* dxt = Make(4, 4, kTexFormatDXT1, kTextureCreateMipMap);
    {
        LogCapture log;
        const ColorRGBA color(1, 1, 1, 1);
        dxt->SetPixels(0, 0, 1, 1, &color, 1, 0, 0);
        EXPECT_TRUE(log.Contains(kSetFormatMessage));
    }
    std::vector<ColorRGBA32> out(256);
    struct Case
    {
        Texture2D* texture;
        int level;
        int64_t count;
        const char* sizeMessage; // the size asked for when the count is one short
    };
    Texture2D* pvrtc = Make(8, 8, kTexFormatPVRTC_RGB2);
    Texture2D* etc = Make(4, 4, kTexFormatETC2_RGB, kTextureCreateMipMap);
    const Case cases[] = {
        {dxt, 0, 16, "must be at least 4 x 4"},
        {dxt, 1, 16, "must be at least 4 x 4"},
        {pvrtc, 0, 256, "must be at least 16 x 16"},
        {etc, 0, 16, "must be at least 4 x 4"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(c.texture->GetPixels32(c.level, out.data(), c.count - 1));
        EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size")) << c.sizeMessage;
        EXPECT_TRUE(log.Contains(c.sizeMessage)) << c.sizeMessage;
    }
    // A level with a decoder fills all sixteen colours.
    std::fill(out.begin(), out.end(), ColorRGBA32(1, 2, 3, 4));
    EXPECT_TRUE(etc->GetPixels32(0, out.data(), 16));
    for (int i = 0; i < 16; ++i)
        EXPECT_NE(out[i], ColorRGBA32(1, 2, 3, 4)) << i;
    EXPECT_EQ(out[16], ColorRGBA32(1, 2, 3, 4));
    // DXT has no CPU decoder: the read writes nothing and says so.
    LogCapture log;
    std::fill(out.begin(), out.end(), ColorRGBA32(1, 2, 3, 4));
    EXPECT_FALSE(dxt->GetPixels32(0, out.data(), 16));
    EXPECT_EQ(out[0], ColorRGBA32(1, 2, 3, 4));
    EXPECT_FALSE(log.messages.empty());
}

TEST_F(Texture2DPixelsTest, BilinearSamplesOfTheTextureAndCopiesIntoImages)
{
    Texture2D* texture = Make(2, 2, kTexFormatRGBA32);
    const ColorRGBA colors[4] = {ColorRGBA(1, 0, 0, 1), ColorRGBA(0, 1, 0, 1), ColorRGBA(0, 0, 1, 1),
                                 ColorRGBA(1, 1, 1, 1)};
    texture->SetPixels(0, 0, 2, 2, colors, 4, 0, 0);
    ExpectColor(texture->GetPixelBilinear(0, 0.75f, 0.0f), 0.5f, 0.5f, 0, 1);
    texture->GetSettings().m_WrapMode = 1;
    ExpectColor(texture->GetPixelBilinear(0, 0.75f, 0.0f), 0, 1, 0, 1);
    {
        LogCapture log;
        ExpectColor(texture->GetPixelBilinear(1, 0.0f, 0.0f), 1, 1, 1, 1);
        EXPECT_TRUE(log.Contains("GetPixelBilinear called on an undefined image (valid values are 0 - 0"));
    }

    // An unscaled copy into a larger image repeats the edge texels.
    OwnedImage image(3, 3, kTexFormatRGBA32);
    EXPECT_TRUE(texture->ExtractImage(image, 0, false, 0));
    const uint8_t* p = image.GetRowPtr(2) + 2 * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255);
    EXPECT_EQ(image.GetRowPtr(0)[2 * 4 + 1], 255); // green repeated to the right

    // A texture that is not readable frees its copy when uploaded: nothing to read.
    texture->Apply(false, true);
    LogCapture log;
    EXPECT_FALSE(texture->ExtractImage(image, 0, false, 0));
    EXPECT_TRUE(log.Contains("Texture is not accessible."));
    ExpectColor(texture->GetPixelBilinear(0, 0.0f, 0.0f), 1, 1, 1, 1);
    EXPECT_TRUE(log.Contains("is not readable, the texture memory can not be accessed from scripts"));
}
} // namespace
