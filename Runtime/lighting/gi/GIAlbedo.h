// Albedo and emission of the GI systems: each material's meta pass rendered in the system's
// realtime-lightmap UV space at twice the system's size, dilated within its charts and
// halved on the CPU, then turned into the solver's albedo and emissive buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/enlighten/GeoCore.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector4.h"

class Material;
struct Hash128;
struct RadiosityData;

// One renderer of a system: its instance id and lightmap scale-offset inside the system.
struct MetaPassRecord
{
    int32_t rendererInstanceID = 0;
    Vector4f scaleOffset = Vector4f(1, 1, 0, 0);
    Vector4f secondScaleOffset = Vector4f(1, 1, 0, 0);
};

// The last pass of the active subshader whose LightMode is "Meta"; -1 when none.
int32_t FindMetaPass(const Material* material);
// Whether a material of these lightmap flags is drawn: always for albedo; for emission, with
// render flag 2 when it has bit 0, with flag 4 when it has bit 1, and never with bit 2.
bool MetaPassDrawsMaterial(int32_t renderFlags, uint32_t lightmapFlags, bool emissionMode);
void DrawMetaPassObjects(int32_t renderFlags, const MetaPassRecord* records, size_t count, bool emissionMode);
// The meta pass render of the records into image (width x height RGBA8, bottom row first).
bool RenderMetaPassImage(bool emissionMode, int32_t width, int32_t height, const MetaPassRecord* records, size_t count,
                         int32_t renderFlags, dynamic_array<uint8_t>& image);
// dilations passes filling each empty texel with the alpha-weighted mean of its covered
// neighbours (of its chart, when chart ids are given), then downsamples 2x2 halvings
// (channel sums shifted right by 2); the result (size halved that often) goes to destination.
void DilateAndDownsample(const uint8_t* pixels, int32_t width, int32_t height, int32_t downsamples, int32_t dilations,
                         uint8_t* destination, const uint32_t* chartIds);
bool RenderSystemAlbedoAndEmission(const Hash128& guid, bool renderEmission, bool secondEmission);
// The fast emissive colour of a material (sRGB colour, alpha kept) without rendering.
bool UpdateMaterialEmissiveColor(const Geo::GeoGuid& materialGuid, RadiosityData* data, const float colour[4]);
