// The textures the engine builds in code once the graphics device exists: white, black,
// grey, red and normal-map fills, ramps and falloffs, dither masks, a random-rotation and a
// specular lookup, and the default texture of each dimension. They are bound to the
// device's built-in texture properties and live until shut-down.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

class Texture2D;
class Cubemap;
struct ShaderTextureRecord;

// Called for every texel of level 0 (bytes of one pixel; 16-bit formats as uint16_t).
typedef void (*BuiltinPixelFunction)(Texture2D& texture, uint8_t* pixel, int x, int y, int width, int height);

// A new 2D texture with a run-time instance id, reset and awoken with the mode.
Texture2D* CreateTexture2DObject(int awakeMode, MemoryLabel label);
// A hidden, filled and uploaded 2D texture (the mip chain rebuilt from level 0 with mip maps).
Texture2D* CreateBuiltinTexture2D(const char* name, int width, int height, TextureFormat format,
                                  BuiltinPixelFunction pixel, int colorSpace, bool mipMaps);

// Creates the set once; later calls do nothing.
void InitializeBuiltinTextures();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloTexture();
Cubemap* GetBlackCubeTexture();
TextureID GetBlackTextureID();
TextureID GetBlackCubeTextureID();
// The "default TexEnvs" property value of a dimension (0-6); a value without texture outside.
const ShaderTextureRecord& GetDefaultTexEnv(int32_t dimension);

// The pixel rules, also used by the tests.
uint16_t BuiltinAttenuationValue(int texel, bool sixteenBit);
uint8_t BuiltinHaloAlpha(int x, int y, int width, int height);
// The 16 dither patterns of 4x4 bytes.
void BuildBuiltinDitherPatterns(uint8_t (&bytes)[256]);
