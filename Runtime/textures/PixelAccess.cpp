#include "Runtime/textures/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const char kSetFormatError[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
const char kGetFormatError[] = "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, "
                               "RGBAFloat, RGBAHalf or one of supported compressed formats.";
const ColorRGBA kWhite(1.0f, 1.0f, 1.0f, 1.0f);

uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}
float LoadFloat(const uint8_t* p, int index)
{
    float v;
    std::memcpy(&v, p + index * 4, 4);
    return v;
}
void StoreFloat(uint8_t* p, int index, float v)
{
    std::memcpy(p + index * 4, &v, 4);
}
float LoadHalf(const uint8_t* p, int index)
{
    return HalfToFloat(Load16(p + index * 2));
}
void StoreHalf(uint8_t* p, int index, float v)
{
    Store16(p + index * 2, FloatToHalfTruncated(v));
}

// Channels present in the half and float formats (1, 2, 3 or 4), 0 for others.
int HalfChannels(TextureFormat format)
{
    switch (format) {
    case kTexFormatRHalf:
        return 1;
    case kTexFormatRGHalf:
        return 2;
    case kTexFormatRGBAHalf:
        return 4;
    default:
        return 0;
    }
}
int FloatChannels(TextureFormat format)
{
    switch (format) {
    case kTexFormatRFloat:
        return 1;
    case kTexFormatRGFloat:
        return 2;
    case kTexFormatRGBFloat:
        return 3;
    case kTexFormatRGBAFloat:
        return 4;
    default:
        return 0;
    }
}

uint8_t ToByte(float v)
{
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(v * 255.0f + 0.5f));
}
uint32_t ToBits(float v, int maximum)
{
    if (!(v >= 0.0f))
        return 0;
    if (v > 1.0f)
        return static_cast<uint32_t>(maximum);
    return static_cast<uint32_t>(static_cast<int>(v * static_cast<float>(maximum) + 0.5f));
}

// The byte formats' packing, shared by the 8-bit and float writers. False for others.
bool StoreBytes(uint8_t* p, const ColorRGBA32& c, TextureFormat format)
{
    switch (format) {
    case kTexFormatAlpha8:
        p[0] = c.a;
        return true;
    case kTexFormatRGB24:
        p[0] = c.r, p[1] = c.g, p[2] = c.b;
        return true;
    case kTexFormatBGR24:
        p[0] = c.b, p[1] = c.g, p[2] = c.r;
        return true;
    case kTexFormatRGBA32:
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        return true;
    case kTexFormatARGB32:
        p[0] = c.a, p[1] = c.r, p[2] = c.g, p[3] = c.b;
        return true;
    case kTexFormatBGRA32:
        p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = c.a;
        return true;
    case kTexFormatABGR32:
        p[0] = c.a, p[1] = c.b, p[2] = c.g, p[3] = c.r;
        return true;
    default:
        return false;
    }
}

// Writes the present channels of the half and float formats (ARGBFloat aside); reports
// every other format.
void StoreWide(uint8_t* p, const ColorRGBA& c, TextureFormat format)
{
    if (const int halves = HalfChannels(format)) {
        for (int i = 0; i < halves; ++i)
            StoreHalf(p, i, c[i]);
    } else if (const int floats = FloatChannels(format)) {
        for (int i = 0; i < floats; ++i)
            StoreFloat(p, i, c[i]);
    } else {
        ErrorString(kSetFormatError);
    }
}

// Reads a byte format; false for others.
bool LoadBytes(const uint8_t* p, TextureFormat format, ColorRGBA32& c)
{
    switch (format) {
    case kTexFormatAlpha8:
        c = ColorRGBA32(255, 255, 255, p[0]);
        return true;
    case kTexFormatRGB24:
        c = ColorRGBA32(p[0], p[1], p[2], 255);
        return true;
    case kTexFormatBGR24:
        c = ColorRGBA32(p[2], p[1], p[0], 255);
        return true;
    case kTexFormatRGBA32:
        c = ColorRGBA32(p[0], p[1], p[2], p[3]);
        return true;
    case kTexFormatARGB32:
        c = ColorRGBA32(p[1], p[2], p[3], p[0]);
        return true;
    case kTexFormatBGRA32:
        c = ColorRGBA32(p[2], p[1], p[0], p[3]);
        return true;
    default:
        return false;
    }
}

// Reads the half and float formats; false for others. Missing channels read as 1.
bool LoadWide(const uint8_t* p, TextureFormat format, ColorRGBA& c)
{
    if (format == kTexFormatARGBFloat) {
        c = ColorRGBA(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0));
        return true;
    }
    const int halves = HalfChannels(format), floats = FloatChannels(format);
    const int channels = std::max(halves, floats);
    if (channels == 0)
        return false;
    c = kWhite;
    for (int i = 0; i < channels; ++i)
        c[i] = halves > 0 ? LoadHalf(p, i) : LoadFloat(p, i);
    return true;
}

bool TryGetPixelColorFloat(const uint8_t* p, TextureFormat format, ColorRGBA& c)
{
    ColorRGBA32 bytes;
    if (LoadBytes(p, format, bytes)) {
        c = ColorRGBA(bytes.r / 255.0f, bytes.g / 255.0f, bytes.b / 255.0f, bytes.a / 255.0f);
        return true;
    }
    if (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444) {
        const uint32_t v = Load16(p);
        const float k = 1.0f / 15.0f;
        const float f3 = static_cast<float>((v >> 12) & 15) * k, f2 = static_cast<float>((v >> 8) & 15) * k;
        const float f1 = static_cast<float>((v >> 4) & 15) * k, f0 = static_cast<float>(v & 15) * k;
        c = format == kTexFormatARGB4444 ? ColorRGBA(f2, f1, f0, f3) : ColorRGBA(f3, f2, f1, f0);
        return true;
    }
    if (format == kTexFormatRGB565) {
        const uint32_t v = Load16(p);
        c = ColorRGBA(static_cast<float>(v >> 11) * 0.032258064f, static_cast<float>((v >> 5) & 63) * 0.015873017f,
                      static_cast<float>(v & 31) * 0.032258064f, 1.0f);
        return true;
    }
    return LoadWide(p, format, c);
}

bool TryGetPixelColorBytes(const uint8_t* p, TextureFormat format, ColorRGBA32& c)
{
    if (LoadBytes(p, format, c))
        return true;
    if (format == kTexFormatARGB4444 || format == kTexFormatRGBA4444) {
        const uint32_t v = Load16(p);
        const uint8_t f3 = static_cast<uint8_t>(((v >> 12) & 15) * 17), f2 = static_cast<uint8_t>(((v >> 8) & 15) * 17);
        const uint8_t f1 = static_cast<uint8_t>(((v >> 4) & 15) * 17), f0 = static_cast<uint8_t>((v & 15) * 17);
        c = format == kTexFormatARGB4444 ? ColorRGBA32(f2, f1, f0, f3) : ColorRGBA32(f3, f2, f1, f0);
        return true;
    }
    if (format == kTexFormatRGB565) {
        const uint32_t v = Load16(p);
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        c = ColorRGBA32(static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
                        static_cast<uint8_t>((b << 3) | (b >> 2)), 255);
        return true;
    }
    ColorRGBA f;
    if (!LoadWide(p, format, f))
        return false;
    c = ColorRGBA32(ToByte(f.r), ToByte(f.g), ToByte(f.b), ToByte(f.a));
    return true;
}

// Block formats the sampler refuses (no CPU decoder): DXT, Crunch, PVRTC, ATC and EAC.
bool IsUnsampledBlockFormat(TextureFormat format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || format == kTexFormatCrunched28 ||
           format == kTexFormatCrunched29 || (format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4) ||
           format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8 ||
           (format >= kTexFormatEAC_R && format <= kTexFormatEAC_RG_SIGNED);
}

bool IsPVRTCFormat(TextureFormat format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// A coordinate wrapped into [0, size) or clamped to [0, size - 1].
int AddressTexel(int64_t c, int size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (clamp)
        return static_cast<int>(std::min<int64_t>(std::max<int64_t>(c, 0), size - 1));
    int64_t m = c % size;
    if (m < 0)
        m += size;
    return static_cast<int>(m);
}

// Sample positions far outside any texture are held at +-2^30 so that the conversions
// to integers stay defined.
float LimitSamplePosition(float x)
{
    const float limit = 1073741824.0f;
    return std::min(std::max(x, -limit), limit);
}

// floor as the sampler takes it: negatives by subtracting just under 1 before truncation.
int64_t SampleFloor(float x)
{
    return static_cast<int64_t>(x >= 0.0f ? x : x - 0.99999994f);
}

// Bounds of a rectangle of a level; reports the last condition that holds.
bool CheckRectangle(int x, int y, int width, int height, int levelWidth, int levelHeight)
{
    char message[256];
    message[0] = '\0';
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    if (static_cast<int64_t>(x) + width > levelWidth)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, width,
                      levelWidth);
    if (static_cast<int64_t>(y) + height > levelHeight)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, height,
                      levelHeight);
    if (message[0] == '\0')
        return true;
    ErrorString(message);
    return false;
}

bool IsRectangleReadFormat(TextureFormat format)
{
    switch (format) {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

bool IsRectangleWriteFormat(TextureFormat format)
{
    switch (format) {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatRHalf:
    case kTexFormatRGHalf:
    case kTexFormatRGBAHalf:
    case kTexFormatRFloat:
    case kTexFormatRGFloat:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}

// visit(index in the rectangle, pixel) for each texel of a rectangle of a level of tight rows.
template <class Byte, class Visit>
void ForEachTexel(Byte* data, int levelWidth, TextureFormat format, int x, int y, int width, int height, Visit visit)
{
    const int pixelSize = GetTextureFormatPixelSize(format);
    const size_t rowBytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(levelWidth, format));
    for (int r = 0; r < height; ++r) {
        Byte* p = data + static_cast<size_t>(y + r) * rowBytes + static_cast<size_t>(x) * pixelSize;
        for (int c = 0; c < width; ++c, p += pixelSize)
            visit(static_cast<size_t>(r) * width + c, p);
    }
}

// The shared part of the two rectangle reads: checks, then each texel handed to emit as
// (destination index, pixel pointer or decoded RGBA32 bytes, decoded?).
template <class Emit>
bool ReadRectangle(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y, int width,
                   int height, Emit emit)
{
    if (width <= 0 || height <= 0) {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (!CheckRectangle(x, y, width, height, levelWidth, levelHeight))
        return false;
    const bool wholeLevel = x == 0 && y == 0 && width == levelWidth && height == levelHeight;
    if (IsCompressedTextureFormat(format)) {
        DecompressedRect rect;
        if (!(IsReadableCompressedFormat(format) || (IsPVRTCFormat(format) && wholeLevel)) ||
            !DecompressImageRect(data, levelWidth, levelHeight, format, x, y, width, height, rect)) {
            ErrorString(kGetFormatError);
            return false;
        }
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                emit(static_cast<size_t>(r) * width + c, rect.Texel(x + c, y + r), true);
        FreeDecompressedRect(rect);
        return true;
    }
    if (!IsRectangleReadFormat(format) || data == nullptr) {
        ErrorString(kGetFormatError);
        return false;
    }
    ForEachTexel(data, levelWidth, format, x, y, width, height, [&](size_t i, const uint8_t* p) { emit(i, p, false); });
    return true;
}
} // namespace

void SetPixelColorBytes(uint8_t* p, const ColorRGBA32& c, TextureFormat format)
{
    if (StoreBytes(p, c, format))
        return;
    switch (format) {
    case kTexFormatARGB4444:
        Store16(p, ((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4));
        return;
    case kTexFormatRGBA4444:
        Store16(p, ((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4));
        return;
    case kTexFormatRGB565:
        Store16(p, ((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
        return;
    default:
        break;
    }
    const float k = 1.0f / 255.0f;
    StoreWide(p, ColorRGBA(c.r * k, c.g * k, c.b * k, c.a * k), format);
}

void SetPixelColorFloat(uint8_t* p, const ColorRGBA& c, TextureFormat format)
{
    if (StoreBytes(p, ColorRGBA32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)), format))
        return;
    switch (format) {
    case kTexFormatARGB4444:
        Store16(p, (ToBits(c.a, 15) << 12) | (ToBits(c.r, 15) << 8) | (ToBits(c.g, 15) << 4) | ToBits(c.b, 15));
        return;
    case kTexFormatRGBA4444:
        Store16(p, (ToBits(c.r, 15) << 12) | (ToBits(c.g, 15) << 8) | (ToBits(c.b, 15) << 4) | ToBits(c.a, 15));
        return;
    case kTexFormatRGB565:
        Store16(p, (ToBits(c.r, 31) << 11) | (ToBits(c.g, 63) << 5) | ToBits(c.b, 31));
        return;
    case kTexFormatARGBFloat:
        StoreFloat(p, 0, c.a), StoreFloat(p, 1, c.r), StoreFloat(p, 2, c.g), StoreFloat(p, 3, c.b);
        return;
    default:
        break;
    }
    StoreWide(p, c, format);
}

ColorRGBA32 GetPixelColorBytes(const uint8_t* p, TextureFormat format)
{
    ColorRGBA32 c;
    if (!TryGetPixelColorBytes(p, format, c))
        ErrorString(kGetFormatError);
    return c;
}

ColorRGBA GetPixelColorFloat(const uint8_t* p, TextureFormat format)
{
    ColorRGBA c;
    if (!TryGetPixelColorFloat(p, format, c))
        ErrorString(kGetFormatError);
    return c;
}

bool IsReadableCompressedFormat(TextureFormat format)
{
    return format == kTexFormatETC_RGB4 || (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8) ||
           IsASTCFormat(format);
}

bool DecompressImageRect(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int rectWidth,
                         int rectHeight, DecompressedRect& result)
{
    result = DecompressedRect();
    if (data == nullptr || width <= 0 || height <= 0 || rectWidth <= 0 || rectHeight <= 0 || x < 0 || y < 0 ||
        static_cast<int64_t>(x) + rectWidth > width || static_cast<int64_t>(y) + rectHeight > height)
        return false;
    const size_t levelBytes = static_cast<size_t>(CalculateImageSize(width, height, format));
    // PVRTC blocks depend on their neighbours, and ASTC blocks are not one texel tall:
    // such levels are decoded whole.
    if (IsPVRTCFormat(format) || IsASTCFormat(format)) {
        uint8_t* pixels = static_cast<uint8_t*>(
            VORLA_MALLOC_NULL(kMemLabelTempAlloc, static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
        if (pixels == nullptr)
            return false;
        if (!DecompressBlocks(format, width, height, data, levelBytes, width, height, pixels)) {
            VORLA_FREE(kMemLabelTempAlloc, pixels);
            return false;
        }
        result.pixels = pixels;
        result.stripWidth = result.blockSize = width;
        return true;
    }
    const int b = GetTextureFormatBlockSize(format);
    const int left = x / b * b, top = y / b * b;
    const int right = (x + rectWidth + b - 1) / b * b, bottom = (y + rectHeight + b - 1) / b * b;
    const int strip = right - left;
    uint8_t* pixels = static_cast<uint8_t*>(
        VORLA_MALLOC_NULL(kMemLabelTempAlloc, static_cast<size_t>(strip) * static_cast<size_t>(bottom - top) * 4));
    if (pixels == nullptr)
        return false;
    for (int row = top; row < bottom; row += b) {
        const size_t offset = static_cast<size_t>(CalculateImageSize(left, b, format)) +
                              static_cast<size_t>(CalculateImageSize(std::max(width, b), row, format));
        if (offset >= levelBytes || !DecompressBlocks(format, strip, b, data + offset, levelBytes - offset, strip, b,
                                                      pixels + static_cast<size_t>(row - top) * strip * 4)) {
            VORLA_FREE(kMemLabelTempAlloc, pixels);
            return false;
        }
    }
    result.pixels = pixels;
    result.stripWidth = strip;
    result.blockSize = b;
    result.left = left;
    result.top = top;
    return true;
}

void FreeDecompressedRect(DecompressedRect& rect)
{
    if (rect.pixels != nullptr)
        VORLA_FREE(kMemLabelTempAlloc, rect.pixels);
    rect.pixels = nullptr;
}

ColorRGBA GetImagePixel(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, bool clamp, int x,
                        int y)
{
    x = AddressTexel(x, levelWidth, clamp);
    y = AddressTexel(y, levelHeight, clamp);
    if (IsCompressedTextureFormat(format)) {
        DecompressedRect rect;
        if (!IsReadableCompressedFormat(format) ||
            !DecompressImageRect(data, levelWidth, levelHeight, format, x, y, 1, 1, rect)) {
            ErrorString(kGetFormatError);
            return kWhite;
        }
        const uint8_t* t = rect.Texel(x, y);
        const ColorRGBA c(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
        FreeDecompressedRect(rect);
        return c;
    }
    if (data == nullptr || levelWidth <= 0 || levelHeight <= 0)
        return kWhite;
    const uint8_t* p = data + static_cast<size_t>(y) * GetRowBytesFromWidthAndFormat(levelWidth, format) +
                       static_cast<size_t>(x) * GetTextureFormatPixelSize(format);
    ColorRGBA c;
    if (!TryGetPixelColorFloat(p, format, c)) {
        ErrorString(kGetFormatError);
        return kWhite;
    }
    return c;
}

ColorRGBA GetPixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                           float v)
{
    // A NaN or infinite coordinate samples as 0.
    if (!std::isfinite(u))
        u = 0.0f;
    if (!std::isfinite(v))
        v = 0.0f;
    if (IsUnsampledBlockFormat(format)) {
        ErrorString(kGetFormatError);
        return kWhite;
    }
    if (width <= 0 || height <= 0 || data == nullptr)
        return kWhite;
    const float x = LimitSamplePosition(static_cast<float>(width) * u);
    const float y = LimitSamplePosition(static_cast<float>(height) * v);
    const int64_t x0 = SampleFloor(x), y0 = SampleFloor(y);
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    ColorRGBA c[4];
    if (IsCompressedTextureFormat(format)) {
        DecompressedRect rect;
        if (x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height &&
            DecompressImageRect(data, width, height, format, static_cast<int>(x0), static_cast<int>(y0), 2, 2, rect)) {
            for (int i = 0; i < 4; ++i) {
                const uint8_t* t = rect.Texel(static_cast<int>(x0) + (i & 1), static_cast<int>(y0) + (i >> 1));
                c[i] = ColorRGBA(t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f);
            }
            FreeDecompressedRect(rect);
        } else {
            for (int i = 0; i < 4; ++i)
                c[i] = GetImagePixel(data, width, height, format, clamp, AddressTexel(x0 + (i & 1), width, clamp),
                                     AddressTexel(y0 + (i >> 1), height, clamp));
        }
    } else {
        const int pixelSize = GetTextureFormatPixelSize(format);
        const size_t rowBytes = static_cast<size_t>(GetRowBytesFromWidthAndFormat(width, format));
        bool readable = true;
        for (int i = 0; i < 4; ++i) {
            const int tx = AddressTexel(x0 + (i & 1), width, clamp), ty = AddressTexel(y0 + (i >> 1), height, clamp);
            if (!TryGetPixelColorFloat(data + ty * rowBytes + static_cast<size_t>(tx) * pixelSize, format, c[i])) {
                ErrorString(kGetFormatError);
                readable = false;
            }
        }
        if (!readable)
            return kWhite;
    }
    ColorRGBA result;
    for (int k = 0; k < 4; ++k)
        result[k] = (c[0][k] * (1.0f - fx) + c[1][k] * fx) * (1.0f - fy) + (c[2][k] * (1.0f - fx) + c[3][k] * fx) * fy;
    return result;
}

bool SetImagePixels(uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y, int width,
                    int height, int64_t colorCount, const ColorRGBA* colors)
{
    if (IsCompressedTextureFormat(format)) {
        ErrorString(kSetFormatError);
        return false;
    }
    if (width <= 0 || height <= 0) {
        ErrorString("Width and height must be positive");
        return false;
    }
    if (colorCount < static_cast<int64_t>(width) * height || colors == nullptr) {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || static_cast<int64_t>(x) + width > levelWidth ||
        static_cast<int64_t>(y) + height > levelHeight) {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsRectangleWriteFormat(format) || data == nullptr) {
        ErrorString(kSetFormatError);
        return false;
    }
    ForEachTexel(data, levelWidth, format, x, y, width, height,
                 [&](size_t i, uint8_t* p) { SetPixelColorFloat(p, colors[i], format); });
    return true;
}

bool GetImagePixels(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y, int width,
                    int height, ColorRGBA* colors)
{
    return ReadRectangle(data, levelWidth, levelHeight, format, x, y, width, height,
                         [&](size_t i, const uint8_t* p, bool decoded) {
                             if (decoded)
                                 colors[i] = ColorRGBA(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
                             else
                                 TryGetPixelColorFloat(p, format, colors[i]);
                         });
}

bool GetImagePixels32(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y,
                      int width, int height, ColorRGBA32* colors)
{
    return ReadRectangle(data, levelWidth, levelHeight, format, x, y, width, height,
                         [&](size_t i, const uint8_t* p, bool decoded) {
                             if (decoded)
                                 colors[i] = ColorRGBA32(p[0], p[1], p[2], p[3]);
                             else
                                 TryGetPixelColorBytes(p, format, colors[i]);
                         });
}
