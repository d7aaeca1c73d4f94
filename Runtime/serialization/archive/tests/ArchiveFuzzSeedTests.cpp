// Seed corpus of the archive fuzzers: every seed opens and converts as a sound archive
// of its kind, and the kept inputs that once failed ("regression-*") run through both
// paths again. The seeds are written here: run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteSeedCorpus to rewrite
// fuzz/corpus after a change of the format.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/serialization/archive/fuzz/ArchiveFuzzing.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"

namespace {
namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(VORLA_TEST_SOURCE_DIR) / "../fuzz/corpus";

struct Seed
{
    const char* name;
    uint32_t compression;
    uint8_t control; // see SplitFuzzInput
};
const Seed kSeeds[] = {
    {"none", kCompressionNone, 2},
    {"lzma", kCompressionLzma, 0},
    {"lz4", kCompressionLz4, 4 | 8},
    {"streamed", uint32_t(kCompressionLzma) | kArchiveBlockStreamed, 2 | 8},
};

TEST(ArchiveFuzzSeeds, DISABLED_WriteSeedCorpus)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(3000, 11);
    for (const char* target : {"ReadArchive", "FeedArchive"}) {
        fs::create_directories(kCorpus / target);
        for (const Seed& seed : kSeeds) {
            ASSERT_TRUE(WriteTestArchive("mem:/seed", seed.compression, 1024, data, MakeNodes(data.size())));
            Bytes bytes = ReadFileBytes("mem:/seed");
            bytes.insert(bytes.begin(), seed.control);
            std::ofstream(kCorpus / target / seed.name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
}

TEST(ArchiveFuzzSeeds, SeedsOpenAndConvert)
{
    for (const char* target : {"ReadArchive", "FeedArchive"}) {
        for (const Seed& seed : kSeeds) {
            std::ifstream in(kCorpus / target / seed.name, std::ios::binary);
            ASSERT_TRUE(in.good()) << target << "/" << seed.name;
            const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
            size_t piece = 0;
            int compression = 0;
            ArchiveFuzzing::SplitFuzzInput(input.data(), input.size(), bytes, piece, compression);
            EXPECT_EQ(kArchiveInitialized, ArchiveFuzzing::ReadArchiveBytes(bytes.data(), bytes.size()))
                << target << "/" << seed.name;
            EXPECT_TRUE(ArchiveFuzzing::ConvertArchiveBytes(bytes.data(), bytes.size(), piece, compression))
                << target << "/" << seed.name;
        }
    }
}
TEST(ArchiveFuzzSeeds, KeptInputsRunAgain)
{
    int count = 0;
    for (const char* target : {"ReadArchive", "FeedArchive"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(kCorpus / target)) {
            if (entry.path().filename().string().rfind("regression-", 0) != 0)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const Bytes input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
            size_t piece = 0;
            int compression = 0;
            ArchiveFuzzing::SplitFuzzInput(input.data(), input.size(), bytes, piece, compression);
            LogCapture log;
            ArchiveFuzzing::ReadArchiveBytes(bytes.data(), bytes.size());
            ArchiveFuzzing::ConvertArchiveBytes(bytes.data(), bytes.size(), piece, compression);
            ++count;
        }
    }
    EXPECT_GT(count, 0);
}
} // namespace
