#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "Runtime/textures/ImageDecoder.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/testing/ConsoleCapture.h"
#include "Runtime/textures/tests/TestJpeg.h"

namespace {
// ---- test files written with the libraries directly ----

void AppendBytes(png_structp png, png_bytep data, size_t length)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

struct PngSpec
{
    int width;
    int height;
    int bitDepth;
    int colorType;
    std::vector<png_color> palette;
    std::vector<uint8_t> transparency;
};

// rows: packed rows as libpng expects them, top row first.
std::vector<uint8_t> WriteTestPng(const PngSpec& spec, const std::vector<std::vector<uint8_t>>& rows)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "writing the test PNG failed";
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.transparency.empty())
        png_set_tRNS(png, info, spec.transparency.data(), static_cast<int>(spec.transparency.size()), nullptr);
    png_write_info(png, info);
    for (const std::vector<uint8_t>& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

template <class Decoder>
bool DecodeBytes(const std::vector<uint8_t>& bytes, TextureFormat format, std::vector<uint8_t>& pixels, int& width,
                 int& height)
{
    Decoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    if (decoder.IsFailed())
        return false;
    const int bytesPerPixel = GetTextureFormatPixelSize(format);
    pixels.assign(static_cast<size_t>(width) * height * bytesPerPixel, 0xCD);
    decoder.Decode(pixels.data(), width * bytesPerPixel, true, format);
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    return !decoder.IsFailed();
}

TEST(PngDecoding, GreyOneBitAndPalettedImages)
{
    // 8x2 grey, 1 bit per pixel: top row white/black alternating, bottom row black.
    const std::vector<uint8_t> grey = WriteTestPng({8, 2, 1, PNG_COLOR_TYPE_GRAY, {}, {}}, {{0xAA}, {0x00}});
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeBytes<PngDecoder>(grey, kTexFormatARGB32, pixels, width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 2);
    // Flipped: the picture's top row is the last row.
    const uint8_t* top = &pixels[8 * 4];
    EXPECT_EQ(std::vector<uint8_t>(top, top + 8), (std::vector<uint8_t>{255, 255, 255, 255, 255, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 0}));

    // Paletted with tRNS: entry 1 is half transparent green.
    const std::vector<uint8_t> paletted =
        WriteTestPng({2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{255, 0, 0}, {0, 255, 0}}, {255, 128}}, {{0, 1}});
    ASSERT_TRUE(DecodeBytes<PngDecoder>(paletted, kTexFormatRGBA32, pixels, width, height));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128}));
    ASSERT_TRUE(DecodeBytes<PngDecoder>(paletted, kTexFormatBGRA32, pixels, width, height));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0, 0, 255, 255, 0, 255, 0, 128}));
    ASSERT_TRUE(DecodeBytes<PngDecoder>(paletted, kTexFormatARGB32, pixels, width, height));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 255, 0, 0, 128, 0, 255, 0}));

    // 16-bit RGB into RGBA32: channels reduced to 8 bits, opaque alpha added.
    const std::vector<uint8_t> deep =
        WriteTestPng({1, 1, 16, PNG_COLOR_TYPE_RGB, {}, {}}, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}});
    ASSERT_TRUE(DecodeBytes<PngDecoder>(deep, kTexFormatRGBA32, pixels, width, height));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0x12, 0x56, 0x9A, 255}));
}

TEST(PngDecoding, FailuresLeaveNoPixelsAndZeroSizes)
{
    const std::vector<uint8_t> png = WriteTestPng({4, 4, 8, PNG_COLOR_TYPE_RGB, {}, {}},
                                                  std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(12, 7)));
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        const std::vector<uint8_t> truncated(png.begin(), png.begin() + png.size() - 20);
        EXPECT_FALSE(DecodeBytes<PngDecoder>(truncated, kTexFormatRGBA32, pixels, width, height));
        EXPECT_NE(console.Text().find("Read Error"), std::string::npos) << console.Text();
        EXPECT_EQ(width, 0);
    }
    // RGB24 is not a PNG destination format.
    EXPECT_FALSE(DecodeBytes<PngDecoder>(png, kTexFormatRGB24, pixels, width, height));
    EXPECT_EQ(pixels, std::vector<uint8_t>(48, 0xCD));
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        const std::vector<uint8_t> junk = {1, 2, 3};
        EXPECT_FALSE(DecodeBytes<PngDecoder>(junk, kTexFormatRGBA32, pixels, width, height));
        EXPECT_EQ(height, 0);
    }
    PngDecoder nothing;
    nothing.SetMemorySource(nullptr, 10);
    EXPECT_TRUE(nothing.IsFailed());
}

TEST(JpegDecoding, WholeAndTruncatedFiles)
{
    const std::vector<uint8_t> jpeg = WriteTestJpeg(16, 16);
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB24, pixels, width, height));
    EXPECT_EQ(width, 16);
    // Flipped: the red top half of the picture is in the last rows.
    EXPECT_GT(pixels[15 * 16 * 3], 200);
    EXPECT_LT(pixels[15 * 16 * 3 + 2], 40);
    EXPECT_GT(pixels[2], 200);

    ASSERT_TRUE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatARGB32, pixels, width, height));
    EXPECT_EQ(pixels[0], 255);
    EXPECT_GT(pixels[3], 200);
    ASSERT_TRUE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatBGRA32, pixels, width, height));
    EXPECT_GT(pixels[0], 200);
    EXPECT_EQ(pixels[3], 255);

    // A truncated file ends at the appended end-of-image marker and still decodes.
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        const std::vector<uint8_t> large = WriteTestJpeg(64, 64);
        const std::vector<uint8_t> truncated(large.begin(), large.end() - large.size() / 4);
        EXPECT_TRUE(DecodeBytes<JpegDecoder>(truncated, kTexFormatRGB24, pixels, width, height)) << console.Text();
        EXPECT_EQ(height, 64);
        EXPECT_NE(console.Text().find("premature end of data segment"), std::string::npos) << console.Text();
    }
    {
        ConsoleCapture console(ConsoleCapture::kAllOutput);
        EXPECT_FALSE(DecodeBytes<JpegDecoder>({1, 2, 3}, kTexFormatRGB24, pixels, width, height));
        EXPECT_FALSE(console.Text().empty()); // the library's message goes to the console
        EXPECT_EQ(width, 0);
    }
    EXPECT_FALSE(DecodeBytes<JpegDecoder>(jpeg, kTexFormatRGB565, pixels, width, height));
}

TEST(PngEncoding, ColourTypeFollowsAlphaAndRowsAreTopDown)
{
    OwnedImage rgb565(2, 2, kTexFormatRGB565);
    const uint16_t words[4] = {0xF800, 0xF800, 0x001F, 0x001F}; // bottom row red, top row blue
    std::memcpy(rgb565.GetImageData(), words, 8);
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(EncodeImageToPNG(rgb565, bytes));
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[25], PNG_COLOR_TYPE_RGB); // IHDR colour type
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(DecodeBytes<PngDecoder>(std::vector<uint8_t>(bytes.begin(), bytes.end()), kTexFormatRGBA32, pixels,
                                        width, height));
    // Decoding flips back: memory row 0 is red again.
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 8, pixels.begin() + 12), (std::vector<uint8_t>{0, 0, 255, 255}));

    OwnedImage argb4444(1, 1, kTexFormatARGB4444);
    const uint16_t word = 0x8F00;
    std::memcpy(argb4444.GetImageData(), &word, 2);
    dynamic_array<uint8_t> alpha;
    ASSERT_TRUE(EncodeImageToPNG(argb4444, alpha));
    EXPECT_EQ(alpha[25], PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_TRUE(DecodeBytes<PngDecoder>(std::vector<uint8_t>(alpha.begin(), alpha.end()), kTexFormatRGBA32, pixels,
                                        width, height));
    EXPECT_EQ(pixels, (std::vector<uint8_t>{255, 0, 0, 136}));
}

TEST(PngEncoding, SaveWritesTheFile)
{
    OwnedImage image(3, 3, kTexFormatRGB24);
    std::memset(image.GetImageData(), 90, 27);
    const std::string path = ::testing::TempDir() + "vorla_saved_image.png";
    ASSERT_TRUE(SaveImageAsPNG(image, path.c_str()));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8u);
    std::fclose(file);
    std::remove(path.c_str());
    EXPECT_EQ(png_sig_cmp(signature, 0, 8), 0);
    EXPECT_FALSE(SaveImageAsPNG(image, "/nonexistent-folder/x.png"));
}
} // namespace
