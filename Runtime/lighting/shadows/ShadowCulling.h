// Shadow caster culling: per camera the shadow cull data, per shadowed light the caster
// culling planes built from the view frustum and the light, the caster tests, and the jobs
// that run them over the cull's five renderer lists into each light's caster index lists.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class ActiveLights;
class Camera;
class Matrix4x4f;
class Shader;
class SharedLightData;
struct AABB;
struct CullingParameters;
struct Plane;
struct SceneNode;
struct ShadowCullData;
struct ShadowedLight;
struct Vector3f;

constexpr int kMaxShadowCasterPlanes = 10;
// Light kinds of the caster plane builder.
constexpr int kShadowLightDirectional = 1;
constexpr int kShadowLightPositional = 0;
// Caster culling blocks hold at least this many nodes.
constexpr int32_t kMinimumShadowCasterNodesPerJob = 4096;

// Shadows can be drawn at all: the build has shadows, the device supports them and the
// quality level has them (and, with needsDistance, a shadow distance above 0).
bool IsShadowRenderingEnabled(bool needsDistance);
// What the build settings say of shadows and dynamic batching; all on without stored settings.
struct ShadowBuildSettings
{
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool dynamicBatching = true;
};
ShadowBuildSettings GetShadowBuildSettings();
// Render textures, depth render textures, native shadow maps and shadow samplers.
bool DeviceSupportsShadows();
// The camera can throw shadows: shadows are enabled with a distance and its projection has
// no off-centre terms.
bool CameraCanRenderShadows(Camera& camera);

// The share of the shadow distance the stable fit's sphere centre lies ahead of the camera.
float GetShadowSphereFactor(bool orthographic, float fieldOfView);
// False for close fit; for stable fit the sphere around the view up to the shadow distance
// (radius in: the shadow distance, out: the radius).
bool CalculateShadowCullingSphere(Camera& camera, Vector3f& outCenter, float& inOutRadius);
// Fills every field of the camera's shadow cull data.
void PrepareShadowCulling(Camera& camera, Shader* replacementShader, int32_t replacementTag,
                          const CullingParameters& cameraParameters, ShadowCullData& out);

// The planes outside which nothing throws a shadow into the frustum for a light of the kind
// (direction for directional lights, else the position). Planes marked in skip are left out
// (null: none); near and far scale move the edge points of a perspective frustum along their
// rays from the camera.
void CalculateShadowCasterCullingPlanes(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld,
                                        const Vector3f& cameraPosition, int lightKind,
                                        const Vector3f& directionOrPosition, Plane* outPlanes, int& outCount,
                                        const bool* skip, float nearScale, float farScale);
// The plane through the edge shared by frustum planes a and b (c a third plane across the
// edge) and the light; false when none can be built.
bool MakeShadowEdgePlane(bool orthographic, const Plane* frustumPlanes, const Matrix4x4f& clipToWorld,
                         const Vector3f& cameraPosition, int a, int b, int c, int lightKind, float nearScale,
                         float farScale, const Vector3f& directionOrPosition, Plane& outPlane);
// The light's caster culling parameters (a copy of the camera's made by the caller): its
// planes and the camera's mask and level-of-detail inputs; the reversed direction of a
// directional light.
void PrepareLightShadowCulling(const SharedLightData& light, const ShadowCullData& data, CullingParameters& out,
                               ShadowedLight& record);

// The bounds can throw or receive shadows within the shadow range.
bool IsInShadowCullingRange(const ShadowCullData& data, const AABB& bounds);

// What the caster test of one light reads.
struct ShadowCasterContext
{
    const ShadowCullData* data = nullptr;
    // Lightmapped renderers are no casters of this (mixed, baked) light.
    bool skipLightmapped = false;
    // The light's culling mask and the camera's.
    uint32_t lightMask = 0;
};
// The light and camera's mask, whether lightmapped renderers are skipped.
ShadowCasterContext MakeShadowCasterContext(const ShadowCullData& data, const SharedLightData& light);
// The node's renderer casts shadows, is not skipped as lightmapped, is on a layer of the
// light mask and within its layer's cull distance.
bool IsShadowCasterCandidate(const ShadowCasterContext& context, const SceneNode& node, const AABB& bounds);

// Schedules the caster culling of the first `count` shadowed lights (the directional ones).
void CullDirectionalShadowCasters(int32_t count, const CullingParameters& cameraParameters, const ShadowCullData& data,
                                  const ActiveLights& lights, dynamic_array<ShadowedLight>& shadowed);
// Schedules the caster culling of the shadowed point and spot lights [first, end).
void CullLocalShadowCasters(int32_t first, int32_t end, const CullingParameters& cameraParameters,
                            const ShadowCullData& data, const ActiveLights& lights,
                            dynamic_array<ShadowedLight>& shadowed);
