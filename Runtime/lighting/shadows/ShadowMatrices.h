// The light matrices of one shadow map: the casters' shadow draws, the spot frustum, the six
// faces of a point light, or up to four cascades of a directional light, each fitted to a
// slice of the camera's view up to the shadow distance and packed into one tile of the map.
// ShadowMatricesData is the part of a shadow map's job record these steps read and write.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/MinMaxAABB.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/lighting/shadows/ShadowCullData.h"

class RenderNodeQueue;
class Shader;
class SharedLightData;
class SharedMaterialData;

// A caster node and the range of its draws.
struct ShadowCasterEntry
{
    const AABB* bounds = nullptr;
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    // Bit k: drawn into cascade k.
    int32_t cascadeMask = 1;
    int64_t firstDrawEntry = 0;
    int64_t endDrawEntry = 0;
};

// One material slot of a caster drawn with a shadow-caster pass.
struct ShadowDrawEntry
{
    int32_t subsetIndex = 0;
    int32_t subShaderIndex = 0;
    // The replacement shader when one is set, else the material's.
    Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
};

struct ShadowCascadeInfo
{
    bool valid = false;
    Matrix4x4f lightCameraToWorld;
    Matrix4x4f view;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
    // Before the atlas transform.
    Matrix4x4f worldToShadow;
    Vector3f sphereCenter;
    float sphereRadius = 0.0f;
    // World units per shadow texel.
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    // The view distances the cascade covers.
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

constexpr int kMaxShadowCascades = 4;

struct ShadowMatricesData
{
    ShadowMatricesData();

    // Read.
    const SharedLightData* light = nullptr;
    // What can receive the shadow.
    const MinMaxAABB* receiverBounds = nullptr;
    // 0 close fit, 1 stable fit.
    int32_t shadowProjectionMode = 0;
    int32_t width = 0;
    int32_t height = 0;
    float nearPlaneOffset = 0.0f;
    // Stable fit: the camera's shadowProjection and cameraToWorld.
    Matrix4x4f stableProjection;
    Matrix4x4f stableCameraToWorld;
    ShadowCullData cullData;
    // The caster render nodes, complete before the job runs.
    const RenderNodeQueue* casterNodes = nullptr;
    // The graphics settings allow cascades for the device's tier.
    bool cascadedShadowsForTier = false;

    // Written.
    dynamic_array<ShadowCasterEntry> casters;
    dynamic_array<ShadowDrawEntry> drawEntries;
    Vector3f casterBoundsMin;
    Vector3f casterBoundsMax;
    int32_t lightType = 0;
    float lightRange = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    Vector3f lightPosition;
    Vector3f lightDirection;
    Matrix4x4f worldToShadow[kMaxShadowCascades];
    ShadowCascadeInfo cascades[kMaxShadowCascades];
    // Centre and squared radius per cascade.
    Vector4f splitSpheres[kMaxShadowCascades];
    float splitDistances[kMaxShadowCascades + 1] = {};
    float splitPercentages[kMaxShadowCascades + 1] = {};
    int32_t cascadeColumns = 1;
    int32_t cascadeRows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[6];
    Matrix4x4f faceProjections[6];
    Vector3f faceDirections[6];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
};

// The number of cascades (1, 2 or 4: a quality level's 3 counts as 2) and the split
// distances and fractions of the shadow distance.
void CalculateCascadeSplits(ShadowMatricesData& data);
// The job body (user data: the ShadowMatricesData): light values, casters and draws, then
// the spot, point face or cascade matrices. Without a caster nothing else is computed.
void CalculateShadowMatricesJob(void* userData);
// Per caster the cascades it is drawn into, from the cascades' spheres (stable fit) and the
// slices' caster planes (more than one cascade).
void CalculateCascadeCasterMasks(dynamic_array<ShadowCasterEntry>& casters, const ShadowCascadeInfo* cascades,
                                 int32_t cascadeCount, const Matrix4x4f& lightLocalToWorld,
                                 const Vector3f& lightDirection, const ShadowCullData& cullData,
                                 int32_t shadowProjectionMode);
