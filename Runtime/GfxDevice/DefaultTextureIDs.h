// The engine's default texture of each texture dimension (2 2D, 3 volume, 4 cube, 5 2D array,
// 6 any): what shader property lookups bind for a missing texture. Every entry is 0 (no
// texture) until the built-in default textures are created and registered here.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

const int kDefaultTextureDimensionCount = 7;

// The default texture id of the dimension; 0 for a dimension outside 0-6 or not registered.
TextureID GetDefaultTextureID(int32_t dimension);
// Registers (or with 0 forgets) the default texture of a dimension; others are ignored.
void SetDefaultTextureID(int32_t dimension, TextureID texture);
