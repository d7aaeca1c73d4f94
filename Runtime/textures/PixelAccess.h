// Texel access by format: packing and unpacking of single pixels, bilinear sampling of a
// level, partial decompression of compressed levels, and rectangle reads and writes of
// one level. The texture classes address levels and hand the raw level to these.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/math/Color.h"

// Single pixels. Unsupported formats report an error and leave the pixel or result as is.
void SetPixelColorBytes(uint8_t* pixel, const ColorRGBA32& color, TextureFormat format);
void SetPixelColorFloat(uint8_t* pixel, const ColorRGBA& color, TextureFormat format);
ColorRGBA32 GetPixelColorBytes(const uint8_t* pixel, TextureFormat format);
ColorRGBA GetPixelColorFloat(const uint8_t* pixel, TextureFormat format);

// Bilinear sample of one level (tight rows) at normalised (u, v), no half-texel offset;
// clamp addressing or wrap. Formats that cannot be read give white.
ColorRGBA GetPixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clamp, float u,
                           float v);

// The compressed blocks covering a rectangle of one level decoded into RGBA32. Texel
// (x, y) of the rectangle is at pixels[(x - left) + stripWidth * (y - top)].
struct DecompressedRect
{
    uint8_t* pixels = nullptr; // temporary allocator (label 1)
    int stripWidth = 0;
    int blockSize = 0;
    int left = 0;
    int top = 0;

    const uint8_t* Texel(int x, int y) const
    {
        return pixels + (static_cast<int64_t>(x - left) + static_cast<int64_t>(stripWidth) * (y - top)) * 4;
    }
};
// False (nothing allocated) when the format has no decoder or the rectangle does not lie
// inside the level. PVRTC and ASTC levels are decoded whole.
bool DecompressImageRect(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int rectWidth,
                         int rectHeight, DecompressedRect& result);
void FreeDecompressedRect(DecompressedRect& rect);

// Rectangle writes and reads of one level (tight rows), checked with the errors scripts see.
bool SetImagePixels(uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y, int width,
                    int height, int64_t colorCount, const ColorRGBA* colors);
bool GetImagePixels(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y, int width,
                    int height, ColorRGBA* colors);
bool GetImagePixels32(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, int x, int y,
                      int width, int height, ColorRGBA32* colors);
// One texel, wrapped or clamped into the level; white when it cannot be read.
ColorRGBA GetImagePixel(const uint8_t* data, int levelWidth, int levelHeight, TextureFormat format, bool clamp, int x,
                        int y);

// The compressed formats the rectangle reads and texel reads decode on the CPU (ETC,
// ETC2, ASTC; PVRTC only for whole levels, see GetImagePixels).
bool IsReadableCompressedFormat(TextureFormat format);
