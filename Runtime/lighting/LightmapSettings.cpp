#include "Runtime/lighting/LightmapSettings.h"

#include <cstdio>
#include <type_traits>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/gi/IEnlighten.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LightmapSettings)
VORLA_REGISTER_ENGINE_CLASS(LightmapSettings, &LightmapSettings::InitializeClass, nullptr,
                            &LightmapSettings::CleanupClass);

namespace {

const uint16_t kFirstIndexMarker = 0xFFFE;
const uint64_t kNothingMoves = 0xFFFFFFFFull;
// The level-manager index of slot 25 in a scene (slots 23 to 26).
const int kSceneLightmapSettingsIndex = ManagerContext::kLightmapSettings - 23;

LightmapSettings* AsLightmapSettings(Object* object)
{
    return object != nullptr && IsDerivedFrom(object, LightmapSettings::kClassID)
               ? static_cast<LightmapSettings*>(object)
               : nullptr;
}

LightmapSettings* SceneLightmapSettings(int32_t sceneHandle)
{
    RuntimeSceneManager* manager = GetSceneManager();
    Scene* scene = manager != nullptr ? manager->GetSceneByHandle(sceneHandle) : nullptr;
    return scene != nullptr ? AsLightmapSettings(scene->GetLevelManager(kSceneLightmapSettingsIndex)) : nullptr;
}

// The scene's light probes for the probe lookups, when these settings are the active ones.
void SyncSceneLightProbes(const LightmapSettings& settings)
{
    if (GetManagerPtrFromContext(ManagerContext::kLightmapSettings) == &settings)
        SetSceneLightProbes(settings.GetLightProbesID());
}

// Adds shift to an index from first on (below the markers), within 16 bits.
uint16_t ShiftIndex(uint16_t index, uint32_t first, uint32_t shift)
{
    if (index >= first && index < kFirstIndexMarker)
        return static_cast<uint16_t>(index + shift);
    return index;
}

} // namespace

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_TemporalCoherenceThreshold, "m_TemporalCoherenceThreshold");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        // The legacy flag: realtime environment lighting when set or absent.
        if (transfer.IsVersionAtMost(1)) {
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = transfer.LastFieldWasRead() && !dynamicEnvironment ? 1u : 0u;
        }
    }
}

LightmapSettings::LightmapSettings(MemoryLabel label, CreationMode mode)
    : LevelGameManager(label, mode), m_Shared(new SharedLightmapSettingsData()), m_Lightmaps(kMemLabelRenderer),
      m_LightmapSceneRanges(kMemLabelRenderer), m_RuntimeCPUUsage(25)
{
}

LightmapSettings::~LightmapSettings()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
}

template <class TransferFunction> void LightmapSettings::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(7);
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping())
        UnshareData();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    int32_t lightmapsMode = GetLightmapsMode();
    transfer.Transfer(lightmapsMode, "m_LightmapsMode");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        GetSharedData().lightmapsMode = lightmapsMode;
    transfer.Transfer(m_GISettings, "m_GISettings");
    transfer.Transfer(m_RuntimeCPUUsage, "m_RuntimeCPUUsage");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        ConvertOldData(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(LightmapSettings)

void LightmapSettings::ConvertOldData(CheckedReadTransfer& transfer)
{
    if (transfer.IsVersionAtMost(3))
        GetSharedData().lightmapsMode = 1;
    if (transfer.IsVersionAtMost(1))
        m_GISettings.m_EnableBakedLightmaps = true;
}

void LightmapSettings::InitializeClass()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onSceneLoaded.Register(&LightmapSettings::OnSceneLoaded);
    callbacks.onSceneUnloaded.Register(&LightmapSettings::OnSceneUnloaded);
    callbacks.onActiveSceneChanged.Register(&LightmapSettings::OnActiveSceneChanged);
}

void LightmapSettings::CleanupClass()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.onSceneLoaded.Unregister(&LightmapSettings::OnSceneLoaded);
    callbacks.onSceneUnloaded.Unregister(&LightmapSettings::OnSceneUnloaded);
    callbacks.onActiveSceneChanged.Unregister(&LightmapSettings::OnActiveSceneChanged);
}

void LightmapSettings::Reset()
{
    LevelGameManager::Reset();
    m_RuntimeCPUUsage = 25;
    m_GISettings.Reset();
}

void LightmapSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    UpdateLightmapTextureIDs();
    SyncSceneLightProbes(*this);
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes.IsNull() ? nullptr : m_LightProbes.Get();
}

bool LightmapSettings::HasLightProbes() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetProbeCount() > 0;
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && probes->GetTetrahedronCount() > 0;
}

void LightmapSettings::SetLightProbesID(int32_t instanceID)
{
    m_LightProbes.SetInstanceID(instanceID);
    SyncSceneLightProbes(*this);
}

SharedLightmapSettingsData& LightmapSettings::GetSharedData()
{
    if (m_Shared == nullptr)
        m_Shared = new SharedLightmapSettingsData();
    return *m_Shared;
}

SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    SharedLightmapSettingsData& shared = GetSharedData();
    shared.AddRef();
    return &shared;
}

void LightmapSettings::UnshareData()
{
    if (m_Shared == nullptr || m_Shared->GetRefCount() == 1)
        return;
    SharedLightmapSettingsData* copy = new SharedLightmapSettingsData(*m_Shared);
    m_Shared->Release();
    m_Shared = copy;
}

void LightmapSettings::UpdateLightmapTextureIDs()
{
    UnshareData();
    SharedLightmapSettingsData& shared = GetSharedData();
    shared.lightmapTextureIDs.clear();
    shared.lightmapTextureIDs.resize(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i) {
        shared.lightmapTextureIDs[i].color = GetTextureIDOrBlack(m_Lightmaps[i].m_Lightmap.Get());
        shared.lightmapTextureIDs[i].directional = GetTextureIDOrBlack(m_Lightmaps[i].m_IndirectLightmap.Get());
    }
    shared.decodeValues = GetLightmapDecodeValues(*this);
    shared.realtimeDecodeValues = GetRealtimeLightmapDecodeValues(*this);
    shared.indirectOutputScale = m_GISettings.m_IndirectOutputScale;
    shared.RefreshView();
}

void LightmapSettings::SetRealtimeLightmapTextures(const RealtimeLightmapEntry* entries, size_t count)
{
    UnshareData();
    SharedLightmapSettingsData& shared = GetSharedData();
    dynamic_array<RealtimeLightmapEntry> copy(kMemLabelRenderer);
    if (count > 0)
        copy.AssignRange(entries, entries + count);
    shared.realtimeLightmapTextureIDs.swap(copy);
    shared.RefreshView();
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    UnshareData();
    GetSharedData().lightmapsMode = mode;
    GetSharedData().RefreshView();
}

void LightmapSettings::SetLightmaps(const dynamic_array<StoredLightmapData>& lightmaps)
{
    m_Lightmaps.AssignRange(lightmaps.begin(), lightmaps.end());
    m_LightmapSceneRanges.clear();
    UpdateLightmapTextureIDs();
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<StoredLightmapData>& lightmaps)
{
    if (lightmaps.empty())
        return true;
    const size_t current = m_Lightmaps.size();
    if (lightmaps.size() + current > static_cast<size_t>(kMaxLightmaps)) {
        char message[160];
        std::snprintf(message, sizeof(message),
                      "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                      static_cast<int>(lightmaps.size()), static_cast<int>(kMaxLightmaps));
        ErrorString(message);
        return false;
    }
    m_Lightmaps.Reserve(current + lightmaps.size());
    for (const StoredLightmapData& lightmap : lightmaps)
        m_Lightmaps.push_back(lightmap);
    SceneRange range;
    range.sceneHandle = sceneHandle;
    range.first = static_cast<int32_t>(current);
    range.count = static_cast<int32_t>(lightmaps.size());
    m_LightmapSceneRanges.push_back(range);
    UpdateLightmapTextureIDs();
    return true;
}

uint64_t LightmapSettings::RemoveSceneLightmaps(int32_t sceneHandle)
{
    const int32_t index = FindSceneRangeIndex(m_LightmapSceneRanges, sceneHandle);
    if (index < 0)
        return kNothingMoves;
    const SceneRange range = m_LightmapSceneRanges[index];
    // A range damaged by hand removes only the lightmaps that exist.
    const size_t first = std::min<size_t>(static_cast<size_t>(std::max(range.first, 0)), m_Lightmaps.size());
    const size_t count = std::min<size_t>(static_cast<size_t>(std::max(range.count, 0)), m_Lightmaps.size() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + count);
    const bool last = static_cast<size_t>(index) + 1 == m_LightmapSceneRanges.size();
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].first -= static_cast<int32_t>(count);
    UpdateLightmapTextureIDs();
    if (last)
        return kNothingMoves;
    const uint32_t shift = static_cast<uint32_t>(-static_cast<int32_t>(count));
    return (uint64_t(shift) << 32) | static_cast<uint32_t>(first + count);
}

void LightmapSettings::InitSceneRanges(int32_t sceneHandle)
{
    EnlightenSceneMapping& mapping = m_EnlightenSceneMapping;
    mapping.m_SceneRanges.clear();
    if (!mapping.m_Systems.empty()) {
        SceneRange range;
        range.sceneHandle = sceneHandle;
        range.count = static_cast<int32_t>(mapping.m_Systems.size());
        mapping.m_SceneRanges.push_back(range);
    }
    if (!m_Lightmaps.empty()) {
        SceneRange range;
        range.sceneHandle = sceneHandle;
        range.count = static_cast<int32_t>(m_Lightmaps.size());
        m_LightmapSceneRanges.clear();
        m_LightmapSceneRanges.push_back(range);
    }
}

void LightmapSettings::OnSceneLoaded(int sceneHandle, AwakeAfterLoadQueue& loadData, int loadMode)
{
    LightmapSettings* current = GetLightmapSettings();
    if (current == nullptr)
        return;
    if ((loadMode & ~4) == 1)
        current->MergeAdditiveScene(sceneHandle, loadData);
    else
        current->InitSceneRanges(sceneHandle);
    if (IEnlighten* gi = GetEnlightenRuntimeManager())
        gi->LoadSceneGI(sceneHandle);
}

void LightmapSettings::MergeAdditiveScene(int32_t sceneHandle, AwakeAfterLoadQueue& loadData)
{
    LightmapSettings* loaded = nullptr;
    for (const AwakeAfterLoadQueue::Item& item : loadData.GetBucket(0)) {
        loaded = AsLightmapSettings(Object::IDToPointer(item.instanceID));
        if (loaded != nullptr)
            break;
    }
    if (loaded == nullptr || loaded == this)
        return;

    EnlightenSceneMapping& loadedMapping = loaded->m_EnlightenSceneMapping;
    if (!loaded->m_Lightmaps.empty() || !loadedMapping.m_Systems.empty()) {
        if (loaded->GetLightmapsMode() != GetLightmapsMode()) {
            char message[256];
            std::snprintf(message, sizeof(message),
                          "The loaded level has a different lightmaps mode than the current one. Current: %s. "
                          "Loaded: %s. Will use: %s.",
                          GetLightmapsModeName(GetLightmapsMode()), GetLightmapsModeName(loaded->GetLightmapsMode()),
                          GetLightmapsModeName(GetLightmapsMode()));
            WarningString(message);
        }
        // The limit is tested before any renderer moves, so a refused append leaves every
        // baked index pointing into the lightmaps held.
        const bool appendLightmaps = loaded->m_Lightmaps.size() + m_Lightmaps.size() <= size_t(kMaxLightmaps);
        const uint32_t lightmapShift = appendLightmaps ? static_cast<uint32_t>(m_Lightmaps.size()) : 0u;
        const uint32_t atlasShift = static_cast<uint32_t>(m_EnlightenSceneMapping.m_SystemAtlases.size());
        if (lightmapShift != 0 || atlasShift != 0) {
            for (int bucket = 0; bucket < AwakeAfterLoadQueue::kBucketCount; ++bucket)
                for (const AwakeAfterLoadQueue::Item& item : loadData.GetBucket(bucket)) {
                    if (!IsDerivedFrom(item.classID, Renderer::kClassID))
                        continue;
                    Object* object = Object::IDToPointer(item.instanceID);
                    if (object == nullptr || !IsDerivedFrom(object, Renderer::kClassID))
                        continue;
                    Renderer& renderer = *static_cast<Renderer*>(object);
                    renderer.SetLightmapIndex(ShiftIndex(renderer.GetLightmapIndex(), 0, lightmapShift));
                    renderer.SetLightmapIndexDynamic(ShiftIndex(renderer.GetLightmapIndexDynamic(), 0, atlasShift));
                }
        }
        AppendLightmaps(sceneHandle, loaded->m_Lightmaps);
        if (!loadedMapping.m_Systems.empty()) {
            if (loadedMapping.m_SceneRanges.empty()) {
                SceneRange range;
                range.sceneHandle = sceneHandle;
                range.count = static_cast<int32_t>(loadedMapping.m_Systems.size());
                loadedMapping.m_SceneRanges.push_back(range);
            }
            m_EnlightenSceneMapping.AppendScene(sceneHandle, loadedMapping);
        }
    }
    if (loaded->GetLightProbes() != nullptr)
        SetLightProbesID(loaded->GetLightProbesID());
}

void LightmapSettings::OnSceneUnloaded(int sceneHandle)
{
    LightmapSettings* current = GetLightmapSettings();
    if (current == nullptr)
        return;
    EnlightenSceneMapping& mapping = current->m_EnlightenSceneMapping;
    const int32_t range = mapping.FindSceneRange(sceneHandle);
    const uint64_t atlas = range >= 0 ? mapping.RemoveScene(range) : kNothingMoves;
    // The realtime GI runtime drops the systems and probe sets no longer listed.
    if (range >= 0) {
        if (IEnlighten* gi = GetEnlightenRuntimeManager())
            gi->SyncWithSceneMapping("");
    }
    const uint64_t lightmaps = current->RemoveSceneLightmaps(sceneHandle);
    const uint32_t atlasShift = static_cast<uint32_t>(atlas >> 32);
    const uint32_t lightmapShift = static_cast<uint32_t>(lightmaps >> 32);
    if (atlasShift == 0 && lightmapShift == 0)
        return;
    dynamic_array<Object*> renderers(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Renderer::kClassID, renderers, false);
    for (Object* object : renderers) {
        if (object->IsPersistent())
            continue;
        Renderer& renderer = *static_cast<Renderer*>(object);
        renderer.SetLightmapIndex(
            ShiftIndex(renderer.GetLightmapIndex(), static_cast<uint32_t>(lightmaps), lightmapShift));
        renderer.SetLightmapIndexDynamic(
            ShiftIndex(renderer.GetLightmapIndexDynamic(), static_cast<uint32_t>(atlas), atlasShift));
    }
}

void LightmapSettings::OnActiveSceneChanged(int previousSceneHandle, int newSceneHandle)
{
    LightmapSettings* previous = SceneLightmapSettings(previousSceneHandle);
    LightmapSettings* next = SceneLightmapSettings(newSceneHandle);
    if (next == nullptr)
        return;
    // A scene made active with nothing before it, or after one without probes (the empty
    // start-up scene), keeps and hands over its own probes.
    if (previous == nullptr) {
        SyncSceneLightProbes(*next);
        return;
    }
    if (!previous->m_LightProbes.IsNull())
        next->m_LightProbes = previous->m_LightProbes;
    if (previous != next) {
        next->m_Lightmaps = previous->m_Lightmaps;
        next->m_LightmapSceneRanges = previous->m_LightmapSceneRanges;
        next->m_EnlightenSceneMapping = previous->m_EnlightenSceneMapping;
    }
    next->UpdateLightmapTextureIDs();
    const dynamic_array<RealtimeLightmapEntry>& realtime = previous->GetSharedData().realtimeLightmapTextureIDs;
    next->SetRealtimeLightmapTextures(realtime.data(), realtime.size());
    SyncSceneLightProbes(*next);
}

LightmapSettings* GetLightmapSettings()
{
    return AsLightmapSettings(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

const GISettings& GetGISettings()
{
    static const GISettings kDefaults;
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetGISettings() : kDefaults;
}

Vector4f GetLightmapDecodeValues(const LightmapSettings& settings)
{
    const dynamic_array<StoredLightmapData>& lightmaps = settings.GetLightmaps();
    const Texture2D* texture = lightmaps.empty() ? nullptr : lightmaps[0].m_Lightmap.Get();
    if (texture == nullptr)
        return GetTextureDecodeValues(0, 0);
    return GetTextureDecodeValues(texture->GetLightmapFormat(),
                                  GetActiveColorSpace() == 1 ? texture->GetStoredColorSpace() : 0);
}

Vector4f GetRealtimeLightmapDecodeValues(const LightmapSettings&)
{
    return GetRealtimeLightmapDecodeValues();
}

TextureID GetTextureIDOrBlack(const Texture2D* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

const char* GetLightmapsModeName(int32_t mode)
{
    switch (mode) {
    case 0:
        return "Non-Directional";
    case 1:
        return "Directional";
    case 2:
        return "Directional Specular";
    default:
        return "Unknown";
    }
}
