#include "Runtime/lighting/LightCulling.h"

#include "Runtime/foundation/threads/ThreadSharedObject.h"

ActiveLights::ActiveLights() : lights(kMemLabelTempJobAlloc), kindCounts{} {}

ActiveLights::~ActiveLights()
{
    Clear();
}

void ActiveLights::CopyFrom(const ActiveLights& other)
{
    if (&other == this)
        return;
    Clear();
    lights = other.lights;
    for (const ActiveLight& light : lights)
        if (light.lightData != nullptr)
            light.lightData->AddRef();
    for (int i = 0; i < kActiveLightKindCount; ++i)
        kindCounts[i] = other.kindCounts[i];
}

void ActiveLights::Clear()
{
    for (const ActiveLight& light : lights)
        if (light.lightData != nullptr)
            light.lightData->Release();
    lights.clear();
    for (int32_t& count : kindCounts)
        count = 0;
}

void FreeShadowedLights(dynamic_array<ShadowedLight>& lights)
{
    for (ShadowedLight& light : lights)
        for (int32_t*& indices : light.casterIndices) {
            if (indices != nullptr)
                VORLA_FREE(kMemLabelTempJobAlloc, indices);
            indices = nullptr;
        }
    lights.clear();
}

int32_t GetActiveLightListCount()
{
    return 0;
}

void CullLightsForCamera(const LightCullingInput& input, ActiveLights& outLights,
                         dynamic_array<ShadowedLight>& outShadowed)
{
    (void)input;
    outLights.Clear();
    FreeShadowedLights(outShadowed);
    // Light components and their culling come with the lighting module; until then the
    // list is always empty and the set stays empty.
    if (GetActiveLightListCount() == 0)
        return;
}

void ScheduleLightAssignment(const RenderNodeQueue& queue, const ActiveLights& lights, JobGroupHandle& outJobs,
                             dynamic_array<int32_t>& outLightIndices, dynamic_array<int32_t>& outObjectLights)
{
    (void)queue;
    outJobs.Clear();
    outLightIndices.clear();
    outObjectLights.clear();
    if (lights.lights.empty())
        return;
}

ReflectionProbesData::ReflectionProbesData(MemoryLabel label)
    : probeTextures(label), probeImportance(label), probeBoxes(label), probeDecodeValues(label)
{
}

void ReflectionProbesData::CopyFrom(const ReflectionProbesData& other)
{
    defaultReflectionID = other.defaultReflectionID;
    defaultIntensity = other.defaultIntensity;
    defaultReflectionMissing = other.defaultReflectionMissing;
    defaultDecodeValues = other.defaultDecodeValues;
    probeTextures = other.probeTextures;
    probeImportance = other.probeImportance;
    probeBoxes = other.probeBoxes;
    probeDecodeValues = other.probeDecodeValues;
}

void ReflectionProbes::SetDefaultReflection(int32_t cubemapInstanceID, float intensity)
{
    m_Data.defaultReflectionID = cubemapInstanceID;
    m_Data.defaultIntensity = intensity;
    m_Data.defaultReflectionMissing = cubemapInstanceID == 0;
}

ReflectionProbes& GetReflectionProbes()
{
    static ReflectionProbes probes;
    return probes;
}
