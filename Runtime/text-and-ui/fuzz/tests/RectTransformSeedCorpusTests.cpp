// Seed corpus of the stored rect-transform fuzzer. The seeds are written here: run this
// program with --gtest_also_run_disabled_tests --gtest_filter=*WriteRectTransformSeedCorpus
// to rewrite corpus/RectTransformRead after a change of the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/testing/SceneFiles.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace {

class FuzzingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeSerializedFileFuzzing(); }
};
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FuzzingEnvironment);

const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus" / "RectTransformRead";

struct Seed
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
};
const Seed kSeeds[] = {
    {"panel-plain", false, false},
    {"panel-trees", true, false},
    {"panel-plain-swapped", false, true},
    {"panel-trees-swapped", true, true},
};

TEST(RectTransformSeedCorpus, DISABLED_WriteRectTransformSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : kSeeds) {
        GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
        UI::RectTransform& panelRect = *static_cast<UI::RectTransform*>(panel->GetTransform());
        panelRect.SetSizeDelta(Vector2f(200.0f, 100.0f));
        GameObject* item = CreateGameObject("Item", "RectTransform", nullptr);
        UI::RectTransform& itemRect = *static_cast<UI::RectTransform*>(item->GetTransform());
        itemRect.SetParent(&panelRect, false);
        itemRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        itemRect.SetAnchorMax(Vector2f(1.0f, 0.5f));
        itemRect.SetPivot(Vector2f(0.0f, 1.0f));
        ASSERT_TRUE(WriteObjectsToFile((kCorpusFolder / seed.name).string(), {panel, &panelRect, item, &itemRect},
                                       seed.typeTrees, seed.otherByteOrder));
        DestroySingleObject(item);
        DestroySingleObject(&itemRect);
        DestroySingleObject(panel);
        DestroySingleObject(&panelRect);
    }
}

// Every seed opens and loads through the harness of the fuzzer, and a cut or bit-flipped
// seed (NaN and huge layout values among them) loads without a crash.
TEST(RectTransformSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(FuzzSerializedFile(bytes.data(), bytes.size()), kSerializedFileOpened) << entry.path();
        for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2})
            FuzzSerializedFile(bytes.data(), cut);
        for (size_t i = bytes.size() / 2; i < bytes.size(); i += 13) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= 0xFF;
            FuzzSerializedFile(flipped.data(), flipped.size());
        }
        ++seeds;
    }
    EXPECT_EQ(seeds, static_cast<int>(std::size(kSeeds)));
}

} // namespace
