// LightHalos: draws the halo registry's glow sprites for a camera. Each visible halo is a
// camera-facing square made of a fan of 8 triangles around its centre; halos are gathered
// in blocks of 64, each block written by one geometry job into the frame's dynamic vertex
// buffer, and all of them go out in one triangle-strip draw with the built-in halo shader.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/foundation/containers/dynamic_array.h"

constexpr int kHalosPerBlock = 64;
constexpr int kHaloVerticesPerHalo = 21;
constexpr uint32_t kHaloVertexStride = 24;   // position (3 floats), colour (4 bytes), uv (2 floats)
constexpr uint32_t kHaloVertexChannels = 13; // position, colour, texture coordinate 0
constexpr int kHaloMaterialHideFlags = 61;

struct HaloVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(HaloVertex) == kHaloVertexStride, "halo vertices are 24 bytes");

// One geometry job's share: up to 64 halos with their camera-space depths.
struct HaloBlock : GeometryJobData
{
    HaloManager::Halo halos[kHalosPerBlock];
    float depths[kHalosPerBlock];
    int32_t count = 0;
    Vector3f cameraPosition;
    bool linearColorSpace = false;
};

// The halos in front of the camera (depth <= -size) on a layer of the culling mask, in
// list order, cut into blocks of 64.
void GatherHaloBlocks(const dynamic_array<HaloManager::Halo>& halos, const Matrix4x4f& worldToCamera,
                      uint32_t cullingMask, bool linearColorSpace, dynamic_array<HaloBlock>& blocks);
// The colour of a halo at a depth: full when at least two sizes in front, else faded down
// towards black at one size; converted to linear space when asked.
ColorRGBA32 HaloColorAtDepth(ColorRGBA32 color, float depth, float size, bool linearColorSpace);
// Writes the 21 strip vertices of one halo.
void WriteHaloVertices(const HaloManager::Halo& halo, float depth, const Vector3f& cameraPosition,
                       bool linearColorSpace, HaloVertex* out);
// The geometry job: writes the vertices of every halo of a block, then frees the block
// (made with VorlaNew on the temporary job label).
void HaloGeometryJob(void* data);

// The draw function the halo registry calls for each camera.
void RenderLightHalos(const HaloManager& manager, const CullResults& cullResults, ShaderPassState& passState,
                      const Matrix4x4f& worldToCamera);
// Destroys the halo material (engine clean-up).
void DestroyHaloMaterial();
