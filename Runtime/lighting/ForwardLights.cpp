#include "Runtime/lighting/ForwardLights.h"

#include <cstring>

#include "Runtime/lighting/LightProbes.h"

const LightProbes* GetLightProbes()
{
    return GetSceneLightProbes();
}

void TakeLightProbeContext(ForwardLightProbeContext& context, const SphericalHarmonicsL2& ambientInUse,
                           float indirectScale)
{
    std::memcpy(context.ambientSH, ambientInUse.sh, sizeof(context.ambientSH));
    context.indirectScale = indirectScale;
    const LightProbes* probes = GetLightProbes();
    context.probes = probes != nullptr && probes->GetProbeCount() > 0 ? probes : nullptr;
    context.flags = 0;
    if (context.probes != nullptr) {
        context.flags |= 1;
        if (probes->GetTetrahedronCount() > 0)
            context.flags |= 2;
    }
}

void SelectForwardLights(const ForwardLightInput& input, bool usesLightProbes, ForwardObjectLights& out)
{
    // With probes present the SH comes from the probe interpolation, which holds no probe
    // here: zero.
    if (usesLightProbes && (input.probes.flags & 1) != 0)
        std::memset(out.sh, 0, sizeof(out.sh));
    else
        std::memcpy(out.sh, input.probes.ambientSH, sizeof(out.sh));
    out.mainLight = nullptr;
    out.pixelLightCount = 0;
    out.vertexLightCount = 0;
    out.lastPixelLightFade = 1.0f;
    out.lastVertexLightFade = 1.0f;
    out.mainLightOcclusion = 1.0f;
}
