// The GI solver's light and environment inputs: the hashes that tell when a light or the
// environment changed, the lights that reach the solver, and the environment cube.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/serialization/transfer/Hash128.h"

class Light;
class Material;

// The light's type, rounded transform (translation left out for directional lights), range,
// cone, colour, intensities and shadow type.
Hash128 ComputeLightHash(const Light& light);
// The listed lights that are enabled, active and whose mode bits (2 for area lights, else
// m_Lightmapping) lie inside the mask.
void CollectGILights(int32_t mask, dynamic_array<Light*>& out);
// The saved properties of the material (names and values; texture references left out),
// its lightmap flags and keywords; zero for none.
Hash128 HashMaterialProperties(const Material* material);
// Zero unless the environment is realtime; else the ambient hash of the render settings.
Hash128 ComputeEnvironmentHash();
// Six faces of n x n float4 texels (+x, -x, +y, -y, +z, -z) of the ambient lighting.
bool RenderEnvironmentCube(uint32_t resolution, float* buffer);
// One face image (texture format 5, 8-bit ARGB, or 6, float ARGB) into the buffer face.
void ConvertEnvironmentFace(const void* pixels, int32_t format, uint32_t resolution, int32_t face, float intensity,
                            float* buffer);
