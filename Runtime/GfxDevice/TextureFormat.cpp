#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Vector4.h"

namespace {
const uint8_t kPixelSizes[kTexFormatCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0, 2, 4, 2, 4, 8, 4, 8, 16, 2, 0, 12, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0,  0, 0, 0, 0, 0, 0, 0,
};

typedef PixelFormatDesc D;
constexpr D::Channel kNone = {0, 0, 0};
constexpr D::Channel Bits(int32_t bits, int32_t shift, uint32_t mask)
{
    return {bits, shift, mask};
}
constexpr D::Channel Element(int32_t index)
{
    return {1, index, 1u << index};
}

constexpr D kDescAlpha8 = {D::kInteger, 1, kNone, Bits(8, 0, 0xFF), kNone, kNone, kNone};
constexpr D kDescARGB4444 = {D::kInteger,       2, kNone, Bits(4, 12, 0xF000), Bits(4, 8, 0x0F00), Bits(4, 4, 0x00F0),
                             Bits(4, 0, 0x000F)};
constexpr D kDescRGB24 = {D::kInteger, 3, kNone, kNone, Bits(8, 0, 0xFF), Bits(8, 8, 0xFF00), Bits(8, 16, 0xFF0000)};
constexpr D kDescRGBA32 = {
    D::kInteger, 4, kNone, Bits(8, 24, 0xFF000000), Bits(8, 0, 0xFF), Bits(8, 8, 0xFF00), Bits(8, 16, 0xFF0000)};
constexpr D kDescARGB32 = {
    D::kInteger, 4, kNone, Bits(8, 0, 0xFF), Bits(8, 8, 0xFF00), Bits(8, 16, 0xFF0000), Bits(8, 24, 0xFF000000)};
constexpr D kDescARGBFloat = {D::kFloat, 16, kNone, Element(0), Element(1), Element(2), Element(3)};
constexpr D kDescRGB565 = {D::kInteger, 2, kNone, kNone, Bits(5, 11, 0xF800), Bits(6, 5, 0x07E0), Bits(5, 0, 0x001F)};
constexpr D kDescBGR24 = {D::kInteger, 3, kNone, kNone, Bits(8, 16, 0xFF0000), Bits(8, 8, 0xFF00), Bits(8, 0, 0xFF)};
constexpr D kDescRGBA4444 = {D::kInteger,       2, kNone, Bits(4, 0, 0x000F), Bits(4, 12, 0xF000), Bits(4, 8, 0x0F00),
                             Bits(4, 4, 0x00F0)};
constexpr D kDescBGRA32 = {
    D::kInteger, 4, kNone, Bits(8, 24, 0xFF000000), Bits(8, 16, 0xFF0000), Bits(8, 8, 0xFF00), Bits(8, 0, 0xFF)};
constexpr D kDescRHalf = {D::kHalf, 2, kNone, kNone, Element(0), kNone, kNone};
constexpr D kDescRGHalf = {D::kHalf, 4, kNone, kNone, Element(0), Element(1), kNone};
constexpr D kDescRGBAHalf = {D::kHalf, 8, kNone, Element(3), Element(0), Element(1), Element(2)};
constexpr D kDescRFloat = {D::kFloat, 4, kNone, kNone, Element(0), kNone, kNone};
constexpr D kDescRGFloat = {D::kFloat, 8, kNone, kNone, Element(0), Element(1), kNone};
constexpr D kDescRGBFloat = {D::kFloat, 12, kNone, kNone, Element(0), Element(1), Element(2)};
constexpr D kDescRGBAFloat = {D::kFloat, 16, kNone, Element(3), Element(0), Element(1), Element(2)};
constexpr D kDescABGR32 = {
    D::kInteger, 4, kNone, Bits(8, 0, 0xFF), Bits(8, 24, 0xFF000000), Bits(8, 16, 0xFF0000), Bits(8, 8, 0xFF00)};

int SaturateToInt(int64_t value)
{
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int64_t ImageSize64(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t w = width;
    const int64_t h = height;
    switch (format) {
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return ((w + 3) / 4) * ((h + 3) / 4) * 16;
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return ((w + 3) / 4) * ((h + 3) / 4) * 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        return (std::max<int64_t>(h, 8) * (w < 16 ? 32 : 2 * w) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return (std::max<int64_t>(h, 8) * (w < 8 ? 32 : 4 * w) + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC_RGB4Variant:
        return (std::max<int64_t>(h, 4) * (w < 4 ? 16 : 4 * w) + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
    case kTexFormatETC_RGBA8Variant:
        return (std::max<int64_t>(h, 4) * (w < 4 ? 32 : 8 * w) + 7) / 8;
    case kTexFormatPacked16:
        return w * h * 2;
    default:
        break;
    }
    if (IsASTCFormat(format)) {
        const int64_t n = GetASTCBlockSize(format);
        return ((w + n - 1) / n) * ((h + n - 1) / n) * 16;
    }
    return h * w * GetTextureFormatPixelSize(format);
}
} // namespace

int GetTextureFormatPixelSize(TextureFormat format)
{
    if (format >= 0 && format < kTexFormatCount)
        return kPixelSizes[format];
    if (format == kTexFormatABGR32)
        return 4;
    if (format == kTexFormatLuminance8)
        return 1;
    return 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetTextureFormatPixelSize(format);
}

const PixelFormatDesc& GetPixelFormatDesc(TextureFormat format)
{
    switch (format) {
    case kTexFormatAlpha8:
        return kDescAlpha8;
    case kTexFormatARGB4444:
        return kDescARGB4444;
    case kTexFormatRGB24:
        return kDescRGB24;
    case kTexFormatARGB32:
        return kDescARGB32;
    case kTexFormatARGBFloat:
        return kDescARGBFloat;
    case kTexFormatRGB565:
        return kDescRGB565;
    case kTexFormatBGR24:
        return kDescBGR24;
    case kTexFormatRGBA4444:
        return kDescRGBA4444;
    case kTexFormatBGRA32:
        return kDescBGRA32;
    case kTexFormatRHalf:
        return kDescRHalf;
    case kTexFormatRGHalf:
        return kDescRGHalf;
    case kTexFormatRGBAHalf:
        return kDescRGBAHalf;
    case kTexFormatRFloat:
        return kDescRFloat;
    case kTexFormatRGFloat:
        return kDescRGFloat;
    case kTexFormatRGBFloat:
        return kDescRGBFloat;
    case kTexFormatRGBAFloat:
        return kDescRGBAFloat;
    case kTexFormatABGR32:
        return kDescABGR32;
    default:
        return kDescRGBA32;
    }
}

bool IsValidTextureFormat(TextureFormat format)
{
    return (format >= 1 && format <= 22) || (format >= 30 && format <= 36) || (format >= 41 && format <= 61);
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 9:
    case 11:
    case 12:
    case 13:
    case 14:
    case 17:
    case 20:
    case 31:
    case 33:
    case 36:
    case 46:
    case 47:
    case 61:
        return true;
    default:
        return format >= kTexFormatASTC_RGBA_4x4 && format <= kTexFormatASTC_RGBA_12x12;
    }
}

bool IsFloatFormat(TextureFormat format)
{
    return format == kTexFormatARGBFloat || format == kTexFormatRFloat || format == kTexFormatRGFloat ||
           format == kTexFormatRGBAFloat || format == kTexFormatRGBFloat;
}

int GetASTCBlockSize(TextureFormat format)
{
    static const int kSizes[6] = {4, 5, 6, 8, 10, 12};
    if (!IsASTCFormat(format))
        return 0;
    return kSizes[(format - kTexFormatASTC_RGB_4x4) % 6];
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
           (format >= kTexFormatCrunched28 && format <= kTexFormatATC_RGBA8) ||
           (format >= kTexFormatEAC_R && format <= kTexFormatASTC_RGBA_12x12);
}

int GetTextureFormatBlockSize(TextureFormat format)
{
    if ((format >= 10 && format <= 12) || format == 28 || format == 29 || (format >= 34 && format <= 36) ||
        (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int GetTextureFormatMinDimension(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33 || format == 60 || format == 61)
        return 8;
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int CalculateImageSize(int width, int height, TextureFormat format)
{
    return SaturateToInt(ImageSize64(width, height, format));
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    static const int kNibbleBits[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    uint32_t v = static_cast<uint32_t>(std::max(std::max(width, height), std::max(depth, 1)));
    int bits = 0;
    while (v >= 16) {
        v >>= 4;
        bits += 4;
    }
    return bits + kNibbleBits[v];
}

int CalculateImageMipMapSize(int width, int height, TextureFormat format, int levelCount)
{
    if (width <= 0 || height <= 0 || levelCount <= 0)
        return 0;
    int64_t total = 0;
    for (int i = 0; i < levelCount && total <= INT_MAX; ++i) {
        const int w = i < 31 ? std::max(width >> i, 1) : 1;
        const int h = i < 31 ? std::max(height >> i, 1) : 1;
        total += ImageSize64(w, h, format);
    }
    return SaturateToInt(total);
}

int CalculateMipChainSize(int width, int height, TextureFormat format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount3D(width, height, 1));
}

namespace {
void GetCompressedBlockLayout(TextureFormat format, int& blockBytes, int& dim)
{
    blockBytes = 16;
    switch (format) {
    case kTexFormatDXT1:
    case kTexFormatETC_RGB4:
    case kTexFormatATC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        blockBytes = 8;
        break;
    default:
        break;
    }
    dim = IsASTCFormat(format) ? GetASTCBlockSize(format) : 4;
}
} // namespace

int64_t GetCompressedBlockRowsSize(TextureFormat format, int width, int height)
{
    int blockBytes, dim;
    GetCompressedBlockLayout(format, blockBytes, dim);
    return static_cast<int64_t>((std::max(width, 0) + dim - 1) / dim) * ((std::max(height, 0) + dim - 1) / dim) *
           blockBytes;
}

void CopyCompressedImageRows(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destinationWidth, int destinationHeight, bool clearPadding)
{
    int blockBytes, dim;
    GetCompressedBlockLayout(format, blockBytes, dim);
    const int sourceRows = (sourceHeight + dim - 1) / dim;
    const size_t sourceRowBytes = static_cast<size_t>((sourceWidth + dim - 1) / dim) * blockBytes;
    const size_t destinationRowBytes = static_cast<size_t>((destinationWidth + dim - 1) / dim) * blockBytes;
    for (int row = 0; row < sourceRows; ++row) {
        std::memcpy(destination, source, sourceRowBytes);
        if (clearPadding && destinationRowBytes > sourceRowBytes)
            std::memset(destination + sourceRowBytes, 0, destinationRowBytes - sourceRowBytes);
        source += sourceRowBytes;
        destination += destinationRowBytes;
    }
    if (clearPadding) {
        const int destinationRows = (destinationHeight + dim - 1) / dim;
        for (int row = sourceRows; row < destinationRows; ++row) {
            std::memset(destination, 0, destinationRowBytes);
            destination += destinationRowBytes;
        }
    }
}

Vector4f GetTextureDecodeValues(int lightmapFormat, int colorSpace)
{
    switch (lightmapFormat) {
    case 1:
    case 7:
        return colorSpace == 0 ? Vector4f(2.0f, 0.01f, 0.0f, 0.0f) : Vector4f(4.5947938f, 0.01f, 0.0f, 0.0f);
    case 2:
    case 5:
        return colorSpace == 0 ? Vector4f(5.0f, 1.0f, 0.0f, 0.0f) : Vector4f(34.493244f, 2.2f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesScaled(int lightmapFormat, int colorSpace, float value)
{
    switch (lightmapFormat) {
    case 0:
        return Vector4f(colorSpace == 0 ? value : GammaToLinearSpace(value), 0.01f, 0.0f, 0.0f);
    case 1:
    case 7:
        return Vector4f(colorSpace == 0 ? 2.0f * value : GammaToLinearSpace(2.0f * value), 0.01f, 0.0f, 0.0f);
    case 2:
    case 5:
        if (colorSpace == 0)
            return Vector4f(5.0f * value, 1.0f, 0.0f, 0.0f);
        return Vector4f(34.493244f * GammaToLinearSpace(value), 2.2f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

int GetTextureDataPadding(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetTextureFormatPixelSize(format);
}

bool IsPowerOfTwoSize(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

int NextPowerOfTwo(int value)
{
    if (value <= 1)
        return 1;
    uint32_t v = static_cast<uint32_t>(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v >= 0x7FFFFFFFu ? 0x40000000 : static_cast<int>(v + 1);
}

int GetMipLevelForSize(int width, int height, int targetWidth, int targetHeight)
{
    auto log2 = [](int x) {
        int p = NextPowerOfTwo(x), bits = 0;
        while (p > 1) {
            p >>= 1;
            ++bits;
        }
        return bits;
    };
    return std::max(0, std::max(log2(width) - log2(targetWidth), log2(height) - log2(targetHeight)));
}
