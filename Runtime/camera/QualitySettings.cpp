#include "Runtime/camera/QualitySettings.h"

#include <algorithm>
#include <bit>
#include <type_traits>

#include "Platform/system/PlayerPrefs.h"
#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/textures/Texture.h"

VORLA_IMPLEMENT_OBJECT_CLASS(QualitySettings)
VORLA_REGISTER_ENGINE_CLASS(QualitySettings, nullptr, nullptr, nullptr);

namespace {

// Single-precision constants by their bits, so every build holds the same values.
const float kOneThird = std::bit_cast<float>(0x3EAAAAABu);
const float kOneFifteenth = std::bit_cast<float>(0x3D888889u);
const float kOneFifth = std::bit_cast<float>(0x3E4CCCCDu);
const float kSevenFifteenths = std::bit_cast<float>(0x3EEEEEEFu);
const float kLodBiasFastest = std::bit_cast<float>(0x3E99999Au); // 0.3
const float kLodBiasFast = std::bit_cast<float>(0x3ECCCCCDu);    // 0.4
const float kLodBiasSimple = std::bit_cast<float>(0x3F333333u);  // 0.7

const char* const kBuiltinNames[QualitySettings::kBuiltinLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                        "Good",    "Beautiful", "Fantastic"};
const int kGoodLevel = 3;
const int kFantasticLevel = 5;

const char kQualityPreference[] = "VorlaGraphicsQuality";

// Clamps, then maps the one value between the allowed powers of two down (3 -> 2).
int32_t ClampToOneTwoOrFour(int32_t value)
{
    value = std::clamp<int32_t>(value, 1, 4);
    return value == 3 ? 2 : value;
}

int32_t MultisampleCount(int32_t value)
{
    if (value <= 1)
        return 0;
    if (value <= 3)
        return 2;
    if (value <= 7)
        return 4;
    return 8;
}

} // namespace

QualitySetting::QualitySetting()
    : name("Fastest"), pixelLightCount(0), shadows(0), shadowResolution(0), shadowProjection(1), shadowCascades(1),
      shadowDistance(15.0f), shadowNearPlaneOffset(2.0f), shadowCascade2Split(kOneThird),
      shadowCascade4Split(kOneFifteenth, kOneFifth, kSevenFifteenths), blendWeights(1), textureQuality(1),
      anisotropicTextures(0), antiAliasing(0), vSyncCount(0), softParticles(false), softVegetation(false),
      realtimeReflectionProbes(false), billboardsFaceCameraPosition(false), lodBias(kLodBiasFastest),
      maximumLODLevel(0), particleRaycastBudget(4), asyncUploadTimeSlice(2), asyncUploadBufferSize(4)
{
}

// Version 2. The stream holds vSyncCount after the four flags (its place in memory is
// before them); version 1 stored the flag "syncToVBL" instead.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", 0x800);
    transfer.Transfer(pixelLightCount, "pixelLightCount", 0x800);
    transfer.Transfer(shadows, "shadows", 0x800);
    transfer.Transfer(shadowResolution, "shadowResolution", 0x800);
    transfer.Transfer(shadowProjection, "shadowProjection", 0x800);
    transfer.Transfer(shadowCascades, "shadowCascades", 0x800);
    transfer.Transfer(shadowDistance, "shadowDistance", 0x800);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", 0x800);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", 0x800);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", 0x200800);
    transfer.Transfer(blendWeights, "blendWeights", 0x800);
    transfer.Transfer(textureQuality, "textureQuality", 0x800);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", 0x800);
    transfer.Transfer(antiAliasing, "antiAliasing", 0x800);
    transfer.Transfer(softParticles, "softParticles", 0x800);
    transfer.Transfer(softVegetation, "softVegetation", 0x801);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", 0x800);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", 0x800);
    transfer.Align();
    transfer.Transfer(vSyncCount, "vSyncCount", 0x800);
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1)) {
            // Read as a number so that an absent flag is told apart: the level keeps its
            // count then.
            int32_t syncToVBL = -1;
            transfer.Transfer(syncToVBL, "syncToVBL");
            if (syncToVBL >= 0)
                vSyncCount = syncToVBL != 0 ? 1 : 0;
        }
    }
    transfer.Transfer(lodBias, "lodBias", 0x800);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", 0x800);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", 0x800);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", 0x800);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", 0x800);
    transfer.Align();
}

QualitySettings::QualitySettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_QualitySettings(label), m_StrippedMaximumLODLevel(0), m_CurrentQuality(0)
{
}

// Version 5 (the manager base stores nothing). No field holds a reference.
template <class TransferFunction> void QualitySettings::TransferFields(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapping()) {
        return;
    } else {
        transfer.SetVersion(5);
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", 0x800);
        bool oldForm = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            oldForm = transfer.IsVersionAtMost(4);
        if (oldForm) {
            if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
                ReadOldForms(transfer);
        } else {
            transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
        }
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(QualitySettings)

// Version 4 kept a default level per platform (the mobile one is this player's) and
// version 3 and below one field per built-in level; version 2 and below had no shadow
// projection setting (they drew with projection 0).
void QualitySettings::ReadOldForms(CheckedReadTransfer& transfer)
{
    if (transfer.IsVersionAtMost(3)) {
        QualitySetting levels[kBuiltinLevelCount];
        GetBuiltinLevels(levels);
        const bool withoutProjection = transfer.IsVersionAtMost(2);
        m_QualitySettings.clear();
        for (int i = 0; i < kBuiltinLevelCount; ++i) {
            transfer.Transfer(levels[i], kBuiltinNames[i]);
            if (withoutProjection)
                levels[i].shadowProjection = 0;
            m_QualitySettings.push_back(levels[i]);
        }
    } else {
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", 0x800);
    }
    int32_t standaloneDefault = 3;
    int32_t webPlayerDefault = 3;
    int32_t mobileDefault = 2;
    int32_t editorQuality = m_CurrentQuality;
    transfer.Transfer(standaloneDefault, "m_DefaultStandaloneQuality");
    transfer.Transfer(webPlayerDefault, "m_DefaultWebPlayerQuality");
    transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
    transfer.Transfer(editorQuality, "m_EditorQuality");
    m_CurrentQuality = mobileDefault;
    if (m_QualitySettings.size() == kBuiltinLevelCount) {
        for (int i = 0; i < kBuiltinLevelCount; ++i)
            m_QualitySettings[static_cast<size_t>(i)].name = kBuiltinNames[i];
    }
}

void QualitySettings::GetBuiltinLevels(QualitySetting (&levels)[kBuiltinLevelCount])
{
    struct Overrides
    {
        int32_t pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int32_t blendWeights, textureQuality, anisotropic, antiAliasing, vSync;
        bool softParticles, richScene; // richScene: soft vegetation, reflection probes, billboards
        float lodBias;
        int32_t raycastBudget;
    };
    static const Overrides kLevels[kBuiltinLevelCount] = {
        {0, 0, 0, 1, 15.0f, 1, 1, 0, 0, 0, false, false, kLodBiasFastest, 4},
        {0, 0, 0, 1, 20.0f, 2, 0, 0, 0, 0, false, false, kLodBiasFast, 16},
        {1, 1, 0, 1, 20.0f, 2, 0, 1, 0, 1, false, false, kLodBiasSimple, 64},
        {2, 2, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70.0f, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150.0f, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    for (int i = 0; i < kBuiltinLevelCount; ++i) {
        QualitySetting& level = levels[i];
        const Overrides& o = kLevels[i];
        level = QualitySetting();
        level.name = kBuiltinNames[i];
        level.pixelLightCount = o.pixelLights;
        level.shadows = o.shadows;
        level.shadowResolution = o.shadowResolution;
        level.shadowCascades = o.cascades;
        level.shadowDistance = o.shadowDistance;
        level.blendWeights = o.blendWeights;
        level.textureQuality = o.textureQuality;
        level.anisotropicTextures = o.anisotropic;
        level.antiAliasing = o.antiAliasing;
        level.vSyncCount = o.vSync;
        level.softParticles = o.softParticles;
        level.softVegetation = o.richScene;
        level.realtimeReflectionProbes = o.richScene;
        level.billboardsFaceCameraPosition = o.richScene;
        level.lodBias = o.lodBias;
        level.particleRaycastBudget = o.raycastBudget;
    }
}

void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    QualitySetting levels[kBuiltinLevelCount];
    GetBuiltinLevels(levels);
    m_QualitySettings.clear();
    for (const QualitySetting& level : levels)
        m_QualitySettings.push_back(level);
    m_CurrentQuality = kFantasticLevel;
}

void QualitySettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    if (m_QualitySettings.empty()) {
        QualitySetting levels[kBuiltinLevelCount];
        GetBuiltinLevels(levels);
        m_QualitySettings.push_back(levels[kGoodLevel]);
    }
    for (QualitySetting& level : m_QualitySettings) {
        level.pixelLightCount = std::max<int32_t>(level.pixelLightCount, 0);
        level.shadows = std::clamp<int32_t>(level.shadows, 0, 2);
        level.shadowResolution = std::clamp<int32_t>(level.shadowResolution, 0, 3);
        level.shadowProjection = std::clamp<int32_t>(level.shadowProjection, 0, 1);
        level.shadowCascades = ClampToOneTwoOrFour(level.shadowCascades);
        level.antiAliasing = MultisampleCount(level.antiAliasing);
        if (level.shadowDistance < 0.0f)
            level.shadowDistance = 0.0f;
        if (level.shadowNearPlaneOffset < 0.0f)
            level.shadowNearPlaneOffset = 0.0f;
        level.blendWeights = ClampToOneTwoOrFour(level.blendWeights);
        level.textureQuality = std::clamp<int32_t>(level.textureQuality, 0, 10);
        level.anisotropicTextures = std::clamp<int32_t>(level.anisotropicTextures, 0, 2);
        level.vSyncCount = std::clamp<int32_t>(level.vSyncCount, 0, 2);
        if (!(level.lodBias > 0.0f)) // NaN too
            level.lodBias = 0.0f;
        level.maximumLODLevel = std::clamp<int32_t>(level.maximumLODLevel, 0, 7);
    }
    m_CurrentQuality = std::clamp<int32_t>(m_CurrentQuality, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
}

void QualitySettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    if (m_QualitySettings.empty())
        CheckConsistency();
    // Only read here: the player never stores the preference.
    const int chosen = PlayerPrefs::GetInt(kQualityPreference, m_CurrentQuality);
    m_CurrentQuality = chosen < 0 ? 0 : std::min<int32_t>(chosen, static_cast<int32_t>(m_QualitySettings.size()) - 1);
    ApplyCurrentLevel();
}

int QualitySettings::GetEffectiveMaximumLODLevel() const
{
    const int level = GetCurrent().maximumLODLevel;
    return IsPlayerRunning() ? std::max(level, static_cast<int>(m_StrippedMaximumLODLevel)) : level;
}

void QualitySettings::ApplyCurrentLevel()
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& level = GetCurrent();
    Texture::SetAnisotropicFilteringMode(level.anisotropicTextures, false);
    // Re-uploads the textures only when the limit changes.
    Texture::SetMasterTextureLimit(level.textureQuality, true);
    Texture::SetAsyncUploadBufferSizeMB(level.asyncUploadBufferSize);
    if (LODGroupManager* lod = GetLODGroupManager()) {
        lod->SetLODBias(level.lodBias);
        lod->SetMaximumLODLevel(static_cast<uint32_t>(std::max(GetEffectiveMaximumLODLevel(), 0)));
    }
}

void QualitySettings::SetShadowDistance(float distance)
{
    if (!m_QualitySettings.empty())
        Current().shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::SetShadowResolution(int resolution)
{
    if (!m_QualitySettings.empty())
        Current().shadowResolution = std::clamp(resolution, 0, 3);
}

void QualitySettings::SetAsyncUploadTimeSlice(int milliseconds)
{
    if (m_QualitySettings.empty())
        return;
    const int clamped = std::clamp(milliseconds, 1, static_cast<int>(kMaxAsyncUploadTimeSlice));
    if (Current().asyncUploadTimeSlice != clamped)
        Current().asyncUploadTimeSlice = clamped;
}

QualitySettings* GetQualitySettingsPtr()
{
    // Checked: test programs may fill the slot with a stand-in of the same class id.
    return dynamic_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}

QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}
