// Seed corpus of the stored lightmap settings fuzzer (fuzz/LightmapSettingsRead.cpp). The seeds
// are written here: run this program with --gtest_also_run_disabled_tests
// --gtest_filter=*WriteLightmapSettingsSeedCorpus to rewrite fuzz/corpus/LightmapSettingsRead
// after a change of the stored form. The seeds, cut and bit-flipped, load through the
// persistent manager without a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"

namespace {

const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "LightmapSettingsRead";

struct Seed
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
};
const Seed kSeeds[] = {
    {"settings-trees", true, false},
    {"settings-plain", false, false},
    {"settings-trees-swapped", true, true},
    {"settings-plain-swapped", false, true},
};

// Two lightmaps, two systems of one atlas with three renderers, a terrain of 1 x 2 chunks.
Object* NewSeedSettings()
{
    LightmapSettings* settings = static_cast<LightmapSettings*>(
        CreateObjectByClassID(LightmapSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    dynamic_array<StoredLightmapData> lightmaps(kMemLabelTempAlloc);
    lightmaps.resize(2);
    settings->SetLightmaps(lightmaps);
    settings->SetLightmapsMode(2);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (int32_t i = 0; i < 3; ++i) {
        EnlightenRendererInformation renderer;
        renderer.systemId = i == 0 ? 0 : 1;
        renderer.instanceHash.bytes[0] = static_cast<uint8_t>(i + 1);
        mapping.m_Renderers.push_back(renderer);
    }
    for (uint32_t i = 0; i < 2; ++i) {
        EnlightenSystemInformation system;
        system.rendererIndex = i;
        system.rendererSize = i + 1;
        system.inputSystemHash.bytes[1] = static_cast<uint8_t>(i + 1);
        mapping.m_Systems.push_back(system);
    }
    mapping.m_Probesets.push_back(Hash128());
    EnlightenSystemAtlasInformation atlas;
    atlas.atlasSize = 128;
    mapping.m_SystemAtlases.push_back(atlas);
    mapping.m_TerrainChunks.push_back({0, 1, 2});
    return settings;
}

TEST(LightmapSettingsSeedCorpus, DISABLED_WriteLightmapSettingsSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : kSeeds) {
        Object* settings = NewSeedSettings();
        SerializedFileWriter writer(seed.typeTrees, seed.otherByteOrder);
        ASSERT_TRUE(writer.AddObject(1, *settings));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        DestroySingleObject(settings);
        std::ofstream out(kCorpusFolder / seed.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

class LightmapSettingsSeedTest : public StoredObjectTest
{
protected:
    // Writes the bytes as a file of its own and loads its object 1; the loaded object, if any.
    Object* Load(const std::vector<uint8_t>& bytes, size_t size)
    {
        const std::string path = m_Folder + "/seed" + std::to_string(m_Files++);
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
        }
        Object* object = LoadObjectFromFile(path, 1);
        if (object != nullptr)
            m_Loaded.push_back(object->GetInstanceID());
        return object;
    }
};

} // namespace

// Every seed loads as lightmap settings with its mapping, and a cut or bit-flipped seed loads
// (or is refused) without a crash.
TEST_F(LightmapSettingsSeedTest, SeedsLoadAndDamagedSeedsDoNotCrash)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder)) {
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        Object* object = Load(bytes, bytes.size());
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetClassID(), LightmapSettings::kClassID);
        const LightmapSettings& settings = *static_cast<LightmapSettings*>(object);
        EXPECT_EQ(settings.GetLightmaps().size(), 2u);
        EXPECT_EQ(settings.GetLightmapsMode(), 2);
        EXPECT_EQ(settings.GetEnlightenSceneMapping().m_Renderers.size(), 3u);
        EXPECT_EQ(settings.GetEnlightenSceneMapping().GetRendererCountOfSystem(1), 2u);
        for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2})
            Load(bytes, cut);
        for (size_t i = bytes.size() / 3; i < bytes.size(); i += 5) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= 0x5A;
            Load(flipped, flipped.size());
        }
        ++seeds;
    }
    EXPECT_EQ(seeds, static_cast<int>(std::size(kSeeds)));
}
