#include "Runtime/lighting/shadows/ShadowCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/foundation/geometry/FrustumGeometry.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"
#include "Runtime/lighting/shadows/ShadowCullingPredicates.h"
#include "Runtime/settings/BuildSettings.h"

namespace {

// m * (p, 1) divided by its w; the origin for a w of (nearly) 0.
Vector3f ProjectClipPoint(const Matrix4x4f& m, const Vector3f& p)
{
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3);
    if (!(std::fabs(w) > 1e-7f))
        return Vector3f(0.0f, 0.0f, 0.0f);
    return m.MultiplyPoint3(p) * (1.0f / w);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The camera's projection from the clip distances, field of view and aspect.
Matrix4x4f MakeCameraProjection(bool orthographic, float orthographicSize, float fieldOfView, float aspect,
                                float nearDistance, float farDistance)
{
    Matrix4x4f projection;
    if (orthographic)
        projection.SetOrtho(-orthographicSize * aspect, orthographicSize * aspect, -orthographicSize, orthographicSize,
                            nearDistance, farDistance);
    else
        projection.SetPerspective(fieldOfView, aspect, nearDistance, farDistance);
    return projection;
}

const Vector3f kClipNormals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0),  Vector3f(0, -1, 0),
                                  Vector3f(0, 1, 0),  Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
// The side planes in the order their shared edges are walked: left, bottom, right, top.
const int kSideCycle[4] = {0, 2, 1, 3};

} // namespace

bool DeviceSupportsShadows()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.hasRenderTextures && caps.hasDepthRenderTextures && caps.hasNativeShadowMap && caps.hasShadowSamplers;
}

ShadowBuildSettings GetShadowBuildSettings()
{
    ShadowBuildSettings settings;
    if (const BuildSettings* build = GetBuildSettingsIfAvailable()) {
        settings.hasShadows = build->hasShadows;
        settings.hasSoftShadows = build->hasSoftShadows;
        settings.dynamicBatching = build->enableDynamicBatching;
    }
    return settings;
}

bool IsShadowRenderingEnabled(bool needsDistance)
{
    // Without stored build settings the defaults hold: shadows on.
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if (build != nullptr && !build->hasShadows)
        return false;
    if (!DeviceSupportsShadows())
        return false;
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadows == 0)
        return false;
    return !needsDistance || quality->GetCurrent().shadowDistance > 0.0f;
}

bool CameraCanRenderShadows(Camera& camera)
{
    if (!IsShadowRenderingEnabled(true))
        return false;
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return projection.Get(0, 2) == 0.0f && projection.Get(1, 2) == 0.0f;
}

float GetShadowSphereFactor(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

bool CalculateShadowCullingSphere(Camera& camera, Vector3f& outCenter, float& inOutRadius)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetCurrent().shadowProjection == 0)
        return false;
    const float c = GetShadowSphereFactor(camera.GetOrthographic(), camera.GetFieldOfView());
    const float distance = inOutRadius;
    const Vector3f forward = NormalizeOrZero(-camera.GetCameraToWorldMatrix().GetAxisZ());
    outCenter = camera.GetCameraToWorldMatrix().GetPosition() + forward * (c * distance);
    inOutRadius = (1.0f - c) * distance;
    return true;
}

void PrepareShadowCulling(Camera& camera, Shader* replacementShader, int32_t replacementTag,
                          const CullingParameters& cameraParameters, ShadowCullData& out)
{
    out = ShadowCullData();
    out.cameraToWorld = camera.GetCameraToWorldMatrix();
    out.worldToClip = camera.GetWorldToClipMatrix();
    out.cullingMatrix = camera.GetCullingMatrix();
    out.cullingMask = camera.GetCullingMask();
    out.cameraPosition = out.cameraToWorld.GetPosition();
    out.viewDirection = NormalizeOrZero(-out.cameraToWorld.GetAxisZ());
    const Rectf viewport = camera.GetScreenViewportRect();
    out.viewportWidth = std::round(viewport.width);
    out.viewportHeight = std::round(viewport.height);
    out.viewportPixelHeight = static_cast<int32_t>(viewport.height);
    out.stereo = cameraParameters.stereo;
    out.orthographic = camera.GetOrthographic();
    out.orthographicSize = camera.GetOrthographicSize();
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.nearClip = camera.GetNear();
    out.farClip = camera.GetFar();
    out.fieldOfView = camera.GetFieldOfView();
    out.aspect = camera.GetAspect();
    out.shadowDistance = camera.GetShadowDistance();
    out.shadowDistanceRatio = out.projectionFar != 0.0f ? out.shadowDistance / out.projectionFar : 1.0f;
    if (out.stereo)
        out.eyeWorldToClip[0] = out.eyeWorldToClip[1] = out.worldToClip;
    out.shadowProjection = MakeCameraProjection(out.orthographic, out.orthographicSize, out.fieldOfView, out.aspect,
                                                out.projectionNear, out.projectionFar);

    // A frustum whose side edges do not run from the camera's position (an oblique or
    // otherwise set projection) is culled as the plain frustum of the clip planes.
    out.cullingWorldToClip = out.worldToClip;
    out.worldToClip.Invert(out.cullingClipToWorld);
    Vector3f corners[8];
    GetFrustumPoints(out.cullingClipToWorld, corners);
    const float farOverNear = out.projectionNear != 0.0f ? out.projectionFar / out.projectionNear : 0.0f;
    bool plain = true;
    for (int i = 0; i < 4 && plain; ++i) {
        const Vector3f expected = out.cameraPosition + (corners[i] - out.cameraPosition) * farOverNear;
        plain = SqrMagnitude(expected - corners[i + 4]) <= 0.01f * SqrMagnitude(corners[i + 4] - corners[i]);
    }
    if (!plain) {
        out.cullingWorldToClip = MakeCameraProjection(out.orthographic, out.orthographicSize, out.fieldOfView,
                                                      out.aspect, out.nearClip, out.farClip) *
                                 camera.GetWorldToCameraMatrix();
        out.cullingWorldToClip.Invert(out.cullingClipToWorld);
    }

    out.hasCullingSphere = false;
    float radius = out.shadowDistance;
    if (CalculateShadowCullingSphere(camera, out.cullingSphereCenter, radius)) {
        out.hasCullingSphere = true;
        out.cullingSphereRadius = radius;
    } else {
        out.cullingSphereCenter = Vector3f(0.0f, 0.0f, 0.0f);
        out.cullingSphereRadius = 1e15f;
    }
    out.cullingSphereRadiusSq = out.cullingSphereRadius * out.cullingSphereRadius;

    float extracted[6][4];
    ExtractProjectionPlanes(out.cullingWorldToClip, extracted);
    for (int i = 0; i < 6; ++i)
        out.frustumPlanes[i] = Plane(extracted[i][0], extracted[i][1], extracted[i][2], extracted[i][3]);
    const Vector3f& forward = out.viewDirection;
    out.depthOffset = Dot(out.cameraPosition, forward);
    out.frustumPlanes[kCullPlaneNear] = Plane(forward, -out.depthOffset - out.nearClip);
    out.frustumPlanes[kCullPlaneFar] = Plane(-forward, out.depthOffset + out.shadowDistance);
    for (int i = 0; i < 6; ++i)
        out.viewFrustumPlanes[i] = out.frustumPlanes[i];
    out.farClipOffset = out.depthOffset + out.farClip;

    const float* distances = camera.GetLayerCullDistances();
    for (int i = 0; i < 32; ++i)
        out.layerCullDistances[i] = distances[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = replacementShader;
    out.replacementTag = replacementShader != nullptr ? replacementTag : -1;
    out.cullingParameters = &cameraParameters;
}

bool MakeShadowEdgePlane(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int lightKind, float nearScale,
                         float farScale, const Vector3f& directionOrPosition, Plane& outPlane)
{
    const Vector3f edge = kClipNormals[a] + kClipNormals[b];
    const Vector3f clip[2] = {edge - kClipNormals[c], edge + kClipNormals[c]};
    Vector3f p[2];
    for (int k = 0; k < 2; ++k) {
        p[k] = ProjectClipPoint(clipToWorld, clip[k]);
        if (!orthographic) {
            const float t = clip[k].z < 0.0f ? nearScale : farScale;
            p[k] = cameraPosition + (p[k] - cameraPosition) * t;
        }
    }
    const Vector3f e = p[1] - p[0];
    const Vector3f sideNormals = frustumPlanes[a].m_Normal + frustumPlanes[b].m_Normal;
    Vector3f n;
    if (lightKind == kShadowLightDirectional) {
        const Vector3f cross = Cross(NormalizeOrZero(e), directionOrPosition);
        const float length = Magnitude(cross);
        if (length < 0.001f)
            return false;
        n = cross / length;
        if (Dot(sideNormals, n) < 0.0f)
            n = -n;
        outPlane = Plane(n, -Dot(n, p[0]));
        return true;
    }
    const Vector3f cross = Cross(e, directionOrPosition - p[0]);
    const float length = Magnitude(cross);
    if (!(length > 0.0f))
        return false;
    n = cross / length;
    float distance = -Dot(n, p[0]);
    if (Dot(sideNormals, n) < 0.0f) {
        n = -n;
        distance = -distance;
    }
    outPlane = Plane(n, distance);
    return true;
}

void CalculateShadowCasterCullingPlanes(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld,
                                        const Vector3f& cameraPosition, int lightKind,
                                        const Vector3f& directionOrPosition, Plane* outPlanes, int& outCount,
                                        const bool* skip, float nearScale, float farScale)
{
    outCount = 0;
    bool facing[6], valid[6];
    for (int i = 0; i < 6; ++i) {
        Plane plane = frustumPlanes[i];
        bool add;
        if (lightKind == kShadowLightDirectional) {
            facing[i] = Dot(plane.m_Normal, directionOrPosition) < 0.0f;
            valid[i] = true;
            add = facing[i];
        } else {
            const float s = plane.GetDistanceToPoint(directionOrPosition);
            if (s <= -0.01f) {
                facing[i] = false;
                valid[i] = true;
                add = false;
            } else {
                facing[i] = true;
                valid[i] = s >= 0.01f;
                if (s < 0.0f)
                    plane.m_Distance -= s;
                add = true;
            }
        }
        if (add && (skip == nullptr || !skip[i])) {
            outPlanes[outCount++] = plane;
            if (outCount == kMaxShadowCasterPlanes)
                return;
        }
    }
    auto tryEdge = [&](int a, int b, int c) {
        if (facing[a] == facing[b] || !valid[a] || !valid[b])
            return false;
        Plane plane;
        if (MakeShadowEdgePlane(orthographic, frustumPlanes, clipToWorld, cameraPosition, a, b, c, lightKind, nearScale,
                                farScale, directionOrPosition, plane))
            outPlanes[outCount++] = plane;
        return outCount == kMaxShadowCasterPlanes;
    };
    // The silhouette edges between neighbouring side planes run from the near to the far
    // plane: the near plane is the third plane across them.
    for (int k = 0; k < 4; ++k) {
        const int a = kSideCycle[k], b = kSideCycle[(k + 1) % 4];
        if (skip != nullptr && skip[a])
            continue;
        if (tryEdge(a, b, kCullPlaneNear))
            return;
    }
    // The edges of the near and far planes with each side plane; the next side plane in the
    // walk lies across them.
    for (int cap : {kCullPlaneNear, kCullPlaneFar}) {
        if (skip != nullptr && skip[cap])
            continue;
        for (int k = 0; k < 4; ++k)
            if (tryEdge(cap, kSideCycle[k], kSideCycle[(k + 1) % 4]))
                return;
    }
}

void PrepareLightShadowCulling(const SharedLightData& light, const ShadowCullData& data, CullingParameters& out,
                               ShadowedLight& record)
{
    const bool directional = light.m_Type == kLightDirectional;
    const Vector3f directionOrPosition = directional ? light.localToWorld.GetAxisZ() : light.GetPosition();
    Plane planes[kMaxShadowCasterPlanes];
    int count = 0;
    CalculateShadowCasterCullingPlanes(data.orthographic, data.frustumPlanes, data.cullingClipToWorld,
                                       data.cameraPosition,
                                       directional ? kShadowLightDirectional : kShadowLightPositional,
                                       directionOrPosition, planes, count, nullptr, 1.0f, data.shadowDistanceRatio);
    out.isOrthographic = data.orthographic;
    out.lodParameters.cameraPosition = data.cameraPosition;
    out.lodParameters.fieldOfView = data.fieldOfView;
    out.lodParameters.orthoSize = data.orthographicSize;
    out.lodParameters.cameraPixelHeight = data.viewportPixelHeight;
    out.lodParameters.isOrthographic = data.orthographic;
    out.SetCullPlanes(planes, count);
    out.cullingMask = data.cullingMask;
    if (directional)
        record.lightDirection = -light.localToWorld.GetAxisZ();
}

bool IsInShadowCullingRange(const ShadowCullData& data, const AABB& bounds)
{
    if (!data.hasCullingSphere)
        return !IsAABBOutsidePlane(bounds, data.frustumPlanes[kCullPlaneFar]);
    if (SqrMagnitude(bounds.m_Center - data.cullingSphereCenter) < data.cullingSphereRadiusSq)
        return true;
    return SqrDistancePointAABB(data.cullingSphereCenter, bounds) < data.cullingSphereRadiusSq;
}

ShadowCasterContext MakeShadowCasterContext(const ShadowCullData& data, const SharedLightData& light)
{
    ShadowCasterContext context;
    context.data = &data;
    // The camera's cull always asks for baked shadows to be left to the lightmaps.
    context.skipLightmapped =
        light.m_Type != kLightArea && light.m_BakedIndex >= 0 && light.m_Lightmapping == kLightmappingMixed;
    context.lightMask = light.m_CullingMask & data.cullingMask;
    return context;
}

bool IsShadowCasterCandidate(const ShadowCasterContext& context, const SceneNode& node, const AABB& bounds)
{
    const BaseRenderer& renderer = *node.renderer;
    if (renderer.GetCastShadows() == 0)
        return false;
    if (context.skipLightmapped && renderer.GetLightmapIndex() < kLightmapIndexNotLightmapped)
        return false;
    const int layer = node.layer & 31;
    if ((context.lightMask & (1u << layer)) == 0)
        return false;
    const ShadowCullData& data = *context.data;
    const float distance = data.layerCullDistances[layer];
    if (distance == 0.0f)
        return true;
    if (data.layerCullSpherical)
        return SqrMagnitude(bounds.m_Center - data.cameraPosition) <= distance * distance;
    return !IsAABBOutsidePlane(bounds, Plane(data.frustumPlanes[kCullPlaneFar].m_Normal, distance + data.depthOffset));
}
