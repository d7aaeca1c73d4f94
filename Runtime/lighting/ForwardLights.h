// What the forward render loop asks of lighting: the per-object light selection, the light
// set-up operations and the probe snapshot. The per-object light set-up is not built yet,
// so every object draws with the ambient SH (or zero with probes) and no main, pixel or
// vertex light.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
// Whether realtime shadows are drawn at all: IsShadowRenderingEnabled.
#include "Runtime/lighting/shadows/ShadowCulling.h"

struct VisibleLight;

class LightProbes;

// The probes of the scene's lightmap settings, null when there are none.
const LightProbes* GetLightProbes();

// What a render loop reads of the ambient and the probes, taken once per loop: the ambient
// SH in use, the indirect scale and the probes (null when there are none).
struct ForwardLightProbeContext
{
    float ambientSH[SphericalHarmonicsL2::kFloatCount] = {};
    float indirectScale = 1.0f;
    const LightProbes* probes = nullptr;
    uint8_t flags = 0; // bit 0 probes present, bit 1 and tetrahedra
};
void TakeLightProbeContext(ForwardLightProbeContext& context, const SphericalHarmonicsL2& ambientInUse,
                           float indirectScale);

// One object's lights (the light pointers follow the record in the loop's byte array).
struct ForwardObjectLights
{
    float sh[SphericalHarmonicsL2::kFloatCount];
    const VisibleLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float lastPixelLightFade;
    float lastVertexLightFade;
    float mainLightOcclusion;

    const VisibleLight* const* Lights() const { return reinterpret_cast<const VisibleLight* const*>(this + 1); }
};

// State bits of ForwardLightInput.
enum ForwardLightInputState : uint8_t
{
    kForwardLightLightmapped = 1,
    kForwardLightVertexLit = 2,
    kForwardLightNoAddPass = 4,
    kForwardLightOnlyDirectional = 8,
};

struct ForwardLightInput
{
    uint8_t state = 0;
    int32_t pixelLightCount = 0;
    ForwardLightProbeContext probes;
};

// Fills the object's record over its visible lights (none here): ambient SH, or zero when
// the object takes its lighting from probes; fades and occlusion 1. The record depends on
// the arguments alone.
void SelectForwardLights(const ForwardLightInput& input, bool usesLightProbes, ForwardObjectLights& out);
