// The realtime GI runtime: keeps the solver's systems and probe sets equal to what the
// active scene mapping asks for, loads their data from the scene's GI folder, feeds the
// solver its lights, environment, albedo and emission each frame, runs one solver update
// per frame and uploads what it wrote (output atlases, realtime probe coefficients).
// Main thread only; the solver runs on its worker and is reached through commands, which
// are flushed before anything it reads changes.
#pragma once

#include <cstdint>
#include <map>

#include "Platform/enlighten/EnlightenUpdate.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/lighting/gi/HashedSortedVector.h"
#include "Runtime/lighting/gi/IEnlighten.h"
#include "Runtime/lighting/gi/RadiosityDataManager.h"

class AtlasedSystem;
class HLRTManager;
class HLRTThreadGroup;
class Texture2D;
struct AtlasTextureSet;
struct ProbeSetIndex;
struct GIInputLightingRecord;

// A system or probe set in the solver: its data hash (the key) and solver GUID.
struct GISystemEntry
{
    Hash128 dataHash;
    Hash128 guid;
};

// A light known to the solver: its hash (the solver GUID) and instance id.
struct GILightEntry
{
    Hash128 hash;
    uint32_t instanceID = 0;
};

class EnlightenRuntimeManager final : public IEnlighten
{
public:
    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager();
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    bool SetRendererEmission(const BaseRenderer& renderer, const float colour[4]) override;
    bool UpdateRendererMaterials(int32_t rendererInstanceID) override;
    void LoadSceneGI(int32_t sceneHandle) override;
    void SyncWithSceneMapping(const char* dataFolder) override;
    void UpdateAllMaterials() override;

    // One frame: inputs, one solve, uploads.
    void Update();
    void UnloadAll();
    void RecreateUpdateManager();

    Hash128 FindDataHash(const Hash128& guid) const;
    // The pointer to the system's first texel in the slot texture of its atlas (created when
    // missing); null when the system or its atlas is not mapped or does not fit the atlas.
    uint8_t* AcquireAtlasOutputTexture(const Hash128& guid, AtlasedSystem* system, int32_t outputIndex);
    int32_t GetAtlasRowBytes(const Hash128& guid) const;
    Texture2D* GetAtlasTexture(const Hash128& dataHash, int32_t slot) const;
    void ReleaseAllAtlasTextures();

    // Debug views of one system (by GUID) and GI texture type.
    Texture2D* CreateDebugTexture(const Hash128& guid, int32_t textureType);
    Hash128 GetDebugTextureHash(const Hash128& guid, int32_t textureType) const;
    bool GetDebugTextureSize(const Hash128& guid, int32_t textureType, int32_t& width, int32_t& height);
    int32_t GetInputPointCount(const Hash128& guid);
    bool GetInputLightingPoints(const Hash128& guid, dynamic_array<GIInputLightingRecord>& out);
    bool FillDebugTexturePixels(const Hash128& guid, int32_t textureType, int32_t width, int32_t height,
                                uint8_t* pixels);

    // Realtime GI runs (forced, or realtime lightmaps are on).
    bool IsRealtimeActive() const;

    // What the other GI parts and tests read.
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    RadiosityDataManager& GetRadiosityData() { return m_RadiosityData; }
    const HashedSortedVector<GISystemEntry>& GetLoadedSystems() const { return m_LoadedSystems; }
    const HashedSortedVector<GISystemEntry>& GetLoadedProbeSets() const { return m_LoadedProbeSets; }
    const std::map<Hash128, AtlasTextureSet*, Hash128WordLess>& GetAtlasTextures() const { return m_AtlasTextures; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    const HashedSortedVector<Hash128>& GetPendingAlbedoSystems() const { return m_PendingAlbedoSystems; }
    const HashedSortedVector<Hash128>& GetReadyAlbedoSystems() const { return m_ReadyAlbedoSystems; }
    const HashedSortedVector<GILightEntry>& GetLights() const { return m_Lights; }
    const Hash128& GetEnvironmentHash() const { return m_EnvironmentHash; }
    uint32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    uint64_t GetSolveCount() const { return m_SolveCount; }
    uint32_t GetAlbedoUpdateCount() const { return m_AlbedoUpdateCount; }
    uint32_t GetOutputTextureUpdateCount() const { return m_OutputTextureUpdateCount; }
    uint32_t GetUpdateManagerCreations() const { return m_UpdateManagerCreations; }
    const Geo::GeoGuid& GetEnvironmentGuid() const { return m_EnvironmentGuid; }
    uint32_t GetEnvironmentResolution() const { return m_EnvironmentResolution; }
    const float* GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    uint32_t GetEnvironmentBufferSize() const { return m_EnvironmentBufferSize; }

    // Not set by the player: forced realtime GI, and waiting for each solve to finish.
    bool m_ForceRealtime = false;
    bool m_Blocking = false;
    bool m_UploadOutputTextures = true;
    uint32_t m_ProcessorCount;

private:
    typedef std::map<Hash128, int32_t, Hash128WordLess> ProbeSetOffsets;
    // A probe set in the solver and the first of the scene probes its output is copied to.
    struct SolverProbeSet
    {
        Enlighten::BaseProbeSet* probeSet;
        size_t firstProbe;
    };
    struct SolverSystem
    {
        AtlasedSystem* system;
        Enlighten::SolutionSpace* space;
    };

    void SyncSystems(const HashedSortedVector<Hash128>& requested, bool releaseData);
    void AddSystem(const Hash128& dataHash);
    void SyncProbeSets(const HashedSortedVector<Hash128>& requested, bool releaseData, const ProbeSetOffsets& offsets);
    void AddProbeSet(const Hash128& dataHash, const ProbeSetOffsets& offsets);
    void PushWorkerProperties(bool force);
    void ReleaseUpdateManager();
    void PublishOutputTextures();
    void UploadOutputs(bool& newProbeOutput);
    static ProbeSetOffsets CopyProbeSetOffsets();

    // Inputs (light and environment) and albedo and emission, in their own files.
    void ProcessPendingAlbedoRenders();
    bool IssueAlbedoUpdate(const Hash128& guid);
    void UpdateEnvironment();
    void UpdateLights();
    friend bool RenderSystemAlbedoAndEmission(const Hash128& guid, bool renderEmission, bool secondEmission);

    HashedSortedVector<Hash128> m_PendingAlbedoSystems;
    HashedSortedVector<Hash128> m_ReadyAlbedoSystems;
    uint32_t m_AlbedoUpdateCount = 0;
    uint32_t m_OutputTextureUpdateCount = 0;
    RadiosityDataManager m_RadiosityData;
    uint32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    HLRTThreadGroup* m_ThreadGroup = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<Hash128, Hash128, Hash128WordLess> m_GuidToDataHash;
    std::map<Hash128, SolverSystem, Hash128WordLess> m_SystemsByGuid;
    std::map<Hash128, AtlasTextureSet*, Hash128WordLess> m_AtlasTextures;
    HashedSortedVector<GILightEntry> m_Lights;
    std::map<Hash128, SolverProbeSet, Hash128WordLess> m_ProbeSetsByGuid;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput;
    HashedSortedVector<GISystemEntry> m_LoadedSystems;
    HashedSortedVector<GISystemEntry> m_LoadedProbeSets;
    Hash128 m_EnvironmentHash;
    uint32_t m_EnvironmentResolution = 8;
    float* m_EnvironmentBuffer = nullptr;
    uint32_t m_EnvironmentBufferSize = 0;
    Geo::GeoGuid m_EnvironmentGuid{0, 8};
    uint64_t m_SolveCount = 0;
    uint32_t m_UpdateManagerCreations = 0;
};

// The GI module: creates the runtime at start-up, installs it as the engine's IEnlighten and
// the player loop's slot 36, and destroys it at the start of shut-down.
namespace GIModule {
void Initialize(void* userData);
void Cleanup();
void PlayerLoopUpdate();
bool HasRuntimeManager();
EnlightenRuntimeManager* GetRuntimeManager();
} // namespace GIModule
