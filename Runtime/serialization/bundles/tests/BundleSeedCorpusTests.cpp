// Seed corpus of the asset-bundle fuzzer (fuzz/AssetBundleLoad.cpp): bundle archives as the
// builder writes them, each behind the fuzzer's control byte (0: reseal). Run this program
// with --gtest_also_run_disabled_tests --gtest_filter=*WriteBundleSeedCorpus to rewrite
// fuzz/corpus/AssetBundleLoad after a change of a format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/MemoryFileSystem.h"

namespace {
const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "fuzz" / "corpus" / "AssetBundleLoad";

TEST(BundleSeedCorpus, DISABLED_WriteBundleSeedCorpus)
{
    CreatePersistentManager();
    AcquireMemoryFileSystem();
    const struct
    {
        const char* name;
        uint32_t compression;
        bool otherByteOrder;
        bool streamedScenes;
    } seeds[] = {{"plain", 0, false, false},
                 {"lz4", 2, false, false},
                 {"lzma-streamed-swapped", 1 | 0x40, true, false},
                 {"scenes", 0, false, true}};
    std::filesystem::create_directories(kCorpusFolder);
    for (const auto& seed : seeds) {
        BundleSpec spec;
        spec.name = seed.name;
        spec.otherByteOrder = seed.otherByteOrder;
        spec.streamedScenes = seed.streamedScenes;
        spec.entries = seed.streamedScenes
                           ? std::vector<BundleEntry>{{"Assets/Levels/Forest.vorlascene", 0, 0, 0}}
                           : std::vector<BundleEntry>{{"assets/tree", 2, 0, 2}, {"assets/rock", 3, 2, 1}};
        spec.preloadTable = {3, 4, 4};
        spec.dependencies = {"shared"};
        ASSERT_TRUE(WriteBundleArchive("mem:/seed.bundle", "CAB-seed", WriteBundleFile(spec), seed.compression));
        File file;
        ASSERT_TRUE(file.Open("mem:/seed.bundle", kFileReadMode));
        std::vector<char> bytes(1 + static_cast<size_t>(file.GetLength()), 0);
        ASSERT_TRUE(file.Read(0, bytes.data() + 1, bytes.size() - 1));
        std::ofstream(kCorpusFolder / seed.name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ReleaseMemoryFileSystem();
    DestroyPersistentManager();
}
} // namespace
