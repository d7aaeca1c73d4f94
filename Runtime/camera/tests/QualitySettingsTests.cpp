// The quality manager as the player gets it: stored in a global managers file (in this
// build's form and older ones), loaded by the settings-manager loader through the
// persistent manager, repaired, woken with the preference and applied to the textures;
// and its per-frame upload slice, seen by the device through the player loop.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Platform/system/PlayerPrefs.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/lod/LODGroupManager.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/scenes/tests/SceneTestSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/textures/Texture2D.h"

namespace {

const char* const kLevelNames[] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};

// A level as a build stores it: version 2 is this build's form; version 1 a few fields
// with the flag "syncToVBL" (left out while syncToVBL is -1).
template <int kVersion> struct StoredLevel
{
    QualitySetting values;
    int32_t syncToVBL = -1;
    bool syncFlag = false;

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (kVersion >= 2) {
            values.Transfer(transfer);
        } else {
            transfer.SetVersion(1);
            transfer.Transfer(values.name, "name", 0x800);
            transfer.Transfer(values.pixelLightCount, "pixelLightCount", 0x800);
            transfer.Transfer(values.shadowDistance, "shadowDistance", 0x800);
            if (syncToVBL >= 0) {
                syncFlag = syncToVBL != 0;
                transfer.Transfer(syncFlag, "syncToVBL");
                transfer.Align();
            }
            transfer.Transfer(values.lodBias, "lodBias", 0x800);
        }
    }
};

// The manager as a build stores it, under its class id: version 5 is this build's form
// (levels in "m_QualitySettings"); 4 adds the per-platform defaults; 3 and below hold the
// named levels instead of the list. -1 leaves the default or the stripped level out.
template <int kLevelVersion> class StoredQuality : public QualitySettings
{
public:
    StoredQuality() : QualitySettings(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 5;
    int32_t current = 0;
    dynamic_array<StoredLevel<kLevelVersion>> levels{kMemLabelTempAlloc};
    std::vector<StoredLevel<kLevelVersion>> named; // versions 3 and below, in built-in order
    int32_t mobileDefault = -1;
    int32_t stripped = -1;

    // The built-in levels with their names.
    void AddBuiltinLevels(std::function<void(int, QualitySetting&)> change = nullptr)
    {
        QualitySetting builtin[kBuiltinLevelCount];
        GetBuiltinLevels(builtin);
        for (int i = 0; i < kBuiltinLevelCount; ++i) {
            StoredLevel<kLevelVersion> level;
            level.values = builtin[i];
            if (change)
                change(i, level.values);
            levels.push_back(level);
        }
    }

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(current, "m_CurrentQuality", 0x800);
        if (version >= 4)
            transfer.Transfer(levels, "m_QualitySettings", 0x800);
        for (size_t i = 0; version <= 3 && i < named.size(); ++i)
            transfer.Transfer(named[i], kLevelNames[i]);
        if (version <= 4 && mobileDefault >= 0) {
            int32_t standalone = 1;
            transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
            transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
        }
        if (stripped >= 0)
            transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "QualitySettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

// The other managers the settings loader requires: context slot and class id.
const int kOtherSettingsSlots[][2] = {{0, 129}, {1, 13}, {10, 141}, {6, 30}, {19, 300}};

class QualitySettingsTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        PlayerPrefs::SetStoragePath((m_Folder + "/prefs").c_str());
        ClearManagers();
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1, true);
    }
    void TearDown() override
    {
        ClearManagers();
        StoredObjectTest::TearDown();
        PlayerPrefs::SetStoragePath(nullptr);
        Texture::SetMasterTextureLimit(0, false);
        Texture::SetAnisotropicFilteringMode(1, true);
    }
    static void ClearManagers()
    {
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            SetManagerInContext(i, nullptr);
    }

    // Writes a global managers file with the stored quality manager in its place, loads
    // the settings managers from it as start-up does and returns the quality manager.
    QualitySettings* Load(QualitySettings& stored)
    {
        ClearManagers();
        SerializedFileWriter writer(true, false);
        std::vector<Object*> others;
        for (const auto& slot : kOtherSettingsSlots) {
            Object* object = CreateObjectByClassID(slot[1], 0, kMemLabelBaseObject, kCreateAndRegister);
            EXPECT_NE(object, nullptr) << slot[1];
            if (object == nullptr)
                return nullptr;
            object->Reset();
            EXPECT_TRUE(writer.AddObject(slot[0] + 1, *object));
            others.push_back(object);
        }
        EXPECT_TRUE(writer.AddObject(ManagerContext::kQualitySettings + 1, stored));
        const std::string path = m_Folder + "/globalgamemanagers" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        for (Object* object : others)
            DestroySingleObject(object);
        EXPECT_STREQ(LoadGlobalSettingsManagers(path.c_str()).c_str(), "");
        for (int64_t id = 1; id <= ManagerContext::kGlobalManagerCount; ++id) {
            const int32_t instanceID = GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), id);
            if (Object::IDToPointer(instanceID) != nullptr)
                m_Loaded.push_back(instanceID);
        }
        return GetQualitySettingsPtr();
    }
};

std::vector<std::string> Matching(const GfxDeviceRecording& device, const char* prefix)
{
    std::vector<std::string> out;
    for (const std::string& text : device.GetEntryTexts()) {
        if (text.rfind(prefix, 0) == 0)
            out.push_back(text);
    }
    return out;
}

} // namespace

TEST_F(QualitySettingsTest, LoadedLevelsAreRepairedAndTheIndexClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void(StoredQuality<2>&)> store;
        std::function<void(const QualitySettings&)> check;
    };
    const Case cases[] = {
        {"an empty list becomes the one level Good", [](StoredQuality<2>& s) { s.current = 4; },
         [](const QualitySettings& q) {
             ASSERT_EQ(q.GetLevels().size(), 1u);
             EXPECT_EQ(q.GetCurrentIndex(), 0);
             const QualitySetting& good = q.GetLevels()[0];
             EXPECT_STREQ(good.name.c_str(), "Good");
             EXPECT_EQ(good.pixelLightCount, 2);
             EXPECT_EQ(good.shadowCascades, 2);
             EXPECT_EQ(good.shadowDistance, 40.0f);
             EXPECT_EQ(good.particleRaycastBudget, 256);
             EXPECT_TRUE(good.softVegetation);
             EXPECT_FALSE(good.softParticles);
         }},
        {"out-of-range fields are clamped",
         [nan](StoredQuality<2>& s) {
             // Per level: cascades, antiAliasing, blendWeights, lodBias, textureQuality.
             const struct
             {
                 int cascades, aa, weights;
                 float bias;
                 int texture;
             } stored[] = {{3, 1, 3, 0.0f, 12}, {0, 3, 0, -1.0f, -2}, {7, 6, 9, nan, 4}, {2, 16, 2, 0.5f, 10}};
             for (const auto& v : stored) {
                 StoredLevel<2> level;
                 level.values.shadowCascades = v.cascades;
                 level.values.antiAliasing = v.aa;
                 level.values.blendWeights = v.weights;
                 level.values.lodBias = v.bias;
                 level.values.textureQuality = v.texture;
                 level.values.pixelLightCount = -3;
                 level.values.shadows = 5;
                 level.values.shadowResolution = -1;
                 level.values.shadowProjection = 2;
                 level.values.shadowDistance = -5.0f;
                 level.values.shadowNearPlaneOffset = -1.0f;
                 level.values.anisotropicTextures = 3;
                 level.values.vSyncCount = 4;
                 level.values.maximumLODLevel = 9;
                 level.values.particleRaycastBudget = -7; // kept as stored
                 level.values.asyncUploadTimeSlice = 90;  // kept as stored
                 s.levels.push_back(level);
             }
             s.current = 9;
         },
         [](const QualitySettings& q) {
             const struct
             {
                 int cascades, aa, weights;
                 float bias;
                 int texture;
             } expected[] = {{2, 0, 2, 0.0f, 10}, {1, 2, 1, 0.0f, 0}, {4, 4, 4, 0.0f, 4}, {2, 8, 2, 0.5f, 10}};
             ASSERT_EQ(q.GetLevels().size(), 4u);
             EXPECT_EQ(q.GetCurrentIndex(), 3);
             for (size_t i = 0; i < 4; ++i) {
                 SCOPED_TRACE(i);
                 const QualitySetting& l = q.GetLevels()[i];
                 EXPECT_EQ(l.shadowCascades, expected[i].cascades);
                 EXPECT_EQ(l.antiAliasing, expected[i].aa);
                 EXPECT_EQ(l.blendWeights, expected[i].weights);
                 EXPECT_EQ(l.lodBias, expected[i].bias);
                 EXPECT_EQ(l.textureQuality, expected[i].texture);
                 EXPECT_EQ(l.pixelLightCount, 0);
                 EXPECT_EQ(l.shadows, 2);
                 EXPECT_EQ(l.shadowResolution, 0);
                 EXPECT_EQ(l.shadowProjection, 1);
                 EXPECT_EQ(l.shadowDistance, 0.0f);
                 EXPECT_EQ(l.shadowNearPlaneOffset, 0.0f);
                 EXPECT_EQ(l.anisotropicTextures, 2);
                 EXPECT_EQ(l.vSyncCount, 2);
                 EXPECT_EQ(l.maximumLODLevel, 7);
                 EXPECT_EQ(l.particleRaycastBudget, -7);
                 EXPECT_EQ(l.asyncUploadTimeSlice, 90);
             }
         }},
        {"a negative index becomes 0",
         [](StoredQuality<2>& s) {
             s.AddBuiltinLevels();
             s.current = -4;
         },
         [](const QualitySettings& q) { EXPECT_EQ(q.GetCurrentIndex(), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredQuality<2> stored;
        c.store(stored);
        QualitySettings* quality = Load(stored);
        ASSERT_NE(quality, nullptr);
        c.check(*quality);
    }
}

TEST_F(QualitySettingsTest, ThePreferenceChoosesTheLevelAndItIsApplied)
{
    struct Case
    {
        const char* name;
        std::function<void()> prefer;
        int expected;
    };
    const Case cases[] = {
        {"no preference keeps the stored index", [] {}, 1},
        {"9 selects the last level", [] { PlayerPrefs::SetInt("VorlaGraphicsQuality", 9); }, 5},
        {"-3 selects the first level", [] { PlayerPrefs::SetInt("VorlaGraphicsQuality", -3); }, 0},
        {"an integer in range", [] { PlayerPrefs::SetInt("VorlaGraphicsQuality", 4); }, 4},
        {"text is ignored", [] { PlayerPrefs::SetString("VorlaGraphicsQuality", "4"); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerPrefs::SetStoragePath((m_Folder + "/prefs-" + std::to_string(m_Files)).c_str());
        c.prefer();
        Texture::SetMasterTextureLimit(7, false);
        Texture::SetAnisotropicFilteringMode(1, true);
        StoredQuality<2> stored;
        stored.AddBuiltinLevels([](int i, QualitySetting& level) { level.textureQuality = i; });
        stored.current = 1;
        QualitySettings* quality = Load(stored);
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->GetCurrentIndex(), c.expected);
        EXPECT_EQ(Texture::GetMasterTextureLimit(), c.expected);
        EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), quality->GetCurrent().anisotropicTextures);
    }
}

TEST_F(QualitySettingsTest, OlderStoredFormsAreConverted)
{
    {
        SCOPED_TRACE("version 4: the mobile default is the current level, six levels get the built-in names");
        StoredQuality<2> stored;
        stored.version = 4;
        stored.AddBuiltinLevels([](int, QualitySetting& level) { level.name = "Renamed"; });
        stored.current = 0;
        stored.mobileDefault = 4;
        stored.stripped = 2;
        QualitySettings* quality = Load(stored);
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->GetCurrentIndex(), 4);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_STREQ(quality->GetLevels()[i].name.c_str(), kLevelNames[i]);
        EXPECT_EQ(quality->GetStrippedMaximumLODLevel(), 2);
    }
    {
        SCOPED_TRACE("version 4 without the mobile default reads as level 2; other counts keep their names");
        StoredQuality<2> stored;
        stored.version = 4;
        for (int i = 0; i < 3; ++i) {
            StoredLevel<2> level;
            level.values.name = "Own";
            stored.levels.push_back(level);
        }
        stored.current = 0;
        QualitySettings* quality = Load(stored);
        ASSERT_NE(quality, nullptr);
        EXPECT_EQ(quality->GetCurrentIndex(), 2);
        EXPECT_STREQ(quality->GetLevels()[0].name.c_str(), "Own");
        EXPECT_EQ(quality->GetStrippedMaximumLODLevel(), 0) << "absent: kept";
    }
    for (int version : {3, 2}) {
        SCOPED_TRACE("version " + std::to_string(version) + ": named version-1 levels over the built-in ones");
        StoredQuality<1> stored;
        stored.version = version;
        stored.named.resize(6);
        for (int i = 0; i < 6; ++i) {
            stored.named[i].values.name = "Stored";
            stored.named[i].values.pixelLightCount = 10 + i;
            stored.named[i].values.shadowDistance = 100.0f + i;
            stored.named[i].values.lodBias = 3.0f;
        }
        stored.named[2].syncToVBL = 0;
        stored.named[3].syncToVBL = 1;
        stored.named[4].syncToVBL = 0;
        stored.mobileDefault = 3;
        QualitySettings* quality = Load(stored);
        ASSERT_NE(quality, nullptr);
        ASSERT_EQ(quality->GetLevels().size(), 6u);
        QualitySetting builtin[6];
        QualitySettings::GetBuiltinLevels(builtin);
        const int expectedSync[] = {0, 0, 0, 1, 0, 1}; // absent keeps the built-in count
        for (size_t i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const QualitySetting& level = quality->GetLevels()[i];
            EXPECT_STREQ(level.name.c_str(), kLevelNames[i]);
            EXPECT_EQ(level.pixelLightCount, static_cast<int>(10 + i));
            EXPECT_EQ(level.shadowDistance, 100.0f + i);
            EXPECT_EQ(level.vSyncCount, expectedSync[i]);
            EXPECT_EQ(level.shadowProjection, version == 2 ? 0 : 1);
            EXPECT_EQ(level.shadowCascades, builtin[i].shadowCascades);
            EXPECT_EQ(level.particleRaycastBudget, builtin[i].particleRaycastBudget);
        }
        EXPECT_EQ(quality->GetCurrentIndex(), 3);
    }
}

TEST_F(QualitySettingsTest, WrittenManagerReadsBackInItsStoredForm)
{
    QualitySettings* written = static_cast<QualitySettings*>(
        CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    written->Reset();
    written->SetShadowDistance(33.5f);
    written->SetAsyncUploadTimeSlice(9);
    QualitySettings* quality = Load(*written);
    DestroySingleObject(written);
    ASSERT_NE(quality, nullptr);
    ASSERT_EQ(quality->GetLevels().size(), 6u);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    EXPECT_EQ(quality->GetCurrentShadowDistance(), 33.5f);
    EXPECT_EQ(quality->GetCurrent().asyncUploadTimeSlice, 9);
    EXPECT_STREQ(quality->GetLevels()[3].name.c_str(), "Good");

    // The stored layout: versions, key order and meta flags.
    TypeTree tree;
    GenerateTypeTree(*quality, tree, kTransferSerializedFile);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 5);
    std::string keys;
    for (TypeTreeIterator child = root.FirstChild(); !child.IsNull(); child = child.Next())
        keys += std::string(child.Name()) + " ";
    EXPECT_EQ(keys, "m_CurrentQuality m_QualitySettings m_StrippedMaximumLODLevel ");
    const TypeTreeIterator level = root.FirstChild().Next().FirstChild().FirstChild().Next();
    ASSERT_STREQ(level.Type(), "QualitySetting");
    EXPECT_EQ(level.GetNode().m_Version, 2);
    std::string fields;
    for (TypeTreeIterator child = level.FirstChild(); !child.IsNull(); child = child.Next()) {
        fields += child.Name();
        if (std::string(child.Name()) == "shadowCascade4Split" || std::string(child.Name()) == "softVegetation")
            fields += "/" + std::to_string(child.GetNode().m_MetaFlag & 0x200801);
        fields += " ";
    }
    EXPECT_EQ(fields, "name pixelLightCount shadows shadowResolution shadowProjection shadowCascades shadowDistance "
                      "shadowNearPlaneOffset shadowCascade2Split shadowCascade4Split/2099200 blendWeights "
                      "textureQuality anisotropicTextures antiAliasing softParticles softVegetation/2049 "
                      "realtimeReflectionProbes billboardsFaceCameraPosition vSyncCount lodBias maximumLODLevel "
                      "particleRaycastBudget asyncUploadTimeSlice asyncUploadBufferSize ");
}

TEST_F(QualitySettingsTest, TheLoadedLevelSetsTheLODBiasAndTheEffectiveMaximumLODLevel)
{
    LODGroupManager* lod = GetLODGroupManager();
    ASSERT_NE(lod, nullptr);
    struct Case
    {
        int32_t stripped;
        int32_t levelMaximum;
        uint32_t expected;
    };
    const Case cases[] = {{2, 1, 2}, {1, 3, 3}, {-1, 0, 0}};
    for (const Case& c : cases) {
        StoredQuality<2> stored;
        stored.AddBuiltinLevels([&](int i, QualitySetting& level) {
            level.maximumLODLevel = c.levelMaximum;
            level.lodBias = 0.5f + static_cast<float>(i);
        });
        stored.current = 2;
        stored.stripped = c.stripped;
        lod->SetLODBias(1.0f);
        lod->SetMaximumLODLevel(7);
        ASSERT_NE(Load(stored), nullptr);
        EXPECT_EQ(lod->GetLODBias(), 2.5f) << c.stripped;
        EXPECT_EQ(lod->GetMaximumLODLevel(), c.expected) << c.stripped;
    }
    lod->SetLODBias(1.0f);
    lod->SetMaximumLODLevel(0);
}

TEST_F(QualitySettingsTest, ResetGivesTheBuiltinLevelsAndKeepsTheStrippedLevel)
{
    StoredQuality<2> stored;
    stored.AddBuiltinLevels([](int, QualitySetting& level) { level.maximumLODLevel = 1; });
    stored.stripped = 2;
    QualitySettings* quality = Load(stored);
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(quality->GetEffectiveMaximumLODLevel(), 2) << "the stripped levels are never selected";

    quality->Reset();
    ASSERT_EQ(quality->GetLevels().size(), 6u);
    EXPECT_EQ(quality->GetCurrentIndex(), 5);
    EXPECT_EQ(quality->GetStrippedMaximumLODLevel(), 2);
    const QualitySetting& fastest = quality->GetLevels()[0];
    EXPECT_EQ(std::bit_cast<uint32_t>(fastest.shadowCascade2Split), 0x3EAAAAABu);
    EXPECT_EQ(std::bit_cast<uint32_t>(fastest.shadowCascade4Split.x), 0x3D888889u);
    EXPECT_EQ(std::bit_cast<uint32_t>(fastest.shadowCascade4Split.y), 0x3E4CCCCDu);
    EXPECT_EQ(std::bit_cast<uint32_t>(fastest.shadowCascade4Split.z), 0x3EEEEEEFu);
    const uint32_t biasBits[] = {0x3E99999Au, 0x3ECCCCCDu, 0x3F333333u};
    for (size_t i = 0; i < 6; ++i) {
        const QualitySetting& level = quality->GetLevels()[i];
        EXPECT_STREQ(level.name.c_str(), kLevelNames[i]);
        if (i < 3) {
            EXPECT_EQ(std::bit_cast<uint32_t>(level.lodBias), biasBits[i]) << i;
        }
        EXPECT_EQ(level.asyncUploadTimeSlice, 2);
        EXPECT_EQ(level.asyncUploadBufferSize, 4);
    }
    const QualitySetting& fantastic = quality->GetCurrent();
    EXPECT_EQ(fantastic.pixelLightCount, 4);
    EXPECT_EQ(fantastic.shadowCascades, 4);
    EXPECT_EQ(fantastic.shadowDistance, 150.0f);
    EXPECT_EQ(fantastic.antiAliasing, 2);
    EXPECT_EQ(fantastic.particleRaycastBudget, 4096);
    EXPECT_EQ(quality->GetLevels()[0].textureQuality, 1);
    EXPECT_EQ(quality->GetLevels()[1].textureQuality, 0);
}

TEST_F(QualitySettingsTest, SettersClampIntoTheCurrentLevel)
{
    StoredQuality<2> stored;
    stored.AddBuiltinLevels();
    stored.current = 2;
    QualitySettings* quality = Load(stored);
    ASSERT_NE(quality, nullptr);
    struct Case
    {
        std::function<void(QualitySettings&)> set;
        std::function<float(const QualitySetting&)> get;
        float expected;
    };
    auto resolution = [](const QualitySetting& l) { return static_cast<float>(l.shadowResolution); };
    auto slice = [](const QualitySetting& l) { return static_cast<float>(l.asyncUploadTimeSlice); };
    const Case cases[] = {
        {[](QualitySettings& q) { q.SetShadowResolution(7); }, resolution, 3.0f},
        {[](QualitySettings& q) { q.SetShadowResolution(-1); }, resolution, 0.0f},
        {[](QualitySettings& q) { q.SetShadowResolution(2); }, resolution, 2.0f},
        {[](QualitySettings& q) { q.SetShadowDistance(-5.0f); },
         [](const QualitySetting& l) { return l.shadowDistance; }, 0.0f},
        {[](QualitySettings& q) { q.SetShadowDistance(12.5f); },
         [](const QualitySetting& l) { return l.shadowDistance; }, 12.5f},
        {[](QualitySettings& q) { q.SetAsyncUploadTimeSlice(0); }, slice, 1.0f},
        {[](QualitySettings& q) { q.SetAsyncUploadTimeSlice(100); }, slice, 33.0f},
        {[](QualitySettings& q) { q.SetAsyncUploadTimeSlice(5); }, slice, 5.0f},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        cases[i].set(*quality);
        EXPECT_EQ(cases[i].get(quality->GetCurrent()), cases[i].expected) << i;
        EXPECT_EQ(cases[i].get(quality->GetLevels()[1]), cases[i].get(stored.levels[1].values)) << "other levels";
    }
}

TEST_F(QualitySettingsTest, AnUnchangedTextureLimitReuploadsNothing)
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    ASSERT_TRUE(texture->InitTexture(16, 16, kTexFormatRGBA32, kTextureCreateMipMap, 1, -1, 0));
    texture->Apply(false, false);
    ASSERT_EQ(Matching(*device, "UploadTexture2D").size(), 1u);

    for (int limit : {0, 1}) {
        SCOPED_TRACE(limit);
        device->ClearEntries();
        StoredQuality<2> stored;
        stored.AddBuiltinLevels([limit](int, QualitySetting& level) { level.textureQuality = limit; });
        ASSERT_NE(Load(stored), nullptr);
        EXPECT_EQ(Matching(*device, "UploadTexture2D").size(), limit == 0 ? 0u : 1u);
    }
    DestroySingleObject(texture);
    SetGfxDevice(nullptr);
    VorlaDelete(device, kMemLabelGfxDevice);
}

// Each frame's upload slice takes the current level's time slice and staging size (the
// built-in 2 ms and 4 MB without a quality manager), once per frame, preloading or not; a
// preload step outside the loop runs a slice of its own.
TEST_F(QualitySettingsTest, EachFrameUploadsWithTheCurrentLevelsSlice)
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    GetPreloadManager();
    auto frameSlices = [device] {
        device->ClearEntries();
        PlayerLoop();
        return Matching(*device, "ProcessAsyncResourceUploads");
    };
    EXPECT_EQ(frameSlices(), std::vector<std::string>{"ProcessAsyncResourceUploads(2, 4, 0)"});

    StoredQuality<2> stored;
    stored.AddBuiltinLevels([](int i, QualitySetting& level) {
        level.asyncUploadTimeSlice = 7 + i;
        level.asyncUploadBufferSize = 16 + i;
    });
    stored.current = 1;
    QualitySettings* quality = Load(stored);
    ASSERT_NE(quality, nullptr);
    EXPECT_EQ(frameSlices(), std::vector<std::string>{"ProcessAsyncResourceUploads(8, 17, 0)"});
    quality->SetAsyncUploadTimeSlice(100);
    EXPECT_EQ(frameSlices(), std::vector<std::string>{"ProcessAsyncResourceUploads(33, 17, 0)"});

    device->ClearEntries();
    GetPreloadManager().UpdatePreloading();
    EXPECT_EQ(Matching(*device, "ProcessAsyncResourceUploads"),
              std::vector<std::string>{"ProcessAsyncResourceUploads(33, 17, 0)"});

    SetGfxDevice(nullptr);
    VorlaDelete(device, kMemLabelGfxDevice);
    PlayerLoop(); // without a device: no slice, nothing to crash on
}

// Textures finish their uploads with the applied level's buffer size, which the quality
// level hands to the texture layer.
TEST_F(QualitySettingsTest, TheAppliedLevelSetsTheTexturesUploadBufferSize)
{
    StoredQuality<2> stored;
    stored.AddBuiltinLevels([](int i, QualitySetting& level) { level.asyncUploadBufferSize = 16 + i; });
    stored.current = 2;
    ASSERT_NE(Load(stored), nullptr);
    EXPECT_EQ(Texture::GetAsyncUploadBufferSizeMB(), 18);
    Texture::SetAsyncUploadBufferSizeMB(4);
}

TEST_F(QualitySettingsTest, EverySceneLoadAppliesTheCurrentLevelAgain)
{
    StoredQuality<2> stored;
    stored.AddBuiltinLevels([](int, QualitySetting& level) {
        level.textureQuality = 2;
        level.anisotropicTextures = 0;
    });
    ASSERT_NE(Load(stored), nullptr);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    Texture::SetMasterTextureLimit(5, false);
    Texture::SetAnisotropicFilteringMode(2, false);

    const std::string path = m_Folder + "/level0";
    {
        GameObject& root = CreateTestGameObject("Root");
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(root.GetInstanceID(), 0, 1);
        writer.MapInstanceID(root.GetTransform()->GetInstanceID(), 0, 2);
        EXPECT_TRUE(writer.AddObject(1, root));
        EXPECT_TRUE(writer.AddObject(2, *root.GetTransform()));
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroyObjectImmediate(&root);
    }
    Scene* scene = GetSceneManager()->LoadScene("Assets/Scenes/Quality.scene", path.c_str(),
                                                (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{}, 0,
                                                kSceneLoadFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
    EXPECT_EQ(Texture::GetAnisotropicFilteringMode(), 0);
    if (Transform* root = scene->GetFirstRoot())
        DestroyObjectImmediate(root->GetGameObjectPtr());
}
