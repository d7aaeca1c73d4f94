// Seed corpus of the GI data-file fuzzers: per kind the sample box's file and its first
// half. Run this program with --gtest_also_run_disabled_tests --gtest_filter=*WriteGISeedCorpus
// to rewrite corpus/GI<Kind>Read after a change of the files' layout.
#include <gtest/gtest.h>

#include "Runtime/lighting/gi/fuzz/GIFileFuzzing.h"

namespace {

class FuzzingEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeGIFileFuzzing(); }
};
::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FuzzingEnvironment);

const char* const kTargets[kGIFuzzKindCount] = {
    "GIInputWorkspaceRead", "GIVisibilityDataRead", "GIAlbedoMaterialDataRead", "GISystemCoreRead",
    "GIRGBXTextureRead",    "GIImageRead",          "GIProbeSetCoreRead",       "GIProbePositionsRead"};

std::filesystem::path CorpusFolder(int kind)
{
    return std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus" / kTargets[kind];
}

TEST(GISeedCorpus, DISABLED_WriteGISeedCorpus)
{
    for (int kind = 0; kind < kGIFuzzKindCount; ++kind) {
        const std::vector<uint8_t> bytes = ReadFuzzFile(GIFuzzFilePath(GIFuzzKind(kind)));
        ASSERT_FALSE(bytes.empty());
        std::filesystem::create_directories(CorpusFolder(kind));
        WriteFuzzFile((CorpusFolder(kind) / "sample").string(), bytes.data(), bytes.size());
        WriteFuzzFile((CorpusFolder(kind) / "sample-half").string(), bytes.data(), bytes.size() / 2);
    }
}

// The full seed of every kind loads and solves through the harness; the cut one, other cuts
// and bit flips fail or load without a crash, and the sample's file is back afterwards.
TEST(GISeedCorpus, SeedsRunThroughTheFuzzHarness)
{
    for (int kind = 0; kind < kGIFuzzKindCount; ++kind) {
        const std::vector<uint8_t> original = ReadFuzzFile(GIFuzzFilePath(GIFuzzKind(kind)));
        int seeds = 0;
        for (const auto& entry : std::filesystem::directory_iterator(CorpusFolder(kind))) {
            const std::vector<uint8_t> bytes = ReadFuzzFile(entry.path().string());
            const bool full = entry.path().filename() == "sample";
            const bool loaded = FuzzGIFile(GIFuzzKind(kind), bytes.data(), bytes.size());
            if (full) {
                EXPECT_TRUE(loaded) << entry.path();
            }
            ++seeds;
            if (!full)
                continue;
            for (size_t cut : {size_t(0), size_t(3), bytes.size() - 1, bytes.size() / 3})
                FuzzGIFile(GIFuzzKind(kind), bytes.data(), cut);
            for (size_t i = 0; i < bytes.size(); i += 1 + bytes.size() / 40) {
                std::vector<uint8_t> flipped = bytes;
                flipped[i] ^= 0xA5;
                FuzzGIFile(GIFuzzKind(kind), flipped.data(), flipped.size());
            }
        }
        EXPECT_EQ(seeds, 2) << kTargets[kind];
        EXPECT_EQ(ReadFuzzFile(GIFuzzFilePath(GIFuzzKind(kind))), original) << kTargets[kind];
    }
}

} // namespace
