#include "Runtime/meshes/wind/WindManager.h"

#include <algorithm>
#include <new>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/wind/WindZone.h"
#include "Runtime/objects/time/TimeManager.h"

static_assert(sizeof(SpeedTreeWind) <= WindManager::kWindBlockSize, "a wind object must fit the pool's block");

namespace {

WindManager* s_WindManager = nullptr;

FastPropertyName s_VectorNames[kWindShaderVectorCount] = {
    FastPropertyName("_ST_WindVector"),           FastPropertyName("_ST_WindGlobal"),
    FastPropertyName("_ST_WindBranch"),           FastPropertyName("_ST_WindBranchTwitch"),
    FastPropertyName("_ST_WindBranchWhip"),       FastPropertyName("_ST_WindBranchAnchor"),
    FastPropertyName("_ST_WindBranchAdherences"), FastPropertyName("_ST_WindTurbulences"),
    FastPropertyName("_ST_WindLeaf1Ripple"),      FastPropertyName("_ST_WindLeaf1Tumble"),
    FastPropertyName("_ST_WindLeaf1Twitch"),      FastPropertyName("_ST_WindLeaf2Ripple"),
    FastPropertyName("_ST_WindLeaf2Tumble"),      FastPropertyName("_ST_WindLeaf2Twitch"),
    FastPropertyName("_ST_WindFrondRipple"),
};
FastPropertyName s_WindAnimation("_ST_WindAnimation");
FastPropertyName s_WindEnabled("_WindEnabled");

void UpdateAllHook()
{
    TimeManager* time = GetTimeManagerPtr();
    if (s_WindManager != nullptr && time != nullptr)
        s_WindManager->UpdateAll(time->GetCurTime());
}

// After the property names (order 0 and below) and the managers.
[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &WindManager::Initialize, &WindManager::Shutdown, 10, nullptr);

} // namespace

int32_t GetWindShaderVectorID(WindShaderVector which)
{
    return s_VectorNames[which].GetIndex();
}

int32_t GetWindAnimationID()
{
    return s_WindAnimation.GetIndex();
}

int32_t GetWindEnabledID()
{
    return s_WindEnabled.GetIndex();
}

WindManager* GetWindManagerPtr()
{
    return s_WindManager;
}

WindManager::WindManager()
    : m_Pool(VorlaNew<MemoryPool>(kMemLabelTerrain, kWindBlockSize, kWindBubbleSize, kMemLabelTerrain)),
      m_SharedWinds(kMemLabelTerrain), m_PositionedWinds(kMemLabelTerrain)
{
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    m_WindlessSheet = new ShaderPropertySheet(kMemLabelTerrain);
    m_WindlessSheet->SetFloat(s_WindEnabled.GetIndex(), 0, 0.0f);
    for (const FastPropertyName& name : s_VectorNames)
        m_WindlessSheet->SetVector(name.GetIndex(), zero, 0);
    m_WindlessHash = m_WindlessSheet->ComputeHash();
    m_ReducedWindlessSheet = new ShaderPropertySheet(kMemLabelTerrain);
    m_ReducedWindlessSheet->SetFloat(s_WindEnabled.GetIndex(), 0, 0.0f);
    for (WindShaderVector which : {kWindVector, kWindGlobal, kWindBranchAdherences})
        m_ReducedWindlessSheet->SetVector(s_VectorNames[which].GetIndex(), zero, 0);
    m_ReducedWindlessHash = m_ReducedWindlessSheet->ComputeHash();
}

WindManager::~WindManager()
{
    for (SharedWind& entry : m_SharedWinds) {
        entry.wind->~SpeedTreeWind();
        m_Pool->Deallocate(entry.wind);
    }
    for (PositionedWind* wind : m_PositionedWinds)
        VorlaDelete(wind, kMemLabelTerrain);
    VorlaDelete(m_Pool, kMemLabelTerrain);
    m_WindlessSheet->Release();
    m_ReducedWindlessSheet->Release();
}

void WindManager::Initialize(void*)
{
    if (s_WindManager != nullptr)
        return;
    s_WindManager = VorlaNew<WindManager>(kMemLabelTerrain);
    GetPlayerLoopCallbacks().slots[21] = &UpdateAllHook;
}

void WindManager::Shutdown(void*)
{
    if (s_WindManager == nullptr)
        return;
    if (GetPlayerLoopCallbacks().slots[21] == &UpdateAllHook)
        GetPlayerLoopCallbacks().slots[21] = nullptr;
    VorlaDelete(s_WindManager, kMemLabelTerrain);
    s_WindManager = nullptr;
}

SpeedTreeWind* WindManager::AddSharedWind()
{
    void* memory = m_Pool->Allocate();
    if (memory == nullptr)
        return nullptr;
    SpeedTreeWind* wind = new (memory) SpeedTreeWind();
    m_SharedWinds.push_back({wind, false});
    return wind;
}

void WindManager::RemoveSharedWind(SpeedTreeWind* wind)
{
    auto found = std::find_if(m_SharedWinds.begin(), m_SharedWinds.end(),
                              [&](const SharedWind& entry) { return entry.wind == wind; });
    if (found == m_SharedWinds.end())
        return;
    m_SharedWinds.erase(found);
    wind->~SpeedTreeWind();
    m_Pool->Deallocate(wind);
}

void WindManager::MarkForUpdate(SpeedTreeWind* wind)
{
    for (SharedWind& entry : m_SharedWinds)
        if (entry.wind == wind)
            entry.needsUpdate = true;
}

PositionedWind* WindManager::AddPositionedWind(const Vector3f& position, float extent)
{
    PositionedWind* wind = VorlaNew<PositionedWind>(kMemLabelTerrain);
    wind->position = position;
    wind->extent = extent;
    m_PositionedWinds.push_back(wind);
    return wind;
}

void WindManager::RemovePositionedWind(PositionedWind* wind)
{
    auto found = std::find(m_PositionedWinds.begin(), m_PositionedWinds.end(), wind);
    if (found == m_PositionedWinds.end())
        return;
    m_PositionedWinds.erase(found);
    VorlaDelete(wind, kMemLabelTerrain);
}

void WindManager::UpdateWind(SpeedTreeWind& wind, const Vector3f& target, double time)
{
    const float length = Magnitude(target);
    if (length <= 0.000001f)
        wind.SetDirectionAndStrength(wind.m_TargetDirection, 0.0f);
    else
        wind.SetDirectionAndStrength(target / length, length);
    wind.Advance(true, time);
}

void WindManager::UpdateAll(double time)
{
    // The global wind once per time: the directional zones at the origin.
    if (m_GlobalWindTime != time) {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        WindZoneList& zones = GetWindZoneList();
        for (WindZone* zone = zones.begin(); zone != zones.end(); zone = zone->next) {
            Vector3f direction;
            float strength = 0.0f;
            if (zone->mode == 0 && WindZone::ComputeForce(*zone, Vector3f(0.0f, 0.0f, 0.0f), 0.0f, direction, strength))
                sum += direction * strength;
        }
        m_GlobalWind = sum;
        m_GlobalWindTime = time;
    }
    for (SharedWind& entry : m_SharedWinds) {
        if (entry.needsUpdate) {
            UpdateWind(*entry.wind, m_GlobalWind, time);
            entry.needsUpdate = false;
        } else {
            entry.wind->m_LastTime = time;
        }
    }
    for (PositionedWind* positioned : m_PositionedWinds) {
        if (positioned->needsUpdate) {
            Vector3f target = m_GlobalWind;
            WindZoneList& zones = GetWindZoneList();
            for (WindZone* zone = zones.begin(); zone != zones.end(); zone = zone->next) {
                Vector3f direction;
                float strength = 0.0f;
                if (zone->mode != 0 &&
                    WindZone::ComputeForce(*zone, positioned->position, positioned->extent, direction, strength))
                    target += direction * strength;
            }
            UpdateWind(positioned->wind, target, time);
            positioned->needsUpdate = false;
        } else {
            positioned->wind.m_LastTime = time;
        }
    }
    m_LastUpdateTime = time;
}
