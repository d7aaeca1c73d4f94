// What one camera's cull keeps for culling shadow casters: the view frustum cut at the
// shadow distance, the shadow culling sphere of the stable fit, the camera's layer cull
// distances and its matrices. Made in temporary job memory by the camera's cull and held by
// its cull results until they are released; jobs only read it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector3.h"

class Shader;
struct CullingParameters;

struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    // The inverse of cullingWorldToClip.
    Matrix4x4f cullingClipToWorld;
    // The camera's world-to-clip matrix, or one rebuilt from its clip planes when the
    // camera's frustum is not a plain pyramid from its position.
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f worldToClip;
    // Per eye, filled only for stereo.
    Matrix4x4f eyeWorldToClip[2];
    // The camera's projection between projectionNear and projectionFar.
    Matrix4x4f shadowProjection;
    Matrix4x4f cullingMatrix;
    uint32_t cullingMask = 0;
    Vector3f cameraPosition;
    // Unit forward direction; zero for a degenerate camera matrix.
    Vector3f viewDirection;
    float viewportWidth = 0.0f;
    float viewportHeight = 0.0f;
    bool stereo = false;
    bool orthographic = false;
    float orthographicSize = 0.0f;
    int32_t viewportPixelHeight = 0;
    // dot(cameraPosition, viewDirection).
    float depthOffset = 0.0f;
    // The frustum planes as first built (left, right, bottom, top, near, far).
    Plane viewFrustumPlanes[6];
    // The same; the far plane at the shadow distance.
    Plane frustumPlanes[6];
    float farClipOffset = 0.0f;
    Vector3f cullingSphereCenter;
    // 1e15 without a sphere.
    float cullingSphereRadius = 1e15f;
    float cullingSphereRadiusSq = 1e30f;
    bool hasCullingSphere = false;
    // min(far clip, the quality level's shadow distance).
    float shadowDistance = 0.0f;
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    // shadowDistance / projectionFar.
    float shadowDistanceRatio = 1.0f;
    // 0 for a layer without a distance.
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
    const CullingParameters* cullingParameters = nullptr;
};
