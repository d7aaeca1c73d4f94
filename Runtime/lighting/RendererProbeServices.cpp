#include "Runtime/lighting/RendererProbeServices.h"

#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/lighting/LightProbes.h"

LightProbeContext MakeLightProbeContext()
{
    LightProbeContext context;
    const LightProbes* probes = GetSceneLightProbes();
    context.hasLightProbeData = probes != nullptr && probes->GetProbeCount() > 0 && probes->GetTetrahedronCount() > 0;
    return context;
}

int32_t FindLightProbeCoords(const LightProbeContext& context, const Vector3f& position, int32_t hintTetIndex,
                             LightProbeCoords& out)
{
    (void)context;
    (void)position;
    (void)hintTetIndex;
    out.weights[0] = out.weights[1] = out.weights[2] = out.weights[3] = 0.0f;
    out.t = 0.0f;
    out.tetIndex = -1;
    return -1;
}

void FindReflectionProbes(const Transform* anchor, const AABB& worldAABB, AABB& outBounds, int16_t& outIndex0,
                          int16_t& outIndex1)
{
    (void)anchor;
    outBounds = worldAABB;
    outIndex0 = -1;
    outIndex1 = -1;
}

int32_t FindLightProbeProxyVolume(const GameObject* gameObject)
{
    (void)gameObject;
    return -1;
}
