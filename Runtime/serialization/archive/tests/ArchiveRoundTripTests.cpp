// Archives of every kind the writer makes read back byte for byte at any offset and
// size, and the reader's file uses.
#include <random>

#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {

struct Kind
{
    uint32_t compression;
    uint32_t blockSize;
    const char* name;
};
const Kind kKinds[] = {
    {kCompressionNone, 10000, "none"}, {kCompressionLzma, 10000, "LZMA"},
    {kCompressionLz4, 10000, "LZ4"},   {kCompressionLz4, kArchiveDefaultBlockSize, "LZ4 one block"},
    {kStreamed, 10000, "streamed"},    {kStreamed, kArchiveDefaultBlockSize, "streamed one block"},
};

TEST(ArchiveRoundTrip, EveryKindReadsBackAtAnyOffsetAndSize)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(70000);
    const std::vector<ArchiveNode> nodes = MakeNodes(data.size());
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        ASSERT_TRUE(WriteTestArchive("mem:/kind", kind.compression, kind.blockSize, data, nodes));
        ReaderRef reader;
        ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/kind"));
        EXPECT_TRUE(reader->IsDirectoryRead());
        EXPECT_EQ(kind.compression == kStreamed, reader->HasStreamedBlocks());
        EXPECT_EQ(ReadFileBytes("mem:/kind").size(), reader->GetFileSize());
        ExpectSameNodes(nodes, reader->GetNodes());
        EXPECT_EQ(2, reader->FindNode("sub/dir/extra.bin"));
        EXPECT_EQ(-1, reader->FindNode("sub/dir"));
        if (kind.blockSize < kArchiveDefaultBlockSize) {
            EXPECT_GT(reader->GetBlocks().size(), 2u);
        }
        for (const ArchiveBlockInfo& block : reader->GetBlocks()) {
            EXPECT_LE(block.uncompressedSize, kind.blockSize);
            EXPECT_LE(block.compressedSize, kind.blockSize + 64);
        }

        Bytes whole;
        ASSERT_TRUE(ReadAllData(*reader.reader, whole));
        EXPECT_TRUE(whole == data);
        // Random ranges, forwards and backwards, across and inside blocks.
        std::mt19937 random(7);
        for (int i = 0; i < 60; ++i) {
            const uint64_t offset = random() % (data.size() + 10);
            const uint64_t size = random() % 25000;
            Bytes out(size);
            uint64_t got = 0;
            ASSERT_TRUE(reader->ReadDecompressed(offset, size, out.data(), got));
            const uint64_t expected = offset >= data.size() ? 0 : std::min<uint64_t>(size, data.size() - offset);
            ASSERT_EQ(expected, got) << offset << "+" << size;
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + got, data.begin() + offset)) << offset << "+" << size;
        }
        uint64_t got = 1;
        EXPECT_TRUE(reader->ReadDecompressed(data.size(), 10, whole.data(), got));
        EXPECT_EQ(0u, got);
    }
}

TEST(ArchiveRoundTrip, EmptyArchivesAndArchivesInsideFiles)
{
    MemoryFileSystemScope memory;
    for (uint32_t compression : {uint32_t(kCompressionNone), kStreamed}) {
        ASSERT_TRUE(WriteTestArchive("mem:/empty", compression, 4096, Bytes(), {MakeNode("CAB-empty", 0, 0)}));
        ReaderRef reader;
        ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/empty"));
        EXPECT_EQ(0u, reader->GetDataSize());
        uint8_t byte = 0;
        uint64_t got = 1;
        EXPECT_TRUE(reader->ReadDecompressed(0, 1, &byte, got));
        EXPECT_EQ(0u, got);
    }

    // An archive that starts inside a file and runs to its end, on the disk.
    const Bytes data = MakeData(20000, 3);
    ASSERT_TRUE(WriteTestArchive("mem:/plain", kCompressionLz4, 4096, data, MakeNodes(data.size())));
    Bytes file(1000, 0x5A);
    const Bytes archive = ReadFileBytes("mem:/plain");
    file.insert(file.end(), archive.begin(), archive.end());
    const std::string path = ::testing::TempDir() + "vorla-archive-at-offset";
    ASSERT_TRUE(WriteFileBytes(path.c_str(), file));
    ReaderRef reader;
    ASSERT_EQ(kArchiveInitialized, reader->Initialize(path.c_str(), 1000));
    Bytes whole;
    ASSERT_TRUE(ReadAllData(*reader.reader, whole, 3000));
    EXPECT_TRUE(whole == data);
    DeletePath(path.c_str());
}

TEST(ArchiveRoundTrip, TheLastFileUseClosesTheFileAndTheNextReadReopensIt)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(30000, 5);
    ASSERT_TRUE(WriteTestArchive("mem:/uses", kCompressionLz4, 8192, data, MakeNodes(data.size())));
    ReaderRef reader;
    ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/uses"));
    reader->AcquireFileUse();
    reader->ReleaseFileUse();
    Bytes whole;
    ASSERT_TRUE(ReadAllData(*reader.reader, whole)) << "one use is left";
    reader->ReleaseFileUse();

    // The file is closed now: it reopens on the next read, and a changed file is refused.
    ASSERT_TRUE(ReadAllData(*reader.reader, whole));
    EXPECT_TRUE(whole == data);
    reader->ReleaseFileUse();
    Bytes longer = ReadFileBytes("mem:/uses");
    longer.push_back(0);
    ASSERT_TRUE(WriteFileBytes("mem:/uses", longer));
    LogCapture log;
    EXPECT_FALSE(ReadAllData(*reader.reader, whole));
    EXPECT_TRUE(log.Contains("the file changed size"));
}

// The reader's lock is cache-line aligned, and so must be every reader made with new.
TEST(ArchiveRoundTrip, ReadersKeepTheAlignmentOfTheirLock)
{
    ReaderRef readers[8];
    for (const ReaderRef& reader : readers)
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(reader.reader) % alignof(ArchiveStorageReader));
}

TEST(ArchiveWriter, RefusesWhatItCannotWrite)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(1000);
    const std::vector<ArchiveNode> nodes = MakeNodes(data.size());
    struct
    {
        uint32_t compression;
        uint32_t blockSize;
        std::vector<ArchiveNode> nodes;
        const char* reason;
    } cases[] = {
        {kCompressionLz4HC, 4096, nodes, "the compression is not one the writer makes"},
        {uint32_t(kCompressionLz4) | kArchiveBlockStreamed, 4096, nodes, "the compression is not one the writer makes"},
        {kCompressionLz4, 0, nodes, "the block size is out of range"},
        {kCompressionLz4, kArchiveMaxWriteBlockSize + 1, nodes, "the block size is out of range"},
        {kCompressionLz4, 4096, {MakeNode("../up", 0, 1)}, "not a valid relative path"},
        {kCompressionLz4, 4096, {MakeNode("a/b", 0, 1)}, "the first node's name"},
        {kCompressionLz4, 4096, {MakeNode("a", 900, 101)}, "a node lies outside the data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        LogCapture log;
        EXPECT_FALSE(WriteTestArchive("mem:/refused", c.compression, c.blockSize, data, c.nodes));
        EXPECT_TRUE(log.Contains(c.reason));
        EXPECT_FALSE(FileExists("mem:/refused"));
    }

    // Less or more data than announced: nothing is left behind.
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Begin("mem:/short", kCompressionNone, 4096, data.size(), nodes.data(), nodes.size()));
    ASSERT_TRUE(writer.Write(data.data(), 10));
    LogCapture log;
    EXPECT_FALSE(writer.Finish());
    EXPECT_FALSE(FileExists("mem:/short"));
    ASSERT_TRUE(writer.Begin("mem:/long", kCompressionNone, 4096, 10, nullptr, 0));
    EXPECT_FALSE(writer.Write(data.data(), 11));
    EXPECT_FALSE(FileExists("mem:/long"));
}
} // namespace
