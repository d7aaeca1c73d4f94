// The light step of a camera's cull and the lighting data a shared renderer scene keeps:
// the active-light set, the shadowed lights, the light assignment over a render-node
// queue and the reflection-probe snapshot. No light components exist in this player, so
// the light list is empty: a cull gets no active lights, no shadowed lights and no
// light-assignment jobs.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/math/Vector4.h"

class ThreadSharedObject;
class RenderNodeQueue;

// Light kinds the active-light set counts.
enum ActiveLightKind
{
    kActiveLightMainDirectional = 0,
    kActiveLightOtherDirectional,
    kActiveLightSpot,
    kActiveLightPoint,
    kActiveLightOffScreenSpot,
    kActiveLightOffScreenPoint,
    kActiveLightKindCount
};

// One visible light: its shared data (one reference held) and what the camera's cull
// found out about it.
struct ActiveLight
{
    const ThreadSharedObject* lightData = nullptr;
    int32_t shadowedLightIndex = -1;
    int32_t lightMode = 0;
    uint32_t cullingMask = 0;
    bool onScreen = false;
    bool intersectsNear = false;
    bool intersectsFar = false;
};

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
    int32_t kindCounts[kActiveLightKindCount];
};

// An active light that casts shadows, with the visible casters of the five renderer
// lists (label 2 arrays) and the fence of its caster culling.
struct ShadowedLight
{
    int32_t activeLightIndex = -1;
    int32_t* casterIndices[5] = {};
    JobGroupHandle cullFence;
};

// Frees the shadowed lights' index arrays and empties the list.
void FreeShadowedLights(dynamic_array<ShadowedLight>& lights);

// What the light step reads of the camera's cull.
struct LightCullingInput
{
    uint32_t cullingMask = 0;
    int32_t renderingPath = 0;
};

// The number of lights in the engine's light list (none in this player).
int32_t GetActiveLightListCount();

// The light step: fills the active-light set and the shadowed lights of a cull. With an
// empty light list the counts are zeroed and nothing else is made.
void CullLightsForCamera(const LightCullingInput& input, ActiveLights& outLights,
                         dynamic_array<ShadowedLight>& outShadowed);

// Schedules the light assignment of the queue's nodes into the handle; without active
// lights there is nothing to assign and the handle stays empty.
void ScheduleLightAssignment(const RenderNodeQueue& queue, const ActiveLights& lights, JobGroupHandle& outJobs,
                             dynamic_array<int32_t>& outLightIndices, dynamic_array<int32_t>& outObjectLights);

// The reflection-probe manager's data as render jobs read it.
struct ReflectionProbesData
{
    int32_t defaultReflectionID = 0; // cubemap instance id, 0 when none is set
    float defaultIntensity = 1.0f;
    bool defaultReflectionMissing = true;
    Vector4f defaultDecodeValues{1.0f, 1.0f, 0.0f, 0.0f};
    dynamic_array<int32_t> probeTextures;
    dynamic_array<float> probeImportance;
    dynamic_array<Vector4f> probeBoxes;
    dynamic_array<Vector4f> probeDecodeValues;

    explicit ReflectionProbesData(MemoryLabel label = kMemLabelDynamicArray);
    void CopyFrom(const ReflectionProbesData& other);
};

// The engine's reflection probes: no probe components exist, so only the default
// reflection is kept.
class ReflectionProbes
{
public:
    // Stores the default reflection cubemap (instance id, 0 for none) and its intensity.
    void SetDefaultReflection(int32_t cubemapInstanceID, float intensity);
    const ReflectionProbesData& GetData() const { return m_Data; }

private:
    ReflectionProbesData m_Data;
};

ReflectionProbes& GetReflectionProbes();
