// Pixel layouts of textures and images, their storage sizes and channel records.
#pragma once

#include <cstdint>

struct Vector4f;

typedef int32_t TextureFormat;

enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatPacked16 = 21,
    kTexFormatFormat22 = 22,
    kTexFormatRGBFloat = 23,
    kTexFormatCrunched28 = 28,
    kTexFormatCrunched29 = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_5x5 = 49,
    kTexFormatASTC_RGB_6x6 = 50,
    kTexFormatASTC_RGB_8x8 = 51,
    kTexFormatASTC_RGB_10x10 = 52,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_5x5 = 55,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_8x8 = 57,
    kTexFormatASTC_RGBA_10x10 = 58,
    kTexFormatASTC_RGBA_12x12 = 59,
    kTexFormatETC_RGB4Variant = 60,
    kTexFormatETC_RGBA8Variant = 61,
    kTexFormatCount = 62,
    // Internal layouts known to image views and the pixel converters only.
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
};

// Channel-layout record of an uncompressed format. Integer kinds locate each channel by
// bit count, shift and mask in the little-endian pixel word; float kinds store
// (1, element index, 1 << index). A channel with bit count 0 is absent.
struct PixelFormatDesc
{
    enum Kind : int32_t
    {
        kInteger = 1,
        kFloat = 256,
        kHalf = 65536,
    };
    struct Channel
    {
        int32_t bits;
        int32_t shift;
        uint32_t mask;
    };
    int32_t kind;
    int32_t bytesPerPixel;
    Channel luminance;
    Channel a;
    Channel r;
    Channel g;
    Channel b;
};

int GetTextureFormatPixelSize(TextureFormat format);
int GetRowBytesFromWidthAndFormat(int width, TextureFormat format);
inline int GetImageBufferPadding(TextureFormat)
{
    return 16;
}
const PixelFormatDesc& GetPixelFormatDesc(TextureFormat format);

bool IsValidTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
inline bool IsHalfFormat(TextureFormat format)
{
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
}
bool IsFloatFormat(TextureFormat format);
inline bool IsASTCFormat(TextureFormat format)
{
    return format >= kTexFormatASTC_RGB_4x4 && format <= kTexFormatASTC_RGBA_12x12;
}
// Block side of an ASTC value (4, 5, 6, 8, 10 or 12); 0 for other formats.
int GetASTCBlockSize(TextureFormat format);
// The compressed families: DXT, Crunch, PVRTC, ETC, ATC, EAC, ETC2 and ASTC.
bool IsCompressedTextureFormat(TextureFormat format);

int GetTextureFormatBlockSize(TextureFormat format);
int GetTextureFormatMinDimension(TextureFormat format);

// Sizes are computed in 64 bits and saturate at INT32_MAX, so that huge chains are
// refused by the callers' limits instead of wrapping.
int CalculateImageSize(int width, int height, TextureFormat format);
int CalculateMipMapCount3D(int width, int height, int depth);
int CalculateImageMipMapSize(int width, int height, TextureFormat format, int levelCount);
int CalculateMipChainSize(int width, int height, TextureFormat format);

// Bytes of the whole block rows CopyCompressedImageRows reads (or writes) for a level.
int64_t GetCompressedBlockRowsSize(TextureFormat format, int width, int height);

// Copies the block rows of one compressed level into a larger block-aligned buffer,
// zeroing the rest of each row and the rows below when clearPadding is set.
void CopyCompressedImageRows(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight,
                             uint8_t* destination, int destinationWidth, int destinationHeight, bool clearPadding);

// Shader decode vector of colour encoded in a texture (lightmap format, colour space
// when rendering in linear space, else 0).
Vector4f GetTextureDecodeValues(int lightmapFormat, int colorSpace);
Vector4f GetTextureDecodeValuesScaled(int lightmapFormat, int colorSpace, float value);
// Bytes kept after a texture's data for reads past its end: one pixel, none for compressed formats.
int GetTextureDataPadding(TextureFormat format);
// Power-of-two sizes; the mip level at which a size comes down to a target size.
bool IsPowerOfTwoSize(int value);
int NextPowerOfTwo(int value);
int GetMipLevelForSize(int width, int height, int targetWidth, int targetHeight);

// Dimensions of a device texture.
enum TextureDimension
{
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDim2DArray = 5,
};
