#include "Runtime/lighting/RendererProbeServices.h"

#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/ReflectionProbes.h"

LightProbeContext MakeLightProbeContext()
{
    LightProbeContext context;
    const LightProbes* probes = GetSceneLightProbes();
    context.hasLightProbeData = probes != nullptr && probes->GetProbeCount() > 0 && probes->GetTetrahedronCount() > 0;
    context.probes = context.hasLightProbeData ? probes : nullptr;
    return context;
}

int32_t FindLightProbeCoords(const LightProbeContext& context, const Vector3f& position, int32_t hintTetIndex,
                             LightProbeCoords& out)
{
    out.weights[0] = out.weights[1] = out.weights[2] = out.weights[3] = 0.0f;
    out.t = 0.0f;
    out.tetIndex = -1;
    if (!context.hasLightProbeData || context.probes == nullptr)
        return -1;
    int32_t hint = hintTetIndex;
    if (!context.probes->m_Data.FindTetrahedron(position, hint, out.weights, out.t))
        return -1;
    out.tetIndex = hint;
    return hint;
}

void FindReflectionProbes(const Transform* anchor, const AABB& worldAABB, AABB& outBounds, int16_t& outIndex0,
                          int16_t& outIndex1)
{
    outBounds = worldAABB;
    outIndex0 = -1;
    outIndex1 = -1;
    const ReflectionProbes* probes = GetReflectionProbesPtr();
    if (probes == nullptr)
        return;
    int32_t anchorIndex = -1, anchorImportance = 0;
    probes->GetAnchor(anchor, worldAABB, outBounds, anchorIndex, anchorImportance);
    RendererReflectionProbeData data;
    probes->ChooseForRenderer(outBounds, anchorIndex, anchorImportance, 1, data);
    outIndex0 = static_cast<int16_t>(data.probes[0].dataIndex);
    outIndex1 = static_cast<int16_t>(data.probes[1].dataIndex);
}

int32_t FindLightProbeProxyVolume(const GameObject* gameObject)
{
    const LightProbeProxyVolumeManager* manager = GetLightProbeProxyVolumeManagerPtr();
    return manager != nullptr ? manager->FindVolumeIndex(gameObject) : -1;
}
