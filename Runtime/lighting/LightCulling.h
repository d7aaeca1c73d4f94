// The light step of a camera's cull and the lighting data a shared renderer scene keeps:
// the active lights (one record per directional light and per point or spot light that
// reaches the view), the shadowed lights, the light assignment over a render-node queue
// and the reflection-probe snapshot.
#pragma once

#include <cstdint>

#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

class Light;
class RenderNodeQueue;
class SharedLightData;
class Texture;
struct ShadowCullData;

// What a record keeps of a light's cookie texture (TextureID 0 without a cookie).
struct LightCookieInfo
{
    int32_t textureID = 0;
    int32_t dimension = 0;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    int32_t width = 0;
    int32_t height = 0;
    Vector4f decodeValues{0.0f, 0.0f, 0.0f, 0.0f};
};

// One light a camera uses: its shared data (one reference held, released with the set)
// and what the camera's cull found out about it.
struct ActiveLight
{
    SharedLightData* light = nullptr;
    int32_t shadowedLightIndex = -1;
    bool shadowsInView = false;
    bool visible = false;
    // 2 for area lights; 0 when not baked; 1 for mixed lighting; else 2.
    int32_t lightmapBakeType = 0;
    uint32_t cullingMask = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    AABB bounds;
    // Per eye, in viewport units.
    Rectf screenRects[2];
    bool stereo = false;
    bool hasCookie = false;
    LightCookieInfo cookie;
    int32_t renderMode = 0;
    int32_t lightType = 0;
    // Index in the camera's point and spot list.
    int32_t lightIndex = -1;
    Vector3f position;
    float range = 0.0f;
    float luminance = 0.0f;
    bool offscreen = false;
    float fade = 1.0f;
};

// A camera's lights, in the order: main directional, the other directional lights,
// visible spot, visible point, off-screen spot, off-screen point lights.
class ActiveLights
{
public:
    ActiveLights();
    ~ActiveLights();
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;

    // Replaces this set by a copy of the other, one more reference on each light's data.
    void CopyFrom(const ActiveLights& other);
    // Drops every light (and its reference) and zeroes the counts.
    void Clear();

    dynamic_array<ActiveLight> lights;
    bool hasMainLight = false;
    int32_t directionalCount = 0;
    int32_t visibleSpotCount = 0;
    int32_t visiblePointCount = 0;
    int32_t offScreenSpotCount = 0;
    int32_t offScreenPointCount = 0;
    bool hasShadowedDirectional = false;
    // Bounding sphere (position, radius) of each of the camera's point and spot lights.
    dynamic_array<Vector4f> spheres;
};

// An active light that casts shadows: the parameters its casters are culled with, the
// casters of the five renderer lists (label 2 arrays, positions in each list) and the fence
// of its caster culling, which is to be waited on before the lists are read.
struct ShadowedLight
{
    int32_t activeLightIndex = -1;
    CullingParameters casterCullingParameters;
    int32_t* casterIndices[kCullListCount] = {};
    int32_t casterCounts[kCullListCount] = {};
    JobGroupHandle cullFence;
    // Directional lights: minus the light's forward axis.
    Vector3f lightDirection;
};

// Frees the shadowed lights' index arrays and empties the list.
void FreeShadowedLights(dynamic_array<ShadowedLight>& lights);

// What the light step reads of the camera's cull.
struct LightCullingInput
{
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t renderingPath = 0;
    const Plane* cullingPlanes = nullptr;
    int32_t cullingPlaneCount = 0;
    Vector3f cameraPosition;
    // Unit view direction.
    Vector3f cameraForward{0.0f, 0.0f, 1.0f};
    float projectionNear = 0.3f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // One view-projection per eye; two eyes only for stereo.
    Matrix4x4f worldToClip[2];
    int32_t eyeCount = 1;
    float shadowDistance = 0.0f;
    // The quality level allows shadows and the camera asks for them.
    bool shadowsEnabled = false;
    // The camera's shadow cull data, when the camera's casters are culled; with it the
    // shadowed lights' casters are culled over the camera's culling parameters.
    const ShadowCullData* shadowCullData = nullptr;
    const CullingParameters* cullingParameters = nullptr;
};

// The number of lights in the active-light list.
int32_t GetActiveLightListCount();

// The light step: fills the camera's active lights (point and spot lights tested in job
// blocks, records built on this thread) and its shadowed lights.
void CullLightsForCamera(const LightCullingInput& input, ActiveLights& outLights,
                         dynamic_array<ShadowedLight>& outShadowed);

// Whether the light takes part in realtime lighting for the camera's layer mask.
bool IsLightCandidate(const SharedLightData& light, uint32_t cullingMask);
// Index of the brightest light that may be main (shadowed lights count 16 times, render
// mode 2 never), -1 when none.
int32_t FindMainLightIndex(const SharedLightData* const* lights, int32_t count);
// The brightest directional light of the active-light list (onlyUsable: only candidates
// for all layers), or null.
Light* FindMainLight(bool onlyUsable);
// Fills the cookie information of the texture (only the id, 0, without one).
void FillLightCookieInfo(LightCookieInfo& info, const Texture* texture, bool direct);

// One light of an object's list: the index of its record in the camera's active lights
// and the light's importance for the object.
struct ObjectLightEntry
{
    int32_t lightIndex;
    float score;
};
static_assert(sizeof(ObjectLightEntry) == 8);

// Offsets of the per-object lists: bit 31 marks a list that holds an off-screen light.
constexpr uint32_t kObjectLightsOffscreenBit = 0x80000000u;

// Schedules the light lists of the queue's nodes into the handle: per node the lights that
// reach it, most important first. outLightIndices receives the entries (two words per
// ObjectLightEntry), outObjectLights one offset per node plus the total. Without nodes or
// active lights both stay empty and the handle too. The rendering path decides which nodes
// are lit forward (on the deferred paths only those the deferred pass cannot draw).
void ScheduleLightAssignment(const RenderNodeQueue& queue, const ActiveLights& lights, JobGroupHandle& outJobs,
                             dynamic_array<int32_t>& outLightIndices, dynamic_array<int32_t>& outObjectLights,
                             int32_t renderingPath = 1);

// The entries of node i in the lists ScheduleLightAssignment made (after its jobs are done);
// count 0 for a node past the lists. offscreen: the list holds an off-screen light.
const ObjectLightEntry* GetObjectLights(const dynamic_array<int32_t>& lightIndices,
                                        const dynamic_array<int32_t>& objectLights, uint32_t node, int32_t& outCount,
                                        bool* offscreen = nullptr);

// The manager itself (GetReflectionProbes, SetDefaultReflection, GetData) and the data
// render jobs read of it (ReflectionProbesData).
#include "Runtime/lighting/ReflectionProbes.h"
