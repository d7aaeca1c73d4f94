// Walkers that call a per-texel callback over every texel of a texture's CPU pixels (2D,
// cube faces with the texel's direction, volumes and arrays), the creators of cube and
// array objects, and the start-up state of the built-in texture set.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/Texture2DArray.h"
#include "Runtime/textures/Texture3D.h"

// callback(texture, pixel, x, y, width, height) for every texel of level 0, rows first in
// memory. The walk covers the CPU copy's own size (not the GPU size, which may be larger);
// a texture without pixels is not walked. PixelType uint16_t steps by even byte counts.
template <class PixelType, class Callback> void FillTexture2DPixels(Texture2D& texture, Callback callback)
{
    texture.UnshareTextureData();
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || !data->HasData())
        return;
    const int width = data->GetWidth(), height = data->GetHeight();
    int step = GetTextureFormatPixelSize(data->GetFormat());
    if (sizeof(PixelType) == 2)
        step &= ~1;
    uint8_t* row = data->GetData();
    for (int y = 0; y < height; ++y, row += static_cast<size_t>(width) * step) {
        uint8_t* pixel = row;
        for (int x = 0; x < width; ++x, pixel += step)
            callback(texture, reinterpret_cast<PixelType*>(pixel), x, y, width, height);
    }
}
template <class Callback> void FillTexture2D(Texture2D& texture, Callback callback)
{
    FillTexture2DPixels<uint8_t>(texture, callback);
}
template <class Callback> void FillTexture2D16(Texture2D& texture, Callback callback)
{
    FillTexture2DPixels<uint16_t>(texture, callback);
}

// The direction of a cube texel at corner-aligned face coordinates s, t in [-1, 1].
Vector3f CubemapFaceDirection(int face, float s, float t);

// callback(pixel, direction) for every texel of level 0 of the six faces, face 0 first.
template <class Callback> void FillCubemap(Cubemap& cubemap, Callback callback)
{
    cubemap.UnshareTextureData();
    SharedTextureData* data = cubemap.GetTextureData();
    if (data == nullptr || !data->HasData() || data->GetImageCount() < 6)
        return;
    const int width = data->GetWidth(), height = data->GetHeight();
    const int step = GetTextureFormatPixelSize(data->GetFormat());
    for (int face = 0; face < 6; ++face) {
        uint8_t* pixel = data->GetData() + static_cast<size_t>(face) * data->GetImageSize();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x, pixel += step)
                callback(pixel, CubemapFaceDirection(face, 2.0f * x / width - 1.0f, 2.0f * y / height - 1.0f));
        }
    }
}

// callback(pixel, x, y, z, width, height, depth) for every texel of level 0 (slice 0 of
// the levels of an array's slices), z outermost.
template <class Callback>
void FillLayeredPixels(uint8_t* data, int width, int height, int depth, size_t layerStride, TextureFormat format,
                       Callback callback)
{
    if (data == nullptr)
        return;
    const int step = GetTextureFormatPixelSize(format);
    for (int z = 0; z < depth; ++z) {
        uint8_t* pixel = data + static_cast<size_t>(z) * layerStride;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, pixel += step)
                callback(pixel, x, y, z, width, height, depth);
    }
}
template <class Callback> void FillTexture3D(Texture3D& texture, Callback callback)
{
    const int width = texture.GetGPUWidth(), height = texture.GetGPUHeight();
    FillLayeredPixels(texture.GetVolumeData(), width, height, texture.GetDepth(),
                      static_cast<size_t>(width) * height * GetTextureFormatPixelSize(texture.GetTextureFormat()),
                      texture.GetTextureFormat(), callback);
}
template <class Callback> void FillTexture2DArray(Texture2DArray& texture, Callback callback)
{
    FillLayeredPixels(texture.GetSliceData(), texture.GetDataWidth(), texture.GetDataHeight(), texture.GetDepth(),
                      static_cast<size_t>(texture.GetSliceSize()), texture.GetTextureFormat(), callback);
}

// New objects with a run-time instance id, reset and awoken with the mode.
Cubemap* CreateCubemapObject(int awakeMode, MemoryLabel label);
Texture2DArray* CreateTexture2DArrayObject(int awakeMode, MemoryLabel label);

// A record of the built-in texture set: (texture, reserved, dimension, property) with the
// start-up values (0, 0, 6, -1).
struct BuiltinTextureRecord
{
    int32_t texture;
    int32_t reserved;
    int32_t dimension;
    int32_t property;
};
const int kBuiltinTextureRecordCount = 7;
const BuiltinTextureRecord* GetBuiltinTextureRecords();

// The xorshift generator the random-rotation texture draws from, seeded at start-up.
struct BuiltinTextureRandom
{
    uint32_t x, y, z, w;
    uint32_t Next();
};
BuiltinTextureRandom& GetBuiltinTextureRandom();
