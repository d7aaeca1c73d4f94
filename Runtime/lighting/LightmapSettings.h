// LightmapSettings (class 157, manager-context slot 25): a scene's baked lightmaps, their
// directionality mode, the scene's light probes, the realtime GI settings and scene mapping
// and the processor share of realtime GI. Additive loads append a scene's lightmaps and GI
// systems to the active scene's settings (its renderers' indices shifted), unloads cut them
// out again, and a change of active scene moves the merged state to the new scene's settings.
// Render jobs read a reference-counted, copy-on-write snapshot (SharedLightmapSettingsData).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/lighting/EnlightenSceneMapping.h"
#include "Runtime/lighting/LightmapSettingsData.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class AwakeAfterLoadQueue;
class LightProbes;
class Texture2D;

// One stored lightmap: the colour texture and the second texture of the directional modes.
// (The render loops' view of the lightmaps is LightmapData, LightmapSettingsData.h.)
struct StoredLightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

struct GISettings
{
    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 realtime environment lighting, 1 baked.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    bool NeedsRealtimeGI() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    VORLA_OBJECT_CLASS(LightmapSettings, LevelGameManager, 157)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    // The most lightmaps one settings object holds (indices 0xFFFE and 0xFFFF are markers).
    static const int32_t kMaxLightmaps = 65533;

    LightmapSettings(MemoryLabel label, CreationMode mode);
    ~LightmapSettings() override;

    // Class start-up and clean-up: the three scene callbacks.
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override {}
    void AwakeAfterLoad(int mode) override;

    LightProbes* GetLightProbes() const;
    bool HasLightProbes() const;
    bool HasLightProbeTetrahedra() const;
    int32_t GetLightProbesID() const { return m_LightProbes.GetInstanceID(); }
    void SetLightProbesID(int32_t instanceID);

    SharedLightmapSettingsData& GetSharedData();
    // The shared data with one more reference, owned by the caller.
    SharedLightmapSettingsData* AcquireSharedData();
    void UnshareData();
    void UpdateLightmapTextureIDs();
    void SetRealtimeLightmapTextures(const RealtimeLightmapEntry* entries, size_t count);

    int32_t GetLightmapsMode() const { return m_Shared != nullptr ? m_Shared->lightmapsMode : 1; }
    void SetLightmapsMode(int32_t mode);

    const dynamic_array<StoredLightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the lightmaps (all owned by no scene range) and refreshes the texture ids.
    void SetLightmaps(const dynamic_array<StoredLightmapData>& lightmaps);
    const dynamic_array<SceneRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

    GISettings& GetGISettings() { return m_GISettings; }
    const GISettings& GetGISettings() const { return m_GISettings; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    int32_t GetRuntimeCPUUsage() const { return m_RuntimeCPUUsage; }
    void SetRuntimeCPUUsage(int32_t value) { m_RuntimeCPUUsage = value; }

    // Appends within kMaxLightmaps in total; past it logs an error and changes nothing.
    // False when refused.
    bool AppendLightmaps(int32_t sceneHandle, const dynamic_array<StoredLightmapData>& lightmaps);
    // The shift in the high 32 bits, the first index after the removed run in the low ones;
    // (0, 0xFFFFFFFF) when nothing later moves.
    uint64_t RemoveSceneLightmaps(int32_t sceneHandle);
    void InitSceneRanges(int32_t sceneHandle);

    static void OnSceneLoaded(int sceneHandle, AwakeAfterLoadQueue& loadData, int loadMode);
    static void OnSceneUnloaded(int sceneHandle);
    static void OnActiveSceneChanged(int previousSceneHandle, int newSceneHandle);
    void MergeAdditiveScene(int32_t sceneHandle, AwakeAfterLoadQueue& loadData);

private:
    void ConvertOldData(CheckedReadTransfer& transfer);

    SharedLightmapSettingsData* m_Shared;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<StoredLightmapData> m_Lightmaps;
    dynamic_array<SceneRange> m_LightmapSceneRanges;
    GISettings m_GISettings;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    int32_t m_RuntimeCPUUsage;
};

// The active scene's settings (slot 25); null before any scene has them.
LightmapSettings* GetLightmapSettings();
inline EnlightenSceneMapping& GetEnlightenSceneMapping(LightmapSettings& settings)
{
    return settings.GetEnlightenSceneMapping();
}
// The active settings' GI settings; the defaults without settings.
const GISettings& GetGISettings();
Vector4f GetLightmapDecodeValues(const LightmapSettings& settings);
Vector4f GetRealtimeLightmapDecodeValues(const LightmapSettings& settings);
// The texture's device id, that of the built-in black texture for null.
TextureID GetTextureIDOrBlack(const Texture2D* texture);
// "Non-Directional", "Directional", "Directional Specular"; "Unknown" for other modes.
const char* GetLightmapsModeName(int32_t mode);
