// The probe look-ups a renderer's node fill asks of the lighting: light-probe
// interpolation, reflection-probe selection and light-probe proxy volumes. The context says
// whether the scene has probes and the interpolation walks their tetrahedra; reflection
// probes and proxy volumes are not built yet, so those searches report "none".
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

// The box and the two probes to blend for a renderer: the world box and -1, -1 without
// reflection probes.
void FindReflectionProbes(const Transform* anchor, const AABB& worldAABB, AABB& outBounds, int16_t& outIndex0,
                          int16_t& outIndex1);

// Index of the light-probe proxy volume on the game object, -1 without one.
int32_t FindLightProbeProxyVolume(const GameObject* gameObject);
