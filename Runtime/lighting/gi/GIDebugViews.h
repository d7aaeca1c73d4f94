// Diagnostic views of one GI system: a texture of a GI texture type built on demand (albedo,
// emission, solver outputs, input lighting), its preview in screen space with the renderer's
// UV layout, and a wire box around the renderer.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector4.h"

class BaseRenderer;
class Material;
class Texture2D;
struct AABB;

// One input point of a system: its tag (24-bit value with bit 24 set), lit colour
// (r, g, b, 1), its first four floats and two further words.
struct GIInputLightingRecord
{
    uint32_t tag = 0;
    float colour[4] = {0, 0, 0, 1};
    float position[4] = {0, 0, 0, 0};
    uint32_t extra[2] = {0, 0};
};

// The input-lighting texture of n points: width max(1, trunc(sqrt(n))), height
// trunc(n / width + 1); false for n <= 0.
bool GetInputLightingTextureSize(int32_t count, int32_t& width, int32_t& height);
// Zeroed w x h RGBA8 pixels with point i the lit colour of record i (clamped, rounded).
void FillInputLightingPixels(const GIInputLightingRecord* records, size_t count, int32_t width, int32_t height,
                             uint8_t* pixels);

// "Hidden/GIDebug/TextureUV", "Unlit/Color", "Hidden/GIDebug/UV1sAsPositions": made once
// from the shader of that name (null while it is missing).
Material* GetGIDebugMaterial(const char* shaderName);
// "_MainTex", "_StaticUV1", "_Decode_HDR" (97 for emission, 5 for solver output 0 and type 5,
// else -1) and "_ConvertToLinearSpace"; drawing sets the lightmap scale-offsets and the pass.
void SetupTextureUVDebugProperties(Material& material, Texture2D* texture, int32_t textureType);
// The twelve edges of the bounds grown by 1%; the world matrix is restored on every exit.
void DrawBoundsBox(const AABB& bounds);
// The texture framed in screen space (scaled to the screen when scale > 0), with the mesh
// renderer's realtime UV layout over it.
void DrawDebugTexturePreview(Texture2D* texture, int32_t lightmapSlot, const BaseRenderer* renderer,
                             int32_t textureType, float scale);
