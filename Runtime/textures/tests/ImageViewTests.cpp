#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/testing/LogCapture.h"

namespace {
uint16_t Word(const ImageView& image, int x, int y)
{
    uint16_t v;
    std::memcpy(&v, image.GetRowPtr(y) + 2 * x, 2);
    return v;
}

TEST(ImageView, OnlyUncompressedImageFormatsCarryData)
{
    uint8_t pixels[64] = {};
    EXPECT_EQ(ImageView(4, 4, 16, kTexFormatDXT1, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageView(4, 4, 8, kTexFormatR16, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageView(4, 4, 8, kTexFormatPacked16, pixels).GetImageData(), pixels);
    EXPECT_EQ(ImageView(4, 4, 16, kTexFormatABGR32, pixels).GetImageData(), pixels);
    EXPECT_EQ(ImageView(0, 4, 16, kTexFormatRGBA32, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageView(4, 4, 16, kTexFormatLuminance8, pixels).GetImageData(), nullptr);
    EXPECT_EQ(ImageView(4, 4, 16, kTexFormatFormat22, pixels).GetImageData(), nullptr);
}

TEST(ImageView, SubImagesClampToTheView)
{
    std::vector<uint8_t> pixels(8 * 8 * 4);
    const ImageView view(8, 8, 32, kTexFormatRGBA32, pixels.data());
    const ImageView sub = view.GetSubImage(-5, 2, 10, 10);
    EXPECT_EQ(sub.GetImageData(), pixels.data() + 2 * 32);
    EXPECT_EQ(sub.GetWidth(), 8);
    EXPECT_EQ(sub.GetHeight(), 6);
    EXPECT_EQ(sub.GetRowBytes(), 32);

    const ImageView inner = view.GetSubImage(3, 1, 2, 2);
    EXPECT_EQ(inner.GetImageData(), pixels.data() + 32 + 12);
    EXPECT_EQ(inner.GetWidth(), 2);

    const ImageView outside = view.GetSubImage(9, 0, 4, 4);
    EXPECT_EQ(outside.GetWidth(), 0);
    EXPECT_EQ(outside.GetImageData(), nullptr);
}

TEST(ImageView, BlitAtClipsToBothImages)
{
    OwnedImage source(4, 4, kTexFormatAlpha8);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.GetRowPtr(y)[x] = static_cast<uint8_t>(10 * y + x);
    OwnedImage destination(8, 8, kTexFormatAlpha8);
    std::memset(destination.GetImageData(), 0xFF, 64);
    BlitImageAt(destination, -2, -2, source);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int expected = (x < 2 && y < 2) ? 10 * (y + 2) + (x + 2) : 0xFF;
            EXPECT_EQ(destination.GetRowPtr(y)[x], expected) << x << "," << y;
        }
    }
    // Converting while placing: Alpha8 into ARGB32 at (7, 7) writes one pixel.
    OwnedImage argb(8, 8, kTexFormatARGB32);
    std::memset(argb.GetImageData(), 0x11, 8 * 8 * 4);
    BlitImageAt(argb, 7, 7, source);
    const uint8_t* last = argb.GetRowPtr(7) + 28;
    EXPECT_EQ(last[0], 0);
    EXPECT_EQ(last[1], 0);
    EXPECT_EQ(argb.GetRowPtr(6)[28], 0x11);

    // Packed16 (no channel record) is placed with its own 2-byte pixels.
    OwnedImage packedSource(1, 1, kTexFormatPacked16);
    packedSource.GetImageData()[0] = 0xAB;
    packedSource.GetImageData()[1] = 0xCD;
    OwnedImage packed(4, 1, kTexFormatPacked16);
    std::memset(packed.GetImageData(), 0, 8);
    BlitImageAt(packed, 3, 0, packedSource);
    EXPECT_EQ(packed.GetImageData()[6], 0xAB);
    EXPECT_EQ(packed.GetImageData()[7], 0xCD);
}

TEST(ImageView, ClearWritesTheSelectedChannels)
{
    OwnedImage argb4444(3, 2, kTexFormatARGB4444);
    std::memset(argb4444.GetImageData(), 0x5A, 12);
    ClearImage(argb4444, ColorRGBA32(255, 0, 0, 128), kClearImageColor | kClearImageAlpha);
    EXPECT_EQ(Word(argb4444, 0, 0), 0x8F00);
    EXPECT_EQ(Word(argb4444, 2, 1), 0x8F00);

    OwnedImage rgb565(2, 2, kTexFormatRGB565);
    std::memset(rgb565.GetImageData(), 0x33, 8);
    ClearImage(rgb565, ColorRGBA32(255, 255, 255, 0), kClearImageAlpha);
    EXPECT_EQ(Word(rgb565, 1, 1), 0x3333);
    ClearImage(rgb565, ColorRGBA32(200, 200, 200, 0), kClearImageColor);
    EXPECT_EQ(Word(rgb565, 0, 0), (25 << 11) | (50 << 5) | 25);

    // Only the alpha byte of RGB24-less RGBA32 pixels changes with the alpha bit alone.
    OwnedImage rgba(1, 1, kTexFormatRGBA32);
    const uint8_t start[4] = {1, 2, 3, 4};
    std::memcpy(rgba.GetImageData(), start, 4);
    ClearImage(rgba, ColorRGBA32(9, 9, 9, 200), kClearImageAlpha);
    EXPECT_EQ(rgba.GetImageData()[0], 1);
    EXPECT_EQ(rgba.GetImageData()[3], 200);

    LogCapture log;
    OwnedImage floats(1, 1, kTexFormatRFloat);
    std::memset(floats.GetImageData(), 0, 4);
    ClearImage(floats, ColorRGBA32(255, 255, 255, 255), kClearImageColor);
    EXPECT_TRUE(log.Contains("Clearing float images not supported in player"));
    EXPECT_EQ(floats.GetImageData()[3], 0);
}

TEST(ImageView, FlipExchangesRows)
{
    OwnedImage image(2, 3, kTexFormatRGB24);
    for (int y = 0; y < 3; ++y)
        std::memset(image.GetRowPtr(y), y + 1, 6);
    FlipImageY(image);
    EXPECT_EQ(image.GetRowPtr(0)[5], 3);
    EXPECT_EQ(image.GetRowPtr(1)[0], 2);
    EXPECT_EQ(image.GetRowPtr(2)[0], 1);

    OwnedImage single(4, 1, kTexFormatRHalf);
    std::memset(single.GetImageData(), 7, 8);
    FlipImageY(single);
    EXPECT_EQ(single.GetImageData()[7], 7);
}

TEST(ImageView, EdgeExtensionRepeatsTheContentBorder)
{
    OwnedImage image(4, 3, kTexFormatAlpha8);
    std::memset(image.GetImageData(), 0, 12);
    image.GetRowPtr(0)[0] = 1;
    image.GetRowPtr(0)[1] = 2;
    image.GetRowPtr(1)[0] = 3;
    image.GetRowPtr(1)[1] = 4;
    ExtendImageEdges(image, 2, 2);
    const uint8_t expected[3][4] = {{1, 2, 2, 2}, {3, 4, 4, 4}, {3, 4, 4, 4}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.GetRowPtr(y)[x], expected[y][x]) << x << "," << y;
}

TEST(ImageView, NormalMapUnpacking)
{
    OwnedImage image(2, 1, kTexFormatARGB32);
    // x = 0, y = 0 gives z = 1; x = 1, y = 1 lies outside the sphere and gives 0.
    const uint8_t pixels[8] = {0, 128, 0, 128, 9, 255, 9, 255};
    std::memcpy(image.GetImageData(), pixels, 8);
    UnpackNormalMapImage(image);
    const uint8_t* p = image.GetImageData();
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 128);
    EXPECT_GE(p[2], 254);
    EXPECT_EQ(p[3], 255);
    EXPECT_EQ(p[4], 255);
    EXPECT_EQ(p[6], 0);
}

TEST(OwnedImage, ReformatReusesLargeEnoughBuffers)
{
    OwnedImage image(64, 64, kTexFormatRGBA32);
    uint8_t* buffer = image.GetImageData();
    image.Reformat(32, 32, kTexFormatRGBA32, false);
    EXPECT_EQ(image.GetImageData(), buffer);
    EXPECT_EQ(image.GetRowBytes(), 128);
    image.Reformat(16, 16, kTexFormatRGBA32, true);
    EXPECT_EQ(image.GetWidth(), 16);

    OwnedImage alpha(16, 16, kTexFormatAlpha8);
    alpha.Reformat(16, 16, kTexFormatRGBA32, false);
    ASSERT_NE(alpha.GetImageData(), nullptr);
    EXPECT_EQ(alpha.GetRowBytes(), 64);
    // The padding after the pixels is zeroed.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(alpha.GetImageData()[16 * 64 + i], 0);

    alpha.Reformat(4, 4, kTexFormatDXT1, false);
    EXPECT_EQ(alpha.GetImageData(), nullptr);
}

TEST(OwnedImage, ResizeAndCopyResampleThePixels)
{
    OwnedImage image(2, 1, kTexFormatAlpha8);
    image.GetImageData()[0] = 10;
    image.GetImageData()[1] = 20;
    image.ResizeTo(4, 1, kTexFormatAlpha8, 1);
    const uint8_t* p = image.GetImageData();
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 10);
    EXPECT_EQ(p[2], 20);
    EXPECT_EQ(p[3], 20);

    OwnedImage copy;
    CopyImageWithReformat(copy, image, false);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetFormat(), kTexFormatAlpha8);
    EXPECT_EQ(std::memcmp(copy.GetImageData(), p, 4), 0);
}
} // namespace
