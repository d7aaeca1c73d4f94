#include "Runtime/lighting/shadows/ShadowMatrices.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/foundation/geometry/FrustumGeometry.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/shadows/ShadowCulling.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"

namespace {

// Clip space [-1, 1] to [0, 1] on x, y and z.
Matrix4x4f BiasMatrix()
{
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    bias.SetPosition(Vector3f(0.5f, 0.5f, 0.5f));
    return bias;
}

Vector3f Column(const Matrix4x4f& m, int column)
{
    return Vector3f(m.Get(0, column), m.Get(1, column), m.Get(2, column));
}

void SetColumn(Matrix4x4f& m, int column, const Vector3f& v, float w)
{
    m.Get(0, column) = v.x;
    m.Get(1, column) = v.y;
    m.Get(2, column) = v.z;
    m.Get(3, column) = w;
}

// The cascade count the layout supports: 1, 2 or 4.
int32_t SupportedCascadeCount(int32_t requested)
{
    if (requested >= 4)
        return 4;
    if (requested >= 2)
        return 2;
    return 1;
}

void CollectCasters(ShadowMatricesData& data)
{
    const RenderNodeQueue& queue = *data.casterNodes;
    const RenderNode* nodes = queue.GetNodes();
    const uint32_t nodeCount = queue.GetNodeCount();
    const ShadowCullData& cull = data.cullData;
    ReplacementShaderInfo replacement;
    replacement.shader = cull.replacementShader;
    replacement.tag = cull.replacementTag;
    const bool directional = data.lightType == kLightDirectional;
    MinMaxAABB inView, outOfView;
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const RenderNode& node = nodes[i];
        const int64_t first = static_cast<int64_t>(data.drawEntries.size());
        for (int32_t k = 0; k < node.materialCount; ++k) {
            const SharedMaterialData* material = node.materials[k].sharedMaterialData;
            // Null too when a script destroyed the shader after the nodes were made.
            Shader* const own = material != nullptr ? material->GetLiveShader() : nullptr;
            if (own == nullptr)
                continue;
            const int32_t subShader = GetReplacementSubShaderIndex(own, replacement, material->tags);
            if (subShader < 0)
                continue;
            Shader* shader = replacement.shader != nullptr ? replacement.shader : own;
            int32_t passIndex = 0;
            if (GetShadowCasterPass(shader, subShader, passIndex) == nullptr)
                continue;
            ShadowDrawEntry& entry = data.drawEntries.emplace_back();
            entry.subsetIndex = node.subsetIndices != nullptr ? node.subsetIndices[k] : k;
            entry.subShaderIndex = subShader;
            entry.shader = shader;
            entry.material = material;
        }
        const int64_t end = static_cast<int64_t>(data.drawEntries.size());
        if (end == first)
            continue;
        ShadowCasterEntry& caster = data.casters.emplace_back();
        caster.bounds = &node.worldAABB;
        caster.lodFade = node.lodFade;
        caster.nodeIndex = static_cast<int32_t>(i);
        caster.cascadeMask = 1;
        caster.firstDrawEntry = first;
        caster.endDrawEntry = end;
        const MinMaxAABB box(node.worldAABB);
        if (directional && IntersectAABBPlanes(node.worldAABB, cull.viewFrustumPlanes, 6))
            inView.Encapsulate(box);
        else
            outOfView.Encapsulate(box);
    }
    const MinMaxAABB& bounds = inView.IsValid() ? inView : outOfView;
    data.casterBoundsMin = bounds.m_Min;
    data.casterBoundsMax = bounds.m_Max;
}

void CalculateSpotMatrices(ShadowMatricesData& data)
{
    const SharedLightData& light = *data.light;
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    data.spotView = flip * light.worldToLocal;
    const float nearDistance = std::max(light.m_Shadows.m_NearPlane, std::min(0.01f * light.m_Range, 0.1f));
    const float farDistance = data.lightRange;
    Matrix4x4f& p = data.spotProjection;
    p.SetZero();
    p.Get(0, 0) = p.Get(1, 1) = light.cotanHalfSpotAngle;
    p.Get(2, 2) = (nearDistance + farDistance) / (nearDistance - farDistance);
    p.Get(2, 3) = 2.0f * nearDistance * farDistance / (nearDistance - farDistance);
    p.Get(3, 2) = -1.0f;
    data.worldToShadow[0] = BiasMatrix() * data.spotProjection * data.spotView;
}

void CalculatePointMatrices(ShadowMatricesData& data)
{
    // Rows (right, up, back) of each face: +X, -X, +Y, -Y, +Z, -Z.
    static const float kFaceRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    const SharedLightData& light = *data.light;
    const float nearDistance = std::max(light.m_Shadows.m_NearPlane, std::min(0.1f, 0.01f * light.m_Range));
    Matrix4x4f translate;
    translate.SetTranslate(-data.lightPosition);
    for (int f = 0; f < 6; ++f) {
        const Vector3f right(kFaceRows[f][0][0], kFaceRows[f][0][1], kFaceRows[f][0][2]);
        const Vector3f up(kFaceRows[f][1][0], kFaceRows[f][1][1], kFaceRows[f][1][2]);
        const Vector3f back(kFaceRows[f][2][0], kFaceRows[f][2][1], kFaceRows[f][2][2]);
        Matrix4x4f rotation;
        rotation.SetRows(right, up, back);
        data.faceViews[f] = rotation * translate;
        data.faceDirections[f] = -back;
        data.faceProjections[f].SetPerspective(90.0f, 1.0f, nearDistance, data.lightRange * 1.01f);
    }
}

// The distance scale of the stable fit: how far along the view the sphere of the shadow
// distance reaches at the frustum's corner rays.
float StableDistanceScale(const ShadowMatricesData& data)
{
    Matrix4x4f inverse;
    data.stableProjection.Invert(inverse);
    const float w = inverse.Get(3, 0) + inverse.Get(3, 1) + inverse.Get(3, 2) + inverse.Get(3, 3);
    if (!(w > 1e-7f) || data.cullData.projectionFar == 0.0f)
        return 1.0f;
    const Vector3f corner = inverse.MultiplyPoint3(Vector3f(1.0f, 1.0f, 1.0f)) * (1.0f / w);
    const float kappa = Magnitude(corner) / data.cullData.projectionFar;
    const float c = GetShadowSphereFactor(data.cullData.orthographic, data.cullData.fieldOfView);
    const float k2 = kappa * kappa;
    return (c + std::sqrt(c * c + (1.0f - c) * (1.0f - c) * k2 - c * c * k2)) / k2;
}

void CalculateCascade(ShadowMatricesData& data, int32_t k, const MinMaxAABB& casterBounds, float distanceScale)
{
    ShadowCascadeInfo& cascade = data.cascades[k];
    cascade = ShadowCascadeInfo();
    cascade.sphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
    cascade.sphereRadius = -1.0e9f;
    if (!casterBounds.IsValid())
        return;
    const ShadowCullData& cull = data.cullData;
    const bool stable = data.shadowProjectionMode == 1;
    const float depthRange = cull.projectionFar - cull.projectionNear;
    const float a =
        depthRange != 0.0f ? (cull.shadowDistance * distanceScale - cull.projectionNear) / depthRange : 0.0f;
    if (a <= 1e-5f)
        return;
    Vector3f corners[8];
    if (stable) {
        Matrix4x4f inverse;
        data.stableProjection.Invert(inverse);
        GetFrustumPoints(inverse, corners);
    } else {
        GetFrustumPoints(cull.cullingClipToWorld, corners);
    }
    const float t0 = a * data.splitPercentages[k], t1 = a * data.splitPercentages[k + 1];
    cascade.nearDistance = cull.projectionNear + depthRange * t0;
    cascade.farDistance = cull.projectionNear + depthRange * t1;
    Vector3f slice[8];
    GetFrustumSlicePoints(corners, t0, t1, slice);

    dynamic_array<Vector3f> clipped(kMemLabelTempJobAlloc);
    const MinMaxAABB noReceivers;
    const MinMaxAABB& receivers = data.receiverBounds != nullptr ? *data.receiverBounds : noReceivers;
    if (data.shadowProjectionMode == 0) {
        if (!receivers.IsValid())
            return;
        ClipFrustumToBoxAndExtrude(slice, data.lightDirection, receivers, clipped);
        if (clipped.empty())
            return;
    }

    const Matrix4x4f& lightMatrix = data.light->localToWorld;
    const Vector3f right = Column(lightMatrix, 0), up = Column(lightMatrix, 1), forward = Column(lightMatrix, 2);
    const float h = 0.5f * Magnitude(casterBounds.m_Max - casterBounds.m_Min);
    const Vector3f origin = casterBounds.GetCenter() - data.lightDirection * (h * 1.2f);

    // The depth range over casters and receivers.
    MinMaxAABB all = casterBounds;
    if (receivers.IsValid())
        all.Encapsulate(receivers);
    Vector3f boxCorners[8];
    GetMinMaxAABBCorners(all, boxCorners);
    float dMin = std::numeric_limits<float>::infinity(), dMax = -dMin;
    for (const Vector3f& corner : boxCorners) {
        const float d = Dot(forward, corner - origin);
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
    }
    const float zMid = (dMin + dMax) * 0.5f;
    const float halfDepth = (dMax - dMin) * 0.5f;

    float width, height, centerX, centerY;
    if (stable) {
        Vector3f center;
        float radius;
        CalculateFrustumBoundingSphere(slice, center, radius);
        cascade.farDistance = std::min(std::fabs(center.z) + radius, cull.shadowDistance);
        cascade.sphereCenter = data.stableCameraToWorld.MultiplyPoint3(center);
        cascade.sphereRadius = radius;
        width = height = 2.0f * radius;
        centerX = Dot(right, cascade.sphereCenter - origin);
        centerY = Dot(up, cascade.sphereCenter - origin);
    } else {
        const Vector3f* points = slice;
        size_t count = 8;
        if (data.shadowProjectionMode == 0) {
            points = clipped.data();
            count = clipped.size();
        }
        float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
        for (size_t i = 0; i < count; ++i) {
            const float x = Dot(right, points[i] - origin), y = Dot(up, points[i] - origin);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        width = maxX - minX;
        height = maxY - minY;
        centerX = (minX + maxX) * 0.5f;
        centerY = (minY + maxY) * 0.5f;
    }
    const float tileWidth = static_cast<float>(std::max(data.tileWidth, 1));
    const float tileHeight = static_cast<float>(std::max(data.tileHeight, 1));
    if (data.cascadeCount >= 2) {
        width += width / tileWidth * 10.0f;
        height += height / tileHeight * 10.0f;
    }
    cascade.texelSizeX = width / tileWidth;
    cascade.texelSizeY = height / tileHeight;

    // Whole texels: the light camera moves by texel steps only, so that a still scene's
    // shadow edges do not crawl while the camera turns or moves.
    const Vector3f center = origin + right * centerX + up * centerY + forward * zMid;
    const double fx = cascade.texelSizeX > 0.0f
                          ? std::fmod(static_cast<double>(Dot(center, right)), static_cast<double>(cascade.texelSizeX))
                          : 0.0;
    const double fy = cascade.texelSizeY > 0.0f
                          ? std::fmod(static_cast<double>(Dot(center, up)), static_cast<double>(cascade.texelSizeY))
                          : 0.0;
    const Vector3f snapped =
        center - right * static_cast<float>(fx) - up * static_cast<float>(fy) - forward * (halfDepth * 1.1f);
    Matrix4x4f& cameraToWorld = cascade.lightCameraToWorld;
    SetColumn(cameraToWorld, 0, right, 0.0f);
    SetColumn(cameraToWorld, 1, up, 0.0f);
    SetColumn(cameraToWorld, 2, forward, 0.0f);
    SetColumn(cameraToWorld, 3, snapped, 1.0f);

    cascade.lightNear = halfDepth * 0.1f - std::max(data.nearPlaneOffset, 0.0f);
    cascade.lightFar = halfDepth * 2.2f;
    cascade.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, cascade.lightNear,
                                cascade.lightFar);
    // The light camera looks along its forward axis: its view looks down -z.
    Matrix4x4f lookDown = cameraToWorld;
    SetColumn(lookDown, 2, -forward, 0.0f);
    lookDown.InvertAffineMatrix3D(cascade.view);
    cascade.worldToClip = cascade.projection * cascade.view;
    cascade.worldToShadow = BiasMatrix() * cascade.worldToClip;
    cascade.valid = true;
}

void CalculateDirectionalMatrices(ShadowMatricesData& data)
{
    data.cascadeColumns = data.cascadeCount == 4 || data.cascadeCount == 2 ? 2 : 1;
    data.cascadeRows = data.cascadeCount == 4 ? 2 : 1;
    data.tileWidth = data.width / data.cascadeColumns;
    data.tileHeight = data.height / data.cascadeRows;
    const MinMaxAABB casterBounds(data.casterBoundsMin, data.casterBoundsMax);
    const float distanceScale = data.shadowProjectionMode == 1 ? StableDistanceScale(data) : 1.0f;
    for (int32_t k = 0; k < data.cascadeCount; ++k) {
        CalculateCascade(data, k, casterBounds, distanceScale);
        const ShadowCascadeInfo& cascade = data.cascades[k];
        if (cascade.valid)
            data.worldToShadow[k] = cascade.worldToShadow;
        else
            data.worldToShadow[k].SetIdentity();
        data.splitSpheres[k] = Vector4f(cascade.sphereCenter.x, cascade.sphereCenter.y, cascade.sphereCenter.z,
                                        cascade.sphereRadius * cascade.sphereRadius);
    }
    if (data.cascadeCount > 1 || data.shadowProjectionMode == 1)
        CalculateCascadeCasterMasks(data.casters, data.cascades, data.cascadeCount, data.light->localToWorld,
                                    data.lightDirection, data.cullData, data.shadowProjectionMode);

    // Into the atlas: each valid cascade into its tile; every other slot takes the first
    // valid cascade's matrix. Devices whose render textures keep their rows top first draw
    // each tile turned over inside its own viewport: the receivers' coordinates turn over
    // within the tile, before it is placed.
    Matrix4x4f turnOver;
    if (!GetGraphicsCapabilities().usesOpenGLTextureCoords) {
        turnOver.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
        turnOver.SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    }
    bool valid[kMaxShadowCascades] = {};
    int32_t firstValid = kMaxShadowCascades - 1;
    for (int32_t row = 0; row < data.cascadeRows; ++row)
        for (int32_t column = 0; column < data.cascadeColumns; ++column) {
            const int32_t k = row * data.cascadeColumns + column;
            if (k >= data.cascadeCount || !data.cascades[k].valid) {
                data.worldToShadow[k].SetZero();
                continue;
            }
            Matrix4x4f atlas;
            atlas.SetScale(Vector3f(1.0f / static_cast<float>(data.cascadeColumns),
                                    1.0f / static_cast<float>(data.cascadeRows), 1.0f));
            atlas.SetPosition(Vector3f(static_cast<float>(column) / static_cast<float>(data.cascadeColumns),
                                       static_cast<float>(row) / static_cast<float>(data.cascadeRows), 0.0f));
            data.worldToShadow[k] = atlas * turnOver * data.worldToShadow[k];
            valid[k] = true;
            firstValid = std::min(firstValid, k);
        }
    for (int32_t k = 0; k < kMaxShadowCascades; ++k)
        if (!valid[k] && k != firstValid)
            data.worldToShadow[k] = data.worldToShadow[firstValid];
}

} // namespace

ShadowMatricesData::ShadowMatricesData() : casters(kMemLabelTempJobAlloc), drawEntries(kMemLabelTempJobAlloc)
{
    const float inf = std::numeric_limits<float>::infinity();
    casterBoundsMin = Vector3f(inf, inf, inf);
    casterBoundsMax = Vector3f(-inf, -inf, -inf);
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -inf);
}

void CalculateCascadeSplits(ShadowMatricesData& data)
{
    const ShadowCullData& cull = data.cullData;
    const float nearDistance = cull.nearClip, distance = cull.shadowDistance;
    const bool directional = data.light != nullptr && data.light->m_Type == kLightDirectional;
    int32_t n = 1;
    const QualitySettings* quality = GetQualitySettingsPtr();
    const QualitySetting* level = quality != nullptr ? &quality->GetCurrent() : nullptr;
    if (directional && !cull.orthographic && data.cascadedShadowsForTier && level != nullptr)
        n = SupportedCascadeCount(level->shadowCascades);
    for (float& value : data.splitPercentages)
        value = 0.0f;
    data.cascadeCount = n;
    data.splitDistances[0] = nearDistance;
    data.splitDistances[n] = distance;
    data.splitPercentages[0] = 0.0f;
    data.splitPercentages[n] = 1.0f;
    if (n == 4) {
        data.splitPercentages[1] = level->shadowCascade4Split.x;
        data.splitPercentages[2] = level->shadowCascade4Split.y;
        data.splitPercentages[3] = level->shadowCascade4Split.z;
    } else if (n == 2) {
        data.splitPercentages[1] = level->shadowCascade2Split;
    }
    for (int32_t k = 1; k < n; ++k)
        data.splitDistances[k] = nearDistance + (distance - nearDistance) * data.splitPercentages[k];
    for (int32_t k = n + 1; k <= kMaxShadowCascades; ++k) {
        data.splitDistances[k] = data.splitDistances[k - 1] * 1.01f;
        data.splitPercentages[k] = data.splitPercentages[k - 1] * 1.01f;
    }
}

void CalculateShadowMatricesJob(void* userData)
{
    ShadowMatricesData& data = *static_cast<ShadowMatricesData*>(userData);
    if (data.light == nullptr || data.casterNodes == nullptr)
        return;
    const SharedLightData& light = *data.light;
    data.lightPosition = light.localToWorld.GetPosition();
    data.lightDirection = light.localToWorld.GetAxisZ();
    data.lightRange = light.GetRange();
    data.lightType = light.m_Type;
    data.shadowType = light.m_Shadows.m_Type;
    data.bias = light.m_Shadows.m_Bias;
    data.normalBias = light.m_Shadows.m_NormalBias;
    data.casters.clear();
    data.drawEntries.clear();
    CollectCasters(data);
    if (data.casters.empty())
        return;
    if (data.lightType == kLightDirectional)
        CalculateDirectionalMatrices(data);
    else if (data.lightType == kLightPoint)
        CalculatePointMatrices(data);
    else
        CalculateSpotMatrices(data);
}

void CalculateCascadeCasterMasks(dynamic_array<ShadowCasterEntry>& casters, const ShadowCascadeInfo* cascades,
                                 int32_t cascadeCount, const Matrix4x4f& lightLocalToWorld,
                                 const Vector3f& lightDirection, const ShadowCullData& cullData,
                                 int32_t shadowProjectionMode)
{
    cascadeCount = std::clamp(cascadeCount, 1, kMaxShadowCascades);
    const bool stable = shadowProjectionMode == 1;
    const Vector3f axisX = Column(lightLocalToWorld, 0), axisY = Column(lightLocalToWorld, 1);
    float centerX[kMaxShadowCascades] = {}, centerY[kMaxShadowCascades] = {};
    Plane planes[kMaxShadowCascades][kMaxShadowCasterPlanes];
    int planeCounts[kMaxShadowCascades] = {};
    for (int32_t k = 0; k < cascadeCount; ++k) {
        const ShadowCascadeInfo& cascade = cascades[k];
        if (!cascade.valid)
            continue;
        if (stable) {
            centerX[k] = Dot(axisX, cascade.sphereCenter);
            centerY[k] = Dot(axisY, cascade.sphereCenter);
        }
        if (cascadeCount > 1) {
            Plane frustum[6];
            for (int i = 0; i < 6; ++i)
                frustum[i] = cullData.frustumPlanes[i];
            frustum[kCullPlaneNear].m_Distance -= cascade.nearDistance - cullData.nearClip;
            frustum[kCullPlaneFar].m_Distance += cascade.farDistance - cullData.shadowDistance;
            bool skip[6] = {true, true, true, true, k == 0, k == cascadeCount - 1};
            const float nearScale =
                cullData.projectionNear != 0.0f ? cascade.nearDistance / cullData.projectionNear : 1.0f;
            const float farScale = cullData.projectionFar != 0.0f ? cascade.farDistance / cullData.projectionFar : 1.0f;
            CalculateShadowCasterCullingPlanes(cullData.orthographic, frustum, cullData.cullingClipToWorld,
                                               cullData.cameraPosition, kShadowLightDirectional, lightDirection,
                                               planes[k], planeCounts[k], skip, nearScale, farScale);
        }
    }
    for (ShadowCasterEntry& caster : casters) {
        int32_t mask = (1 << cascadeCount) - 1;
        const AABB& bounds = *caster.bounds;
        if (stable) {
            const float x = Dot(axisX, bounds.m_Center), y = Dot(axisY, bounds.m_Center);
            const float radius = Magnitude(bounds.m_Extent);
            for (int32_t k = 0; k < cascadeCount; ++k) {
                if (!cascades[k].valid)
                    continue;
                const float dx = x - centerX[k], dy = y - centerY[k];
                const float reach = radius + cascades[k].sphereRadius;
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1 << k);
            }
        }
        if (cascadeCount > 1)
            for (int32_t k = 0; k < cascadeCount; ++k)
                if (cascades[k].valid && (mask & (1 << k)) != 0 &&
                    !IntersectAABBPlanes(bounds, planes[k], planeCounts[k]))
                    mask &= ~(1 << k);
        caster.cascadeMask = mask;
    }
}
