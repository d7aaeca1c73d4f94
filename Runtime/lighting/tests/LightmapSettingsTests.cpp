// Lightmap settings: defaults, the stored form through the persistent manager (plain, swapped
// and checked readers, older versions), the lightmap limit and the copy-on-write snapshot.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

namespace {

LightmapSettings* NewSettings()
{
    return static_cast<LightmapSettings*>(
        CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

dynamic_array<StoredLightmapData> Lightmaps(size_t count, int32_t texture = 0)
{
    dynamic_array<StoredLightmapData> lightmaps(kMemLabelTempAlloc);
    lightmaps.resize(count);
    for (StoredLightmapData& lightmap : lightmaps)
        lightmap.m_Lightmap.SetInstanceID(texture);
    return lightmaps;
}

Hash128 HashOf(uint8_t value)
{
    Hash128 hash;
    hash.bytes[0] = value;
    hash.bytes[15] = static_cast<uint8_t>(value + 1);
    return hash;
}

class LightmapSettingsTest : public StoredObjectTest
{
};

} // namespace

TEST(LightmapSettings, NewAndResetSettingsHaveTheDefaults)
{
    LightmapSettings* settings = NewSettings();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(settings->GetLightmapsMode(), 1);
        EXPECT_EQ(settings->GetRuntimeCPUUsage(), 25);
        const GISettings& gi = settings->GetGISettings();
        EXPECT_EQ(gi.m_BounceScale, 1.0f);
        EXPECT_EQ(gi.m_IndirectOutputScale, 1.0f);
        EXPECT_EQ(gi.m_AlbedoBoost, 1.0f);
        EXPECT_EQ(gi.m_TemporalCoherenceThreshold, 1.0f);
        EXPECT_EQ(gi.m_EnvironmentLightingMode, 0u);
        EXPECT_TRUE(gi.m_EnableBakedLightmaps);
        EXPECT_TRUE(gi.m_EnableRealtimeLightmaps);
        EXPECT_EQ(settings->GetLightProbesID(), 0);
        EXPECT_TRUE(settings->GetLightmaps().empty());
        EXPECT_EQ(settings->GetSharedData().GetRefCount(), 1);
        // Reset brings back the GI settings and processor share, not the lightmaps or mode.
        settings->GetGISettings().m_AlbedoBoost = 3.0f;
        settings->GetGISettings().m_EnableRealtimeLightmaps = false;
        settings->SetRuntimeCPUUsage(70);
        settings->Reset();
    }
    settings->SetLightmapsMode(0);
    settings->SetLightmaps(Lightmaps(2));
    settings->Reset();
    EXPECT_EQ(settings->GetLightmapsMode(), 0);
    EXPECT_EQ(settings->GetLightmaps().size(), 2u);
    DestroySingleObject(settings);
}

TEST(LightmapSettings, NeedsRealtimeGIAndModeNames)
{
    const struct
    {
        bool realtime, baked;
        uint32_t environment;
        bool needs;
    } cases[] = {
        {true, true, 0, true}, {true, true, 1, false}, {true, false, 1, true}, {false, false, 0, false},
    };
    for (const auto& c : cases) {
        GISettings gi;
        gi.m_EnableRealtimeLightmaps = c.realtime;
        gi.m_EnableBakedLightmaps = c.baked;
        gi.m_EnvironmentLightingMode = c.environment;
        EXPECT_EQ(gi.NeedsRealtimeGI(), c.needs) << c.realtime << c.baked << c.environment;
    }
    EXPECT_STREQ(GetLightmapsModeName(0), "Non-Directional");
    EXPECT_STREQ(GetLightmapsModeName(1), "Directional");
    EXPECT_STREQ(GetLightmapsModeName(2), "Directional Specular");
    EXPECT_STREQ(GetLightmapsModeName(3), "Unknown");
    EXPECT_STREQ(GetLightmapsModeName(-1), "Unknown");
}

TEST_F(LightmapSettingsTest, StoredSettingsLoadBackThroughEveryReader)
{
    const struct
    {
        bool typeTrees, swapped;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.swapped);
        LightmapSettings* settings = NewSettings();
        settings->SetLightmapsMode(2);
        settings->SetRuntimeCPUUsage(60);
        GISettings& gi = settings->GetGISettings();
        gi.m_BounceScale = 2.0f;
        gi.m_IndirectOutputScale = 0.5f;
        gi.m_EnvironmentLightingMode = 1;
        gi.m_EnableBakedLightmaps = false;
        settings->SetLightmaps(Lightmaps(3));
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        EnlightenRendererInformation renderer;
        renderer.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.0f);
        renderer.instanceHash = HashOf(9);
        mapping.m_Renderers.push_back(renderer);
        EnlightenSystemInformation system;
        system.rendererSize = 1;
        system.atlasOffsetX = 16;
        system.inputSystemHash = HashOf(3);
        system.radiositySystemHash = HashOf(5);
        mapping.m_Systems.push_back(system);
        mapping.m_Probesets.push_back(HashOf(7));
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = 64;
        mapping.m_SystemAtlases.push_back(atlas);
        mapping.m_TerrainChunks.push_back({0, 1, 1});

        const std::string path = m_Folder + "/file" + std::to_string(m_Files++);
        ASSERT_TRUE(WriteObjectsToFile(path, {settings}, mode.typeTrees, mode.swapped));
        DestroySingleObject(settings);
        Object* object = LoadObjectFromFile(path, 1);
        ASSERT_NE(object, nullptr);
        m_Loaded.push_back(object->GetInstanceID());
        ASSERT_EQ(object->GetClassID(), LightmapSettings::kClassID);
        LightmapSettings& loaded = *static_cast<LightmapSettings*>(object);
        EXPECT_EQ(loaded.GetLightmapsMode(), 2);
        EXPECT_EQ(loaded.GetRuntimeCPUUsage(), 60);
        EXPECT_EQ(loaded.GetGISettings().m_BounceScale, 2.0f);
        EXPECT_EQ(loaded.GetGISettings().m_IndirectOutputScale, 0.5f);
        EXPECT_EQ(loaded.GetGISettings().m_EnvironmentLightingMode, 1u);
        EXPECT_FALSE(loaded.GetGISettings().m_EnableBakedLightmaps);
        EXPECT_TRUE(loaded.GetGISettings().m_EnableRealtimeLightmaps);
        ASSERT_EQ(loaded.GetLightmaps().size(), 3u);
        // Loading fills one texture id pair per lightmap; a missing texture gives black.
        const SharedLightmapSettingsData& shared = loaded.GetSharedData();
        ASSERT_EQ(shared.data.staticCount, 3);
        EXPECT_EQ(shared.data.staticEntries[2].color, GetBlackTextureID());
        EXPECT_EQ(shared.data.directionalMode, 2);
        const EnlightenSceneMapping& read = loaded.GetEnlightenSceneMapping();
        ASSERT_EQ(read.m_Renderers.size(), 1u);
        EXPECT_EQ(read.m_Renderers[0].dynamicLightmapSTInSystem, Vector4f(0.5f, 0.25f, 0.125f, 0.0f));
        EXPECT_EQ(read.m_Renderers[0].instanceHash, HashOf(9));
        ASSERT_EQ(read.m_Systems.size(), 1u);
        EXPECT_EQ(read.m_Systems[0].atlasOffsetX, 16);
        EXPECT_EQ(read.m_Systems[0].radiositySystemHash, HashOf(5));
        EXPECT_EQ(read.FindSystemIndex(HashOf(3)), 0);
        ASSERT_EQ(read.m_Probesets.size(), 1u);
        EXPECT_EQ(read.m_Probesets[0], HashOf(7));
        ASSERT_EQ(read.m_SystemAtlases.size(), 1u);
        EXPECT_EQ(read.m_SystemAtlases[0].atlasSize, 64);
        ASSERT_EQ(read.m_TerrainChunks.size(), 1u);
        // The lookup is rebuilt on reading: the renderer reference 0 is found.
        EXPECT_EQ(read.FindRendererInformation(0), &read.m_Renderers[0]);
    }
}

namespace {

// Lightmap settings as older versions stored them.
struct StoredOldGISettings
{
    int version = 2;
    float bounceScale = 3.0f;
    bool dynamicEnvironment = false;
    bool writeDynamicEnvironment = true;
    bool baked = false;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bounceScale, "m_BounceScale");
        if (writeDynamicEnvironment)
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
        transfer.Transfer(baked, "m_EnableBakedLightmaps");
        transfer.Align();
    }
};

class StoredOldLightmapSettings : public LightmapSettings
{
public:
    StoredOldLightmapSettings() : LightmapSettings(kMemLabelBaseObject, kCreateUnregistered) {}

    int version = 3;
    int32_t mode = 0;
    StoredOldGISettings gi;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(mode, "m_LightmapsMode");
        transfer.Transfer(gi, "m_GISettings");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "LightmapSettings", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

} // namespace

TEST_F(LightmapSettingsTest, OlderDataIsConvertedWhenReadAgainstItsTypeTree)
{
    const struct
    {
        int version, giVersion;
        int32_t storedMode;
        bool dynamicEnvironment, writeDynamicEnvironment, storedBaked;
        int32_t mode;
        uint32_t environment;
        bool baked;
    } cases[] = {
        // Version 3 or lower reads mode 1 whatever was stored.
        {3, 2, 0, true, false, true, 1, 0, true},
        {2, 2, 2, true, false, true, 1, 0, true},
        {4, 2, 0, true, false, true, 0, 0, true},
        // GISettings version 1: the environment mode comes from the legacy flag.
        {7, 1, 0, false, true, true, 0, 1, true},
        {7, 1, 0, true, true, true, 0, 0, true},
        {7, 1, 0, false, false, true, 0, 0, true},
        // Version 1 or lower: baked lightmaps are on.
        {1, 2, 0, true, false, false, 1, 0, true},
        {5, 2, 0, true, false, false, 0, 0, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << "version " << k.version << ", GI version " << k.giVersion << ", mode "
                                          << k.storedMode << ", dynamic " << k.dynamicEnvironment);
        StoredOldLightmapSettings stored;
        stored.version = k.version;
        stored.mode = k.storedMode;
        stored.gi.version = k.giVersion;
        stored.gi.dynamicEnvironment = k.dynamicEnvironment;
        stored.gi.writeDynamicEnvironment = k.writeDynamicEnvironment;
        stored.gi.baked = k.storedBaked;
        SerializedFileWriter writer(true, false);
        EXPECT_TRUE(writer.AddObject(1, stored));
        const std::string path = m_Folder + "/old" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(nullptr, object);
        m_Loaded.push_back(object->GetInstanceID());
        ASSERT_EQ(LightmapSettings::kClassID, object->GetClassID());
        const LightmapSettings& loaded = *static_cast<LightmapSettings*>(object);
        EXPECT_EQ(loaded.GetLightmapsMode(), k.mode);
        EXPECT_EQ(loaded.GetGISettings().m_BounceScale, 3.0f);
        EXPECT_EQ(loaded.GetGISettings().m_EnvironmentLightingMode, k.environment);
        EXPECT_EQ(loaded.GetGISettings().m_EnableBakedLightmaps, k.baked);
    }
}

TEST(LightmapSettings, AppendStaysWithinTheLightmapLimit)
{
    LightmapSettings* settings = NewSettings();
    EXPECT_TRUE(settings->AppendLightmaps(1, Lightmaps(65530)));
    EXPECT_TRUE(settings->AppendLightmaps(2, Lightmaps(3)));
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_EQ(settings->GetSharedData().data.staticCount, 65533);
    {
        LogCapture log;
        EXPECT_FALSE(settings->AppendLightmaps(3, Lightmaps(1)));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Can't append 1 lightmaps, since that would exceed the 65533 lightmaps limit. ");
    }
    EXPECT_EQ(settings->GetLightmaps().size(), 65533u);
    EXPECT_EQ(settings->GetLightmapSceneRanges().size(), 2u);
    // An empty list changes nothing and is no error.
    EXPECT_TRUE(settings->AppendLightmaps(4, Lightmaps(0)));
    EXPECT_EQ(settings->GetLightmapSceneRanges().size(), 2u);
    DestroySingleObject(settings);
}

TEST(LightmapSettings, RemovingSceneLightmapsReportsHowLaterIndicesMove)
{
    LightmapSettings* settings = NewSettings();
    settings->AppendLightmaps(10, Lightmaps(3));
    settings->AppendLightmaps(11, Lightmaps(2));
    settings->AppendLightmaps(12, Lightmaps(4));
    // Not listed: nothing moves.
    EXPECT_EQ(settings->RemoveSceneLightmaps(99), 0xFFFFFFFFull);
    // The middle range: later ranges move down by 2 from index 5.
    const uint64_t moved = settings->RemoveSceneLightmaps(11);
    EXPECT_EQ(static_cast<int32_t>(moved >> 32), -2);
    EXPECT_EQ(static_cast<uint32_t>(moved), 5u);
    ASSERT_EQ(settings->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(settings->GetLightmapSceneRanges()[1].first, 3);
    EXPECT_EQ(settings->GetLightmaps().size(), 7u);
    // The last range: nothing after it moves.
    EXPECT_EQ(settings->RemoveSceneLightmaps(12), 0xFFFFFFFFull);
    EXPECT_EQ(settings->GetLightmaps().size(), 3u);
    EXPECT_EQ(settings->GetSharedData().data.staticCount, 3);
    DestroySingleObject(settings);
}

TEST(LightmapSettings, RenderJobKeepsItsSnapshotWhileTheMainThreadAppends)
{
    LightmapSettings* settings = NewSettings();
    settings->AppendLightmaps(1, Lightmaps(2));
    SharedLightmapSettingsData* job = settings->AcquireSharedData();
    EXPECT_EQ(job->GetRefCount(), 2);
    const TextureID before = job->data.staticEntries[1].color;
    settings->AppendLightmaps(2, Lightmaps(3));
    // The settings copied the record before changing it: the job's copy is untouched.
    EXPECT_NE(&settings->GetSharedData(), job);
    EXPECT_EQ(job->data.staticCount, 2);
    EXPECT_EQ(job->lightmapTextureIDs.size(), 2u);
    EXPECT_EQ(job->data.staticEntries[1].color, before);
    EXPECT_EQ(job->GetRefCount(), 1);
    EXPECT_EQ(settings->GetSharedData().data.staticCount, 5);
    EXPECT_EQ(settings->GetSharedData().GetRefCount(), 1);
    job->Release();
    DestroySingleObject(settings);
}

TEST(LightmapSettings, RealtimeTexturesAreCopiedEvenFromTheSettingsOwnArray)
{
    LightmapSettings* settings = NewSettings();
    const RealtimeLightmapEntry entries[] = {{1, 2, 3}, {4, 5, 6}};
    settings->SetRealtimeLightmapTextures(entries, 2);
    const dynamic_array<RealtimeLightmapEntry>& own = settings->GetSharedData().realtimeLightmapTextureIDs;
    settings->SetRealtimeLightmapTextures(own.data(), own.size());
    const LightmapData& data = settings->GetSharedData().data;
    ASSERT_EQ(data.realtimeCount, 2);
    EXPECT_EQ(data.realtimeEntries[1].normal, 6);
    settings->SetRealtimeLightmapTextures(nullptr, 0);
    EXPECT_EQ(settings->GetSharedData().data.realtimeCount, 0);
    DestroySingleObject(settings);
}

TEST(LightmapSettings, DecodeValuesFollowTheFirstLightmapAndTheColourSpace)
{
    LightmapSettings* settings = NewSettings();
    // No lightmap texture: the values of format 0.
    EXPECT_EQ(GetLightmapDecodeValues(*settings), GetTextureDecodeValues(0, 0));
    settings->SetLightmaps(Lightmaps(1));
    EXPECT_EQ(GetLightmapDecodeValues(*settings), GetTextureDecodeValues(0, 0));
    const Vector4f realtime = GetRealtimeLightmapDecodeValues(*settings);
    EXPECT_EQ(realtime.x, 5.0f);
    EXPECT_EQ(realtime.y, GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f);
    EXPECT_EQ(realtime.z, 0.0f);
    EXPECT_EQ(realtime.w, 0.0f);
    DestroySingleObject(settings);
}
