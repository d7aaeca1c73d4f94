// The probe look-ups a renderer's node fill asks of the lighting: light-probe
// interpolation, reflection-probe selection and light-probe proxy volumes. The context says
// whether the scene has probes and the interpolation walks their tetrahedra; the reflection
// probes come from the probe manager's choice and the proxy volumes from their manager.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Vector3.h"

class GameObject;
class LightProbes;
class Transform;
struct LightProbeCoords;

// Built once per node preparation from the lightmap and render settings.
struct LightProbeContext
{
    bool hasLightProbeData = false;
    // The scene's probes while hasLightProbeData is set.
    const LightProbes* probes = nullptr;
};

LightProbeContext MakeLightProbeContext();

// Writes the interpolation coordinates for the position, walking from the hint tetrahedron,
// and returns the tetrahedron found (-1 without light-probe data or on a damaged cell).
int32_t FindLightProbeCoords(const LightProbeContext& context, const Vector3f& position, int32_t hintTetIndex,
                             LightProbeCoords& out);

// The box (moved to the anchor's place for an anchor without a probe) and the per-frame
// indices of the two probes the renderer blends: -1 for a slot of the default reflection.
void FindReflectionProbes(const Transform* anchor, const AABB& worldAABB, AABB& outBounds, int16_t& outIndex0,
                          int16_t& outIndex1);

// Index of the light-probe proxy volume on the game object, -1 without one.
int32_t FindLightProbeProxyVolume(const GameObject* gameObject);
