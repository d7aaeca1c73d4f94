#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"

#include <algorithm>
#include <cstring>

#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/GIDebugViews.h"
#include "Runtime/lighting/gi/GIOutputTextures.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/HLRTThreadGroup.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid::FromBytes(hash.bytes);
}

Hash128 ToHash(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    guid.ToBytes(hash.bytes);
    return hash;
}

EngineString Hex(const Hash128& hash)
{
    return BytesToHexString(hash.bytes);
}

const EnlightenSceneMapping& ActiveSceneMapping()
{
    static const EnlightenSceneMapping kEmpty;
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetEnlightenSceneMapping() : kEmpty;
}

HashedSortedVector<Hash128> ToSet(const dynamic_array<Hash128>& hashes)
{
    HashedSortedVector<Hash128> set;
    for (const Hash128& hash : hashes)
        set.push_back(hash);
    return set;
}

} // namespace

// The worker count for the manager's processor count and the active settings.
static uint32_t WorkerThreadCount(uint32_t processorCount)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const int32_t usage = settings != nullptr ? settings->GetRuntimeCPUUsage() : 0;
    return uint32_t(CalculateWorkerThreadCount(int32_t(processorCount), settings != nullptr ? &usage : nullptr));
}

EnlightenRuntimeManager::EnlightenRuntimeManager()
    : m_ProcessorCount(static_cast<uint32_t>(std::max(GetProcessorCount(), 1))), m_ProbeOutput(kMemLabelGI)
{
}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    if (LightProbes* probes = GetSceneLightProbes()) {
        if (probes->GetRealtimeCoefficients() == &m_ProbeOutput)
            probes->SetRealtimeCoefficients(nullptr);
    }
    UnloadAll();
    ReleaseUpdateManager();
    if (m_EnvironmentBuffer != nullptr)
        VORLA_FREE(kMemLabelGI, m_EnvironmentBuffer);
    m_EnvironmentBuffer = nullptr;
}

bool EnlightenRuntimeManager::IsRealtimeActive() const
{
    return m_ForceRealtime || GetGISettings().m_EnableRealtimeLightmaps;
}

Hash128 EnlightenRuntimeManager::FindDataHash(const Hash128& guid) const
{
    auto found = m_GuidToDataHash.find(guid);
    return found != m_GuidToDataHash.end() ? found->second : Hash128();
}

bool EnlightenRuntimeManager::UpdateRendererMaterials(int32_t rendererInstanceID)
{
    const Hash128 hash = ActiveSceneMapping().GetInputSystemHashOfRenderer(rendererInstanceID);
    if (hash == Hash128())
        return false;
    m_PendingAlbedoSystems.push_back(hash);
    return true;
}

void EnlightenRuntimeManager::UpdateAllMaterials()
{
    for (const auto& entry : m_SystemsByGuid)
        m_PendingAlbedoSystems.push_back(entry.first);
}

void EnlightenRuntimeManager::LoadSceneGI(int32_t sceneHandle)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    const Scene* scene = scenes != nullptr ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (scene == nullptr)
        return;
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    const EngineString scenePath = scene->GetBuildIndex() >= 0 && build != nullptr
                                       ? EngineString(build->GetScenePath(scene->GetBuildIndex()))
                                       : scene->GetPath();
    EngineString folder;
    // A scene without a file (an empty scene) has no GI data of its own.
    if (!scenePath.empty() && !MakeSceneGIFolder(scenePath.c_str(), folder)) {
        // Nothing is read from outside the game's data; the mapping is still followed.
        WarningFormat("The GI folder of scene '%s' is outside the game's data; its GI data is not loaded.",
                      scenePath.c_str());
        folder = EngineString();
    }
    SyncWithSceneMapping(folder.c_str());
}

void EnlightenRuntimeManager::SyncWithSceneMapping(const char* dataFolder)
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->Flush();
    const EnlightenSceneMapping& mapping = ActiveSceneMapping();
    dynamic_array<Hash128> hashes(kMemLabelTempAlloc);
    mapping.CollectRadiositySystemHashes(hashes);
    const HashedSortedVector<Hash128> requestedSystems = ToSet(hashes);
    hashes.clear();
    mapping.CollectProbeSetHashes(hashes);
    const HashedSortedVector<Hash128> requestedProbeSets = ToSet(hashes);

    LightProbes* probes = GetSceneLightProbes();
    if (probes != nullptr)
        probes->RebuildProbeSetLookup();

    const bool canLoad = dataFolder != nullptr && dataFolder[0] != '\0';
    for (const Hash128& hash : requestedSystems) {
        if (!canLoad || m_RadiosityData.FindRadiosityData(hash) != nullptr)
            continue;
        const bool loaded = m_RadiosityData.LoadInputWorkspace(dataFolder, hash) &&
                            m_RadiosityData.LoadVisibilityData(dataFolder, hash) &&
                            m_RadiosityData.LoadSystemCore(dataFolder, hash) &&
                            m_RadiosityData.LoadClusterAlbedoWorkspace(dataFolder, hash);
        if (!loaded)
            ErrorFormat("Failed loading Enlighten system data for hash: 0x%s", Hex(hash).c_str());
    }
    for (const Hash128& hash : requestedProbeSets) {
        if (canLoad && m_RadiosityData.FindProbeSetData(hash) == nullptr)
            m_RadiosityData.LoadProbeSet(dataFolder, hash);
    }

    const size_t probeCount = probes != nullptr ? size_t(std::max(probes->GetProbeCount(), 0)) : 0;
    if (probeCount != m_ProbeOutput.size() ||
        requestedProbeSets.GetHash() != m_RadiosityData.GetLoadedProbeSets().GetHash()) {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->Flush();
        // The probe sets still in the solver are copied into this array at their old
        // offsets: they are re-added below at their new ones.
        SyncProbeSets(HashedSortedVector<Hash128>(), false, ProbeSetOffsets());
        if (m_UpdateManager != nullptr)
            m_UpdateManager->Flush();
        m_ProbeOutput.resize(probeCount);
        for (SphericalHarmonicsL2& sh : m_ProbeOutput)
            sh = SphericalHarmonicsL2();
    }
    const ProbeSetOffsets offsets = CopyProbeSetOffsets();

    // The solver and its threads start with the first scene that has GI systems or probe sets.
    if (m_UpdateManager == nullptr && (!requestedSystems.empty() || !requestedProbeSets.empty()))
        RecreateUpdateManager();

    SyncSystems(requestedSystems, true);
    SyncProbeSets(requestedProbeSets, true, offsets);
    m_RadiosityData.CommitPendingLoads();
    m_RadiosityData.UnloadSystemsNotIn(requestedSystems);
    m_RadiosityData.UnloadProbeSetsNotIn(requestedProbeSets);
    SyncSystems(m_RadiosityData.GetLoadedSystems(), true);
    SyncProbeSets(m_RadiosityData.GetLoadedProbeSets(), true, offsets);

    if (probes != nullptr)
        probes->SetRealtimeCoefficients(&m_ProbeOutput);
    if (IsRealtimeActive()) {
        UpdateAllMaterials();
        std::memset(m_EnvironmentHash.bytes, 0xFF, sizeof(m_EnvironmentHash.bytes));
    }
    PublishOutputTextures();
}

EnlightenRuntimeManager::ProbeSetOffsets EnlightenRuntimeManager::CopyProbeSetOffsets()
{
    ProbeSetOffsets offsets;
    if (const LightProbes* probes = GetSceneLightProbes()) {
        for (const ProbeSetIndex& set : probes->m_Data.m_ProbeSets) {
            // A set that does not lie inside the probes is left out.
            if (set.m_Offset >= 0 && set.m_Size >= 0 &&
                int64_t(set.m_Offset) + int64_t(set.m_Size) <= int64_t(probes->GetProbeCount()))
                offsets.emplace(set.m_Hash, set.m_Offset);
        }
    }
    return offsets;
}

void EnlightenRuntimeManager::PublishOutputTextures()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    dynamic_array<RealtimeLightmapEntry> entries(kMemLabelTempAlloc);
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases) {
        const int32_t first = atlas.firstSystemId;
        Texture2D* textures[AtlasTextureSet::kSlotCount] = {nullptr, nullptr, nullptr};
        if (first >= 0 && size_t(first) < mapping.m_Systems.size()) {
            const EnlightenSystemInformation& system = mapping.m_Systems[size_t(first)];
            for (int slot = 0; slot < AtlasTextureSet::kSlotCount; ++slot)
                textures[slot] = GetAtlasTexture(system.radiositySystemHash, slot);
            if (textures[0] == nullptr)
                WarningFormat("GI output for inputsystem: %s (%s) is missing.", Hex(system.inputSystemHash).c_str(),
                              Hex(system.radiositySystemHash).c_str());
        }
        RealtimeLightmapEntry entry;
        entry.lightmap = GetTextureIDOrBlack(textures[0]);
        entry.directionality = GetTextureIDOrBlack(textures[1]);
        entry.normal = GetTextureIDOrBlack(textures[2]);
        entries.push_back(entry);
    }
    settings->SetRealtimeLightmapTextures(entries.data(), entries.size());
}

void EnlightenRuntimeManager::SyncSystems(const HashedSortedVector<Hash128>& requested, bool releaseData)
{
    dynamic_array<Hash128> added(kMemLabelTempAlloc);
    dynamic_array<GISystemEntry> removed(kMemLabelTempAlloc);
    if (HashedSortedVector<GISystemEntry>::Diff(m_LoadedSystems, requested, &added, &removed) == 0)
        return;
    for (const GISystemEntry& entry : removed) {
        auto found = m_SystemsByGuid.find(entry.guid);
        if (found != m_SystemsByGuid.end() && m_UpdateManager != nullptr) {
            Enlighten::SolutionSpace* spaces[1] = {found->second.space};
            m_UpdateManager->ReleaseSystemSolutionSpaces(spaces, 1, 1);
            m_UpdateManager->RemoveSystem(ToGuid(entry.guid), 0);
        }
        m_GuidToDataHash.erase(entry.guid);
        if (found != m_SystemsByGuid.end())
            m_SystemsByGuid.erase(found);
        m_LoadedSystems.erase(entry.dataHash);
    }
    for (const Hash128& hash : added)
        AddSystem(hash);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetAllUpdateCounters(-1);
    if (releaseData) {
        for (const GISystemEntry& entry : removed) {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->Flush();
            m_RadiosityData.UnloadSystem(entry.dataHash);
        }
    }
}

void EnlightenRuntimeManager::AddSystem(const Hash128& dataHash)
{
    RadiosityData* data = m_RadiosityData.FindRadiosityData(dataHash);
    const EngineString hex = Hex(dataHash);
    if (data == nullptr || data->systemCore == nullptr) {
        WarningFormat("Error adding Enlighten system data: %s. RadiosityData is missing.", hex.c_str());
        return;
    }
    if (m_UpdateManager == nullptr)
        return;
    const Geo::GeoGuid kitGuid = Enlighten::GetSystemGuid(data->systemCore);
    const Hash128 guid = ToHash(kitGuid);
    AtlasedSystem* system = static_cast<AtlasedSystem*>(
        m_UpdateManager->AllocateSystem(data->inputWorkspace, data->visibilityData, data->visibilityLength, 1));
    if (system == nullptr) {
        ErrorFormat("Error adding Enlighten system %s: Failed to allocate system.", hex.c_str());
        return;
    }
    if (!m_UpdateManager->AddSystem(system)) {
        m_UpdateManager->RemoveSystem(kitGuid, 0);
        ErrorFormat("Error adding Enlighten system %s: Failed to add system to manager.", hex.c_str());
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    Enlighten::GetOutputSize(data->systemCore, 0, width, height);
    Enlighten::IOutputTexture* outputs[Enlighten::kMaxOutputs] = {nullptr, nullptr, nullptr, nullptr};
    for (int32_t index = 0; index < 2; ++index) {
        VorlaGPUTextureUpdater updater;
        updater.pixels = AcquireAtlasOutputTexture(guid, system, index);
        updater.rowBytes = GetAtlasRowBytes(guid);
        updater.width = width;
        updater.height = height;
        updater.linearColorSpace = GetActiveColorSpace() == 1 ? 1 : 0;
        updater.outputIndex = index;
        outputs[index] = VorlaGPUTexture::Create(updater, system->m_AtlasSet);
    }
    Enlighten::SolutionSpace* space = m_UpdateManager->AllocateSystemSolutionSpace(data->systemCore, outputs, 6);
    if (space == nullptr) {
        ErrorFormat("Error adding Enlighten system %s: Failed to allocate system solution space.", hex.c_str());
        // The system was added: its removal is posted as for a failed add, so that the
        // solver does not keep a system the runtime no longer knows.
        m_UpdateManager->RemoveSystem(kitGuid, 0);
        for (Enlighten::IOutputTexture* output : outputs) {
            if (output != nullptr)
                output->Release();
        }
        return;
    }
    m_UpdateManager->SetSystemSolutionSpace(system, space);
    m_UpdateManager->GetWorker()->Post<Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>>(
        kitGuid, &Enlighten::BaseSystem::SetEnvironmentGuid, m_EnvironmentGuid);
    m_LoadedSystems.push_back({dataHash, guid});
    m_SystemsByGuid[guid] = SolverSystem{system, space};
    m_GuidToDataHash[guid] = dataHash;
    m_PendingAlbedoSystems.push_back(guid);
}

void EnlightenRuntimeManager::SyncProbeSets(const HashedSortedVector<Hash128>& requested, bool releaseData,
                                            const ProbeSetOffsets& offsets)
{
    dynamic_array<Hash128> added(kMemLabelTempAlloc);
    dynamic_array<GISystemEntry> removed(kMemLabelTempAlloc);
    if (HashedSortedVector<GISystemEntry>::Diff(m_LoadedProbeSets, requested, &added, &removed) == 0)
        return;
    for (const GISystemEntry& entry : removed) {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveProbeSet(ToGuid(entry.guid), 0);
        m_GuidToDataHash.erase(entry.guid);
        m_ProbeSetsByGuid.erase(entry.guid);
        m_LoadedProbeSets.erase(entry.dataHash);
    }
    for (const Hash128& hash : added)
        AddProbeSet(hash, offsets);
    if (m_UpdateManager != nullptr)
        m_UpdateManager->SetAllUpdateCounters(-1);
    if (releaseData) {
        for (const GISystemEntry& entry : removed) {
            if (m_UpdateManager != nullptr)
                m_UpdateManager->Flush();
            m_RadiosityData.UnloadProbeSet(entry.dataHash);
        }
    }
}

void EnlightenRuntimeManager::AddProbeSet(const Hash128& dataHash, const ProbeSetOffsets& offsets)
{
    ProbeSetData* data = m_RadiosityData.FindProbeSetData(dataHash);
    const EngineString hex = Hex(dataHash);
    if (data == nullptr || data->core == nullptr || data->positions == nullptr) {
        WarningFormat("Error adding Enlighten probeset %s: Data not available.", hex.c_str());
        return;
    }
    auto found = offsets.find(dataHash);
    if (found == offsets.end() || m_UpdateManager == nullptr)
        return;
    const size_t first = size_t(found->second);
    const size_t count = data->positions->m_Positions.size();
    // The set's finished output is copied to count probes from the first: they must lie
    // inside the output.
    Enlighten::BaseProbeSet* probeSet = nullptr;
    if (first + count <= m_ProbeOutput.size() && count > 0 && data->core->m_Info0 == count)
        probeSet = m_UpdateManager->AllocateProbeSet(data->core, 0, data->positions->m_Positions.data()->values,
                                                     uint32_t(count), 9);
    if (probeSet == nullptr) {
        ErrorFormat("Error adding Enlighten probe set: Failed to allocate probe set %s.", hex.c_str());
        return;
    }
    const Geo::GeoGuid kitGuid = probeSet->GetId();
    if (!m_UpdateManager->AddProbeSet(probeSet)) {
        m_UpdateManager->ReleaseProbeSet(probeSet);
        ErrorFormat("Error adding Enlighten probe set: Failed to add probe set %s to update manager.", hex.c_str());
        return;
    }
    m_UpdateManager->GetWorker()->Post<Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>>(
        kitGuid, &Enlighten::BaseProbeSet::SetEnvironmentGuid, m_EnvironmentGuid);
    const Hash128 guid = ToHash(kitGuid);
    m_ProbeSetsByGuid[guid] = SolverProbeSet{probeSet, first};
    m_GuidToDataHash[guid] = dataHash;
    m_LoadedProbeSets.push_back({dataHash, guid});
}

void EnlightenRuntimeManager::ReleaseUpdateManager()
{
    if (m_UpdateManager != nullptr) {
        m_UpdateManager->Flush();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup != nullptr) {
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
}

void EnlightenRuntimeManager::RecreateUpdateManager()
{
    SyncSystems(HashedSortedVector<Hash128>(), false);
    SyncProbeSets(HashedSortedVector<Hash128>(), false, ProbeSetOffsets());
    ReleaseUpdateManager();
    m_Lights.clear();
    m_EnvironmentHash = Hash128();
    m_WorkerThreadCount = WorkerThreadCount(m_ProcessorCount);
    m_ThreadGroup = HLRTThreadGroup::Create(static_cast<int32_t>(m_WorkerThreadCount));
    Enlighten::UpdateManagerProperties properties;
    properties.m_ThreadGroup = m_ThreadGroup;
    m_UpdateManager = HLRTManager::Create(properties);
    ++m_UpdateManagerCreations;
    PushWorkerProperties(true);
    SyncSystems(m_RadiosityData.GetLoadedSystems(), true);
    SyncProbeSets(m_RadiosityData.GetLoadedProbeSets(), true, CopyProbeSetOffsets());
}

void EnlightenRuntimeManager::PushWorkerProperties(bool force)
{
    if (m_UpdateManager == nullptr)
        return;
    const LightmapSettings* settings = GetLightmapSettings();
    const float bounce = settings != nullptr ? settings->GetGISettings().m_BounceScale : 1.0f;
    const float indirect = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    const float coherence = settings != nullptr ? settings->GetGISettings().m_TemporalCoherenceThreshold : 1.0f;
    if (!force && bounce == m_WorkerProperties.m_BounceScale && indirect == m_WorkerProperties.m_IndirectOutputScale &&
        coherence == m_WorkerProperties.m_TemporalCoherenceThreshold && m_WorkerProperties.m_Changed == 0 &&
        m_WorkerProperties.m_Version == 2)
        return;
    m_WorkerProperties.m_LightThreshold = 0.2f;
    m_WorkerProperties.m_Changed = 0;
    m_WorkerProperties.m_BounceScale = bounce;
    m_WorkerProperties.m_IndirectOutputScale = indirect;
    m_WorkerProperties.m_TemporalCoherenceThreshold = coherence;
    m_WorkerProperties.m_Version = 2;
    m_UpdateManager->SetWorkerProperties(m_WorkerProperties);
    m_UpdateManager->SetAllUpdateCounters(-1);
}

void EnlightenRuntimeManager::Update()
{
    if (!IsRealtimeActive() || m_UpdateManager == nullptr)
        return;
    if (m_WorkerThreadCount != WorkerThreadCount(m_ProcessorCount))
        RecreateUpdateManager();
    if (m_UpdateManager->IsBusy() && !m_Blocking)
        return;
    ProcessPendingAlbedoRenders();
    UpdateEnvironment();
    UpdateLights();
    PushWorkerProperties(false);
    if (!m_ReadyAlbedoSystems.empty()) {
        for (const Hash128& guid : m_ReadyAlbedoSystems) {
            if (!IssueAlbedoUpdate(guid))
                ErrorString("Failed to issue albedo update.");
        }
        ++m_AlbedoUpdateCount;
        m_ReadyAlbedoSystems.clear();
    }
    m_UpdateManager->UpdatePass();
    ++m_SolveCount;
    if (m_Blocking)
        m_UpdateManager->Flush();

    bool newProbeOutput = false;
    if (m_UploadOutputTextures)
        UploadOutputs(newProbeOutput);
    for (auto it = m_AtlasTextures.begin(); it != m_AtlasTextures.end();) {
        AtlasTextureSet* set = it->second;
        if (set->userCount.load() == 0 && set->secondCount.load() == 0) {
            set->Release();
            VorlaDelete(set, kMemLabelGI);
            it = m_AtlasTextures.erase(it);
        } else {
            ++it;
        }
    }
    if (newProbeOutput)
        GetEngineCallbacks().onLightProbesChanged.Invoke();
}

void EnlightenRuntimeManager::UploadOutputs(bool& newProbeOutput)
{
    bool anyDirty = false;
    for (auto& entry : m_AtlasTextures) {
        AtlasTextureSet& set = *entry.second;
        for (int slot = 0; slot < AtlasTextureSet::kSlotCount; ++slot) {
            if (set.dirty[slot].exchange(0) == 0)
                continue;
            anyDirty = true;
            Object* object = set.textureIDs[slot] != 0 ? Object::IDToPointer(int32_t(set.textureIDs[slot])) : nullptr;
            Texture2D* texture = dynamic_cast<Texture2D*>(object);
            if (texture == nullptr)
                continue;
            std::lock_guard<std::mutex> lock(set.pixelLock);
            texture->Apply(false, false);
        }
    }
    // Each set's last finished pass goes into the scene probes' coefficients here, on the
    // main thread that draws from them, never while the solver writes.
    for (auto& entry : m_ProbeSetsByGuid) {
        const SolverProbeSet& set = entry.second;
        if (set.firstProbe + set.probeSet->GetProbeCount() <= m_ProbeOutput.size() &&
            set.probeSet->CopyNewOutput(m_ProbeOutput[set.firstProbe].sh))
            newProbeOutput = true;
    }
    if (anyDirty)
        ++m_OutputTextureUpdateCount;
}

void EnlightenRuntimeManager::UnloadAll()
{
    SyncSystems(HashedSortedVector<Hash128>(), true);
    SyncProbeSets(HashedSortedVector<Hash128>(), true, ProbeSetOffsets());
    if (m_UpdateManager != nullptr) {
        // The lights leave the solver too, so that a later scene starts without them.
        for (const GILightEntry& light : m_Lights)
            m_UpdateManager->RemoveLight(ToGuid(light.hash));
        m_UpdateManager->UpdatePass();
        m_UpdateManager->Flush();
    }
    m_PendingAlbedoSystems.clear();
    m_ReadyAlbedoSystems.clear();
    ReleaseAllAtlasTextures();
    m_Lights.clear();
    m_EnvironmentHash = Hash128();
}

// ---- Output atlases -------------------------------------------------------------------

uint8_t* EnlightenRuntimeManager::AcquireAtlasOutputTexture(const Hash128& guid, AtlasedSystem* system,
                                                            int32_t outputIndex)
{
    const EnlightenSceneMapping& mapping = ActiveSceneMapping();
    const EnlightenSystemInformation* info = mapping.FindSystem(guid);
    const EnlightenSystemAtlasInformation* atlas = info != nullptr ? mapping.GetSystemAtlas(info) : nullptr;
    if (info == nullptr || atlas == nullptr) {
        if (system != nullptr)
            system->m_AtlasSet = nullptr;
        return nullptr;
    }
    AtlasTextureSet*& set = m_AtlasTextures[atlas->atlasHash];
    if (set == nullptr)
        set = VorlaNew<AtlasTextureSet>(kMemLabelGI);
    else
        set->userCount.fetch_add(1);

    const int32_t size = atlas->atlasSize;
    const int32_t slot = outputIndex == 1 ? 1 : 0;
    auto ensureTexture = [&](int32_t index, int32_t type, const char* name) -> Texture2D* {
        Object* existing = set->textureIDs[index] != 0 ? Object::IDToPointer(int32_t(set->textureIDs[index])) : nullptr;
        if (Texture2D* texture = dynamic_cast<Texture2D*>(existing))
            return texture;
        Texture2D* texture = CreateGITexture(size, size, type, name);
        set->textureIDs[index] = texture != nullptr ? uint32_t(texture->GetInstanceID()) : 0u;
        if (set->pixels[index] != nullptr)
            set->pixels[index]->Release();
        set->pixels[index] = texture != nullptr ? texture->GetTextureData() : nullptr;
        if (set->pixels[index] != nullptr)
            set->pixels[index]->AddRef();
        set->dirty[index].store(1);
        return texture;
    };
    Texture2D* texture = ensureTexture(slot, kGITextureOutput, "Vorla GI SystemTex RGBM");
    if (outputIndex == 1) {
        Texture2D* directionality = ensureTexture(2, kGITextureDirectionality, "Vorla GI SystemTex Directionality");
        RadiosityData* data = m_RadiosityData.FindRadiosityData(info->radiositySystemHash);
        if (directionality != nullptr && data != nullptr && data->rgbxTexture != nullptr && set->pixels[2] != nullptr) {
            const Geo::GeoRGBXTexture& source = *data->rgbxTexture;
            const int32_t w = std::min(source.GetWidth(), size - std::max(info->atlasOffsetX, 0));
            const int32_t h = std::min(source.GetHeight(), size - std::max(info->atlasOffsetY, 0));
            if (info->atlasOffsetX >= 0 && info->atlasOffsetY >= 0 && source.GetPixels() != nullptr) {
                uint8_t* pixels = set->pixels[2]->GetData();
                std::lock_guard<std::mutex> lock(set->pixelLock);
                for (int32_t y = 0; y < h; ++y)
                    std::memcpy(pixels + (size_t(info->atlasOffsetY + y) * size + info->atlasOffsetX) * 4,
                                source.GetPixels() + size_t(y) * source.GetWidth() * 4, size_t(std::max(w, 0)) * 4);
            }
        }
        set->dirty[2].store(1);
    }
    if (system != nullptr)
        system->m_AtlasSet = set;
    if (texture == nullptr || set->pixels[slot] == nullptr)
        return nullptr;
    // The solver writes the system's whole output: it must lie inside the atlas.
    RadiosityData* data = m_RadiosityData.FindRadiosityData(info->radiositySystemHash);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr)
        return nullptr;
    if (!Enlighten::GetOutputSize(data->systemCore, 0, width, height) || info->atlasOffsetX < 0 ||
        info->atlasOffsetY < 0 || int64_t(info->atlasOffsetX) + width > size ||
        int64_t(info->atlasOffsetY) + height > size) {
        ErrorFormat("GI system %s does not fit its atlas of %d texels.", Hex(info->radiositySystemHash).c_str(), size);
        return nullptr;
    }
    return set->pixels[slot]->GetData() + (size_t(info->atlasOffsetY) * size_t(size) + size_t(info->atlasOffsetX)) * 4;
}

int32_t EnlightenRuntimeManager::GetAtlasRowBytes(const Hash128& guid) const
{
    const EnlightenSystemAtlasInformation* atlas = ActiveSceneMapping().FindSystemAtlas(guid);
    return atlas != nullptr ? atlas->atlasSize * 4 : 0;
}

Texture2D* EnlightenRuntimeManager::GetAtlasTexture(const Hash128& dataHash, int32_t slot) const
{
    if (slot < 0 || slot >= AtlasTextureSet::kSlotCount)
        return nullptr;
    const size_t index = m_LoadedSystems.Find(dataHash);
    if (index == m_LoadedSystems.size())
        return nullptr;
    auto found = m_SystemsByGuid.find(m_LoadedSystems[index].guid);
    if (found == m_SystemsByGuid.end() || found->second.system->m_AtlasSet == nullptr)
        return nullptr;
    const uint32_t id = found->second.system->m_AtlasSet->textureIDs[slot];
    return id != 0 ? dynamic_cast<Texture2D*>(Object::IDToPointer(int32_t(id))) : nullptr;
}

void EnlightenRuntimeManager::ReleaseAllAtlasTextures()
{
    for (auto& entry : m_AtlasTextures) {
        entry.second->Release();
        VorlaDelete(entry.second, kMemLabelGI);
    }
    m_AtlasTextures.clear();
}
