#include "Runtime/camera/culling/CullingParameters.h"

#include <algorithm>

#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/lighting/shadows/ShadowCullingPredicates.h"

void PrepareOptimizedPlanes(const Plane* planes, int count, Plane* out)
{
    // The box tests take the planes as they are; the plane extraction already normalised
    // them, so this is a copy kept apart from the camera's planes.
    for (int i = 0; i < count; ++i)
        out[i] = planes[i];
}

void CullingParameters::Init(bool orthographic, const LODParameters& lod, uint32_t mask, const Plane* planes,
                             int planeCount)
{
    isOrthographic = orthographic;
    lodParameters = lod;
    cullingMask = mask;
    SetCullPlanes(planes, planeCount);
    layerCullMode = kLayerCullNone;
}

void CullingParameters::SetCullPlanes(const Plane* planes, int planeCount)
{
    cullingPlaneCount = std::clamp(planeCount, 0, kMaxCullPlanes);
    for (int i = 0; i < cullingPlaneCount; ++i)
        cullingPlanes[i] = planes[i];
    PrepareOptimizedPlanes(cullingPlanes, cullingPlaneCount, optimizedPlanes);
}

namespace {

bool PassesLOD(const CullingParameters& parameters, const SceneNode& node)
{
    if (node.lodMask == 0)
        return true;
    if (node.lodDataIndex >= parameters.lodDataCount)
        return false;
    const LODDataEntry& entry = parameters.lodData[node.lodDataIndex];
    if (entry.activeLODMasks == nullptr || node.lodGroupIndex >= entry.groupCount)
        return false;
    return (entry.activeLODMasks[node.lodGroupIndex] & node.lodMask) != 0;
}

// The layers whose distance test can cull anything: in spherical mode those with a
// distance, in planar mode those whose plane lies nearer than the far plane already tested.
uint32_t LayersWithDistanceTest(const CullingParameters& parameters)
{
    if (parameters.layerCullMode == kLayerCullNone)
        return 0;
    const bool spherical = parameters.layerCullMode == kLayerCullSpherical;
    const bool hasFar = parameters.cullingPlaneCount > kCullPlaneFar;
    const Plane& far = parameters.optimizedPlanes[kCullPlaneFar];
    const bool farAlongAxis = hasFar && far.m_Normal.x == parameters.layerCullNormal.x &&
                              far.m_Normal.y == parameters.layerCullNormal.y &&
                              far.m_Normal.z == parameters.layerCullNormal.z;
    uint32_t layers = 0;
    for (int layer = 0; layer < 32; ++layer) {
        const float distance = parameters.layerCullDistances[layer];
        const bool needed = spherical ? distance != 0.0f : !(farAlongAxis && distance >= far.m_Distance);
        if (needed)
            layers |= 1u << layer;
    }
    return layers;
}

} // namespace

int32_t CullNodeList(const CullingParameters& parameters, int32_t list, int32_t begin, int32_t end, int32_t* out)
{
    const CullingInputList& input = parameters.input[list];
    const uint32_t distanceLayers = LayersWithDistanceTest(parameters);
    int32_t kept = 0;
    for (int32_t i = begin; i < end; ++i) {
        const SceneNode& node = input.nodes[i];
        if (!IsNodeInCullingMask(node, parameters) || !PassesLOD(parameters, node))
            continue;
        const AABB& box = input.bounds[i];
        if (!IntersectAABBPlanes(box, parameters.optimizedPlanes, parameters.cullingPlaneCount))
            continue;
        if ((distanceLayers & (1u << (node.layer & 31))) != 0 && !IsNodeInLayerCullDistance(node, box, parameters))
            continue;
        out[kept++] = i;
    }
    if (parameters.customCull != nullptr)
        kept = std::clamp(parameters.customCull(parameters.customCullUserData, parameters, list, out, kept), 0, kept);
    return kept;
}
