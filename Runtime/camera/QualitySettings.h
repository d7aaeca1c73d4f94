// QualitySettings: the build's quality levels and the index of the current one, global
// manager 11. Rendering and resource code that scales with the device reads its limits
// from the current level at the moment of use; nothing caches a level. The level is chosen
// once when the manager is loaded (from the "VorlaGraphicsQuality" preference, else the
// stored index) and pushed to the textures then and after every scene load.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

// One quality level. A default-constructed level holds the values of "Fastest".
struct QualitySetting
{
    QualitySetting();

    EngineString name;
    int32_t pixelLightCount;
    int32_t shadows; // 0 none, 1 hard, 2 hard and soft
    int32_t shadowResolution;
    int32_t shadowProjection;
    int32_t shadowCascades;
    float shadowDistance;
    float shadowNearPlaneOffset;
    float shadowCascade2Split;
    Vector3f shadowCascade4Split;
    int32_t blendWeights;
    int32_t textureQuality; // mip levels dropped from every texture
    int32_t anisotropicTextures;
    int32_t antiAliasing;
    int32_t vSyncCount;
    bool softParticles;
    bool softVegetation;
    bool realtimeReflectionProbes;
    bool billboardsFaceCameraPosition;
    float lodBias;
    int32_t maximumLODLevel;
    int32_t particleRaycastBudget;
    int32_t asyncUploadTimeSlice;  // milliseconds per frame
    int32_t asyncUploadBufferSize; // megabytes

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(QualitySettings, GlobalGameManager, 47)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum
    {
        kBuiltinLevelCount = 6,
        kMaxAsyncUploadTimeSlice = 33,
    };

    QualitySettings(MemoryLabel label, CreationMode mode);

    // The six built-in levels, "Fastest" to "Fantastic"; current index 5.
    void Reset() override;
    // Repairs an empty list and clamps every level and the current index.
    void CheckConsistency() override;
    // Picks the current level (the preference wins over the stored index) and applies it.
    void AwakeAfterLoad(int mode) override;

    // Pushes the current level to the subsystems that keep its values.
    void ApplyCurrentLevel();

    const QualitySetting& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    const dynamic_array<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    // The maximum LOD level the LOD selection is to use: never below the stripped levels
    // while the player runs.
    int GetEffectiveMaximumLODLevel() const;

    float GetCurrentShadowDistance() const { return GetCurrent().shadowDistance; }
    // The setters change the current level in place; the next reader sees the value.
    void SetShadowDistance(float distance);
    void SetShadowResolution(int resolution);
    void SetAsyncUploadTimeSlice(int milliseconds);

    // The built-in levels in list order.
    static void GetBuiltinLevels(QualitySetting (&levels)[kBuiltinLevelCount]);

private:
    QualitySetting& Current() { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    // Stored forms before version 5, read against their type tree.
    void ReadOldForms(CheckedReadTransfer& transfer);

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel;
    int32_t m_CurrentQuality;
};

// The manager in slot 11 of the manager context; the pointer form is null before the
// managers are loaded.
QualitySettings* GetQualitySettingsPtr();
QualitySettings& GetQualitySettings();
