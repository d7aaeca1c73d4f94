#include "Runtime/textures/ImageEncoder.h"

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "Runtime/GfxDevice/ImageConversion.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/serialization/filesystem/WriteBytesToFile.h"

namespace {
void PngWriteError(png_structp png, png_const_charp message)
{
    PrintfConsole("libpng error: %s\n", message);
    png_longjmp(png, 1);
}

void PngWriteWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    dynamic_array<uint8_t>& output = *static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    const size_t needed = output.size() + length;
    if (needed > output.capacity()) {
        const size_t grown = output.capacity() + output.capacity() / 2;
        output.Reserve(needed > grown ? needed : grown);
    }
    const size_t start = output.size();
    output.resize_uninitialized(needed);
    std::memcpy(output.data() + start, data, length);
}

void PngFlush(png_structp) {}

// Holds no object with a destructor: libpng errors jump back here.
bool WritePng(const ImageView& image, dynamic_array<uint8_t>& output)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, PngWriteWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &output, PngWrite, PngFlush);
    png_set_compression_level(png, 1);
    const bool rgb = image.GetFormat() == kTexFormatRGB24;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Images are stored bottom row first; the file is top-down.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool EncodeImageToPNG(const ImageView& image, dynamic_array<uint8_t>& output)
{
    if (image.GetImageData() == nullptr)
        return false;
    const TextureFormat target = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    output.Reserve(output.size() + 4096);
    bool written;
    if (image.GetFormat() != target) {
        OwnedImage converted;
        converted.Reformat(image.GetWidth(), image.GetHeight(), target, true);
        BlitImage(converted, image, kConvertOnly);
        written = WritePng(converted, output);
    } else {
        written = WritePng(image, output);
    }
    return written && !output.empty();
}

bool SaveImageAsPNG(const ImageView& image, const char* path)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    if (!EncodeImageToPNG(image, bytes))
        return false;
    return WriteBytesToFile(bytes.data(), bytes.size(), path);
}
