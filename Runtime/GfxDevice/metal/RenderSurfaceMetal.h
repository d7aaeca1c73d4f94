// The Metal device's render-surface records and texture records, and its format tables.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLTexture;

// Device flag: the surface is drawn single-sampled into its resolve textures.
const int32_t kMetalSurfaceResolvedFlag = 1 << 2;

// Each texture pointer holds one reference of its own.
struct RenderSurfaceMetal : RenderSurface
{
    MTLTexture* texture; // multisampled when samples >= 2
    int32_t deviceFlags;
    MTLTexture* secondTexture; // colour: the resolve texture; depth: the stencil texture
};

struct RenderSurfaceMetalDepth : RenderSurfaceMetal
{
    int32_t depthFormat; // 0 none, 1 depth, 2 depth with stencil
    MTLTexture* resolvedDepth;
    MTLTexture* resolvedStencil;
};

// One registered texture id's record.
struct TextureMetal
{
    MTLTexture* texture;
    uint32_t word;
    uint8_t filter; // 0 point, 1 bilinear, 2 trilinear
    uint8_t wrap;   // 0 repeat, 1 clamp
    uint8_t anisotropy;
    uint8_t flags;
};

// Texture format to pixel format (sRGB column when asked and the format has one; 0 when
// not supported) and the format the data is converted to before upload.
uint32_t MetalPixelFormatForTexture(int textureFormat, bool sRGB, int* convertedFormat);
// Render-texture format to pixel format (0 none).
uint32_t MetalPixelFormatForRenderTexture(int renderTextureFormat, bool sRGB);
// The texture format pixels of a pixel format read back as.
int MetalReadbackFormat(uint32_t pixelFormat);
// The texture format whose bytes a pixel format holds (0 when none).
int MetalTextureFormatOfPixelFormat(uint32_t pixelFormat);
