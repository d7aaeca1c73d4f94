// The realtime GI scene mapping: lookups and their misses, terrain chunk transforms, appending
// and removing scenes, the static-batch transform, and stored records that point outside
// their arrays being dropped on loading.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/camera/BaseRenderer.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/testing/LogCapture.h"

namespace {

Hash128 HashOf(uint8_t value)
{
    Hash128 hash;
    hash.bytes[0] = value;
    hash.bytes[9] = 0xA5;
    return hash;
}

EnlightenRendererInformation RendererRecord(int32_t instanceID, int32_t system, float scale = 1.0f)
{
    EnlightenRendererInformation record;
    record.renderer.SetInstanceID(instanceID);
    record.systemId = system;
    record.dynamicLightmapSTInSystem = Vector4f(scale, scale, 0.0f, 0.0f);
    return record;
}

EnlightenSystemInformation SystemRecord(uint32_t first, uint32_t size, int32_t atlas, uint8_t hash)
{
    EnlightenSystemInformation system;
    system.rendererIndex = first;
    system.rendererSize = size;
    system.atlasIndex = atlas;
    system.inputSystemHash = HashOf(hash);
    system.radiositySystemHash = HashOf(static_cast<uint8_t>(hash + 100));
    return system;
}

// A scene of n systems with one renderer each (ids base + i), all in one atlas.
void MakeScene(EnlightenSceneMapping& mapping, int32_t systems, int32_t base, uint8_t hash)
{
    for (int32_t i = 0; i < systems; ++i) {
        mapping.m_Renderers.push_back(RendererRecord(base + i, i));
        mapping.m_Systems.push_back(SystemRecord(static_cast<uint32_t>(i), 1, 0, static_cast<uint8_t>(hash + i)));
    }
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 256;
    mapping.m_SystemAtlases.push_back(atlas);
    mapping.RebuildRendererLookup();
}

} // namespace

TEST(EnlightenSceneMapping, EmptyMappingMissesEveryLookup)
{
    EnlightenSceneMapping mapping;
    EXPECT_EQ(mapping.GetRendererInformationOfSystem(0), nullptr);
    EXPECT_EQ(mapping.GetRendererInformationOfSystem(-1), nullptr);
    EXPECT_EQ(mapping.GetRendererCountOfSystem(0), 0u);
    EXPECT_EQ(mapping.FindRendererInformation(5), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(5), Hash128());
    EXPECT_EQ(mapping.FindSystemIndex(HashOf(1)), -1);
    EXPECT_EQ(mapping.FindSystem(HashOf(1)), nullptr);
    EXPECT_EQ(mapping.GetSystemAtlas(nullptr), nullptr);
    EXPECT_EQ(mapping.FindSystemAtlas(HashOf(1)), nullptr);
    int32_t first = 7, x = 7, y = 7;
    EXPECT_FALSE(mapping.FindTerrainChunks(5, first, &x, &y));
    Vector4f st;
    EXPECT_FALSE(mapping.GetTerrainChunkUVTransform(st, 5, HashOf(1)));
    EXPECT_FALSE(mapping.FindTerrainChunkLayout(x, y, HashOf(1)));
    EXPECT_EQ(mapping.FindSceneRange(0), -1);
    dynamic_array<Hash128> hashes(kMemLabelTempAlloc);
    hashes.push_back(HashOf(3));
    mapping.CollectRadiositySystemHashes(hashes);
    EXPECT_TRUE(hashes.empty());
    hashes.push_back(HashOf(3));
    mapping.CollectProbeSetHashes(hashes);
    EXPECT_TRUE(hashes.empty());
}

TEST(EnlightenSceneMapping, RendererLookupFindsTheFirstRecordAndMissesOutsideTheKeys)
{
    EnlightenSceneMapping mapping;
    mapping.m_Renderers.push_back(RendererRecord(40, 0, 0.5f));
    mapping.m_Renderers.push_back(RendererRecord(-3, 0));
    mapping.m_Renderers.push_back(RendererRecord(40, 1, 0.25f));
    mapping.m_Renderers.push_back(RendererRecord(12, 1));
    mapping.m_Systems.push_back(SystemRecord(0, 2, 0, 1));
    mapping.m_Systems.push_back(SystemRecord(2, 2, 0, 2));
    mapping.RebuildRendererLookup();
    const struct
    {
        int32_t id;
        int index; // into m_Renderers, -1 for a miss
    } cases[] = {{40, 0}, {-3, 1}, {12, 3}, {-4, -1}, {41, -1}, {0, -1}, {13, -1}};
    for (const auto& c : cases) {
        const EnlightenRendererInformation* found = mapping.FindRendererInformation(c.id);
        EXPECT_EQ(found, c.index < 0 ? nullptr : &mapping.m_Renderers[c.index]) << c.id;
    }
    EXPECT_EQ(mapping.GetInputSystemHashOfRenderer(12), HashOf(2));
    EXPECT_EQ(mapping.GetRendererInformationOfSystem(1), &mapping.m_Renderers[2]);
    EXPECT_EQ(mapping.GetRendererCountOfSystem(1), 2u);
    EXPECT_EQ(mapping.GetRendererInformationOfSystem(2), nullptr);
    dynamic_array<Hash128> hashes(kMemLabelTempAlloc);
    mapping.CollectRadiositySystemHashes(hashes);
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[1], HashOf(102));
}

TEST(EnlightenSceneMapping, TerrainChunksGiveTheirPlaceInTheTerrain)
{
    EnlightenSceneMapping mapping;
    // System 0 is another renderer; systems 1-4 are the 2 x 2 chunks of terrain 77.
    mapping.m_Renderers.push_back(RendererRecord(5, 0));
    for (int32_t j = 0; j < 4; ++j) {
        mapping.m_Renderers.push_back(RendererRecord(77, 1 + j));
        mapping.m_Systems.push_back(SystemRecord(static_cast<uint32_t>(j), 1, 0, static_cast<uint8_t>(10 + j)));
    }
    mapping.m_Systems.push_back(SystemRecord(4, 1, 0, 14));
    // Keep the chunk systems on their renderers: system i's renderer is record i.
    for (uint32_t i = 0; i < 5; ++i)
        mapping.m_Systems[i].rendererIndex = i;
    mapping.m_Systems[0].inputSystemHash = HashOf(9);
    for (int32_t j = 0; j < 4; ++j)
        mapping.m_Systems[1 + j].inputSystemHash = HashOf(static_cast<uint8_t>(20 + j));
    mapping.m_TerrainChunks.push_back({1, 2, 2});
    mapping.RebuildRendererLookup();

    const struct
    {
        uint8_t hash;
        bool found;
        Vector4f st;
    } cases[] = {
        {23, true, Vector4f(0.5f, 0.5f, 0.5f, 0.5f)},
        {22, true, Vector4f(0.5f, 0.5f, 0.0f, 0.5f)},
        {20, true, Vector4f(0.5f, 0.5f, 0.0f, 0.0f)},
        {9, false, Vector4f()},
    };
    for (const auto& c : cases) {
        Vector4f st;
        EXPECT_EQ(mapping.GetTerrainChunkUVTransform(st, 77, HashOf(c.hash)), c.found) << int(c.hash);
        if (c.found) {
            EXPECT_EQ(st, c.st) << int(c.hash);
        }
    }
    Vector4f st;
    EXPECT_FALSE(mapping.GetTerrainChunkUVTransform(st, 5, HashOf(20)));
    int32_t first = -1, x = 0, y = 0;
    ASSERT_TRUE(mapping.FindTerrainChunks(77, first, &x, &y));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 2);
    EXPECT_TRUE(mapping.FindTerrainChunks(77, first));
    EXPECT_TRUE(mapping.FindTerrainChunkLayout(x, y, HashOf(20)));
    EXPECT_FALSE(mapping.FindTerrainChunkLayout(x, y, HashOf(21)));
}

TEST(EnlightenSceneMapping, AppendingAndRemovingScenesKeepsTheRecordsConsistent)
{
    EnlightenSceneMapping current;
    MakeScene(current, 5, 100, 0);
    current.m_SceneRanges.push_back({{}, 1, 0, 5});
    EnlightenSceneMapping second;
    MakeScene(second, 3, 200, 50);
    second.m_TerrainChunks.push_back({1, 1, 2});
    second.m_Probesets.push_back(HashOf(1));
    EnlightenSceneMapping third;
    MakeScene(third, 2, 300, 80);
    third.m_TerrainChunks.push_back({0, 1, 1});

    current.AppendScene(2, second);
    ASSERT_EQ(current.m_SceneRanges.size(), 2u);
    EXPECT_EQ(current.m_SceneRanges[1].sceneHandle, 2);
    EXPECT_EQ(current.m_SceneRanges[1].first, 5);
    EXPECT_EQ(current.m_SceneRanges[1].count, 3);
    EXPECT_EQ(current.m_Systems[5].atlasIndex, 1);
    EXPECT_EQ(current.m_Systems[7].rendererIndex, 7u);
    EXPECT_EQ(current.m_Renderers[6].systemId, 6);
    EXPECT_EQ(current.m_SystemAtlases[1].firstSystemId, 5);
    EXPECT_EQ(current.m_TerrainChunks[0].firstSystemId, 6);
    EXPECT_TRUE(current.m_Probesets.empty());
    EXPECT_EQ(current.FindRendererInformation(201), &current.m_Renderers[6]);
    current.AppendScene(3, third);
    EXPECT_EQ(current.m_Systems[8].atlasIndex, 2);

    // Removing the second scene: later records move down, the third's atlas by one.
    const uint64_t moved = current.RemoveScene(1);
    EXPECT_EQ(static_cast<int32_t>(moved >> 32), -1);
    EXPECT_EQ(static_cast<uint32_t>(moved), 2u);
    ASSERT_EQ(current.m_Systems.size(), 7u);
    ASSERT_EQ(current.m_Renderers.size(), 7u);
    ASSERT_EQ(current.m_SystemAtlases.size(), 2u);
    EXPECT_EQ(current.m_Systems[5].inputSystemHash, HashOf(80));
    EXPECT_EQ(current.m_Systems[5].rendererIndex, 5u);
    EXPECT_EQ(current.m_Systems[5].atlasIndex, 1);
    EXPECT_EQ(current.m_Renderers[6].systemId, 6);
    EXPECT_EQ(current.m_SystemAtlases[1].firstSystemId, 5);
    ASSERT_EQ(current.m_TerrainChunks.size(), 1u);
    EXPECT_EQ(current.m_TerrainChunks[0].firstSystemId, 5);
    ASSERT_EQ(current.m_SceneRanges.size(), 2u);
    EXPECT_EQ(current.m_SceneRanges[1].first, 5);
    EXPECT_EQ(current.FindRendererInformation(201), nullptr);
    EXPECT_EQ(current.FindRendererInformation(301), &current.m_Renderers[6]);
    EXPECT_EQ(current.GetInputSystemHashOfRenderer(301), HashOf(81));

    // Removing the last scene: nothing after it moves.
    EXPECT_EQ(current.RemoveScene(1), 0xFFFFFFFFull);
    EXPECT_EQ(current.m_Systems.size(), 5u);
    EXPECT_TRUE(current.m_TerrainChunks.empty());
    EXPECT_EQ(current.RemoveScene(4), 0xFFFFFFFFull);
}

namespace {

// A bare renderer whose static-batch id the test chooses.
class BatchedTestRenderer : public BaseRenderer
{
public:
    int32_t batch = 0;
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterial(int32_t) const override { return 0; }
    int32_t GetStaticBatchIndex() const override { return batch; }
    void UpdateTransformInfo() override {}
};

} // namespace

TEST(EnlightenSceneMapping, StaticallyBatchedRendererTakesItsOwnTransformOut)
{
    EnlightenRendererInformation record = RendererRecord(1, 0);
    record.dynamicLightmapSTInSystem = Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    BatchedTestRenderer renderer;
    renderer.SetLightmapTilingOffsetDynamic(Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    // Not batched, or no renderer: the record's own values.
    EXPECT_EQ(GetDynamicLightmapSTInSystem(nullptr, record), record.dynamicLightmapSTInSystem);
    EXPECT_EQ(GetDynamicLightmapSTInSystem(&renderer, record), record.dynamicLightmapSTInSystem);
    renderer.batch = 3;
    EXPECT_EQ(GetDynamicLightmapSTInSystem(&renderer, record), Vector4f(2.0f, 2.0f, -0.5f, 0.0f));
}

namespace {

class EnlightenSceneMappingLoadingTest : public StoredObjectTest
{
protected:
    // The settings with the mapping written and loaded back (type trees as asked).
    const EnlightenSceneMapping& Reload(const EnlightenSceneMapping& mapping, bool typeTrees)
    {
        LightmapSettings* settings = static_cast<LightmapSettings*>(
            CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        settings->GetEnlightenSceneMapping() = mapping;
        Object* loaded = WriteAndReload(settings, typeTrees);
        EXPECT_NE(loaded, nullptr);
        return static_cast<LightmapSettings*>(loaded)->GetEnlightenSceneMapping();
    }
};

} // namespace

TEST_F(EnlightenSceneMappingLoadingTest, RecordsPointingOutsideTheirArraysAreDroppedOnLoading)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees);
        EnlightenSceneMapping mapping;
        MakeScene(mapping, 3, 10, 0);
        // System 1 names atlas 5 of 1: it and its renderer go; the others are renumbered.
        mapping.m_Systems[1].atlasIndex = 5;
        mapping.m_TerrainChunks.push_back({2, 1, 1});
        mapping.m_TerrainChunks.push_back({1, 1, 1});
        mapping.m_TerrainChunks.push_back({0, 2, 4});
        LogCapture log;
        const EnlightenSceneMapping& read = Reload(mapping, typeTrees);
        ASSERT_EQ(read.m_Systems.size(), 2u);
        ASSERT_EQ(read.m_Renderers.size(), 2u);
        EXPECT_EQ(read.FindSystem(HashOf(1)), nullptr);
        EXPECT_EQ(read.m_Systems[1].inputSystemHash, HashOf(2));
        EXPECT_EQ(read.GetRendererInformationOfSystem(1), &read.m_Renderers[1]);
        EXPECT_EQ(read.m_Systems[1].rendererIndex, 1u);
        EXPECT_EQ(read.m_Renderers[1].systemId, 1);
        ASSERT_EQ(read.m_TerrainChunks.size(), 1u);
        EXPECT_EQ(read.m_TerrainChunks[0].firstSystemId, 1);
        EXPECT_TRUE(log.Contains("m_Systems element 1 points outside"));
        EXPECT_TRUE(log.Contains("m_Renderers element 1 points outside"));
        EXPECT_TRUE(log.Contains("m_TerrainChunks element 1 points outside"));
        EXPECT_TRUE(log.Contains("m_TerrainChunks element 2 points outside"));
        EXPECT_EQ(log.messages.size(), 4u);
    }
}

TEST_F(EnlightenSceneMappingLoadingTest, RunsAndIdsPastTheArraysAreDroppedToo)
{
    const struct
    {
        const char* name;
        void (*damage)(EnlightenSceneMapping&);
        size_t systems, renderers, atlases;
    } cases[] = {
        {"renderer run past the renderers", [](EnlightenSceneMapping& m) { m.m_Systems[0].rendererSize = 9; }, 1, 1, 1},
        {"huge renderer index", [](EnlightenSceneMapping& m) { m.m_Systems[1].rendererIndex = 0xFFFFFFFFu; }, 1, 1, 1},
        {"renderer of a missing system", [](EnlightenSceneMapping& m) { m.m_Renderers[1].systemId = 7; }, 2, 1, 1},
        {"atlas of a missing system", [](EnlightenSceneMapping& m) { m.m_SystemAtlases[0].firstSystemId = -1; }, 0, 0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnlightenSceneMapping mapping;
        MakeScene(mapping, 2, 10, 0);
        c.damage(mapping);
        LogCapture log;
        const EnlightenSceneMapping& read = Reload(mapping, false);
        EXPECT_EQ(read.m_Systems.size(), c.systems);
        EXPECT_EQ(read.m_Renderers.size(), c.renderers);
        EXPECT_EQ(read.m_SystemAtlases.size(), c.atlases);
        EXPECT_FALSE(log.messages.empty());
        // What stays is consistent: every lookup through a kept record stays in the arrays.
        for (size_t i = 0; i < read.m_Systems.size(); ++i) {
            EXPECT_NE(read.GetSystemAtlas(&read.m_Systems[i]), nullptr);
            EXPECT_LE(uint64_t(read.m_Systems[i].rendererIndex) + read.m_Systems[i].rendererSize,
                      read.m_Renderers.size());
        }
        for (const EnlightenRendererInformation& renderer : read.m_Renderers)
            EXPECT_LT(static_cast<size_t>(renderer.systemId), read.m_Systems.size());
    }
}
