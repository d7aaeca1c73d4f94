#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Runtime/serialization/cache/BlockMemoryCacheWriter.h"
#include "Runtime/serialization/cache/BufferedCacheReader.h"
#include "Runtime/serialization/cache/BufferedCacheWriter.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/cache/MemoryCacherReadBlocks.h"
#include "Runtime/serialization/tests/SerializationTestSupport.h"

namespace {
const char* const kCorruptedMemoryStream =
    "The file 'none' is corrupted! Remove it and launch vorla again!\n[Position out of bounds!]";

// The block pointers of a byte vector (a base, so that they exist before the source).
struct BlockPointers
{
    BlockPointers(std::vector<uint8_t>& bytes, size_t blockSize)
    {
        for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
            pointers.push_back(bytes.data() + offset);
    }
    std::vector<uint8_t*> pointers;
};

// Bytes split into blocks, read through a block source that counts its calls.
class CountingBlocks : private BlockPointers, public MemoryCacherReadBlocks
{
public:
    CountingBlocks(std::vector<uint8_t>& bytes, size_t blockSize)
        : BlockPointers(bytes, blockSize), MemoryCacherReadBlocks(pointers.data(), bytes.size(), blockSize)
    {
    }
    void ReadDirect(void* destination, uint64_t position, size_t size) override
    {
        directReads.push_back(size);
        MemoryCacherReadBlocks::ReadDirect(destination, position, size);
    }
    std::vector<size_t> directReads;
};

std::vector<uint8_t> CountingBytes(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

TEST(BufferedCacheReader, ReadPastTheRangeEndFailsOnceWithZeros)
{
    std::vector<uint8_t> bytes = CountingBytes(3 * 7168);
    CountingBlocks source(bytes, 7168);
    BufferedCacheReader reader;
    reader.InitRead(source, 100, 50);
    reader.SetPosition(148);

    LogCapture log;
    uint32_t value = 0xFFFFFFFF;
    reader.Read(value);
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(148u, reader.GetPosition());
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ(kCorruptedMemoryStream, log.messages[0]);

    uint8_t later[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    reader.Read(later, sizeof(later));
    for (uint8_t b : later)
        EXPECT_EQ(0, b);
    EXPECT_EQ(1u, log.messages.size());
    reader.EndRead();
}

TEST(BufferedCacheReader, BlockLocksStopAtTheRangeEnd)
{
    // A range ending inside block 1 must not let inline reads see bytes after it.
    std::vector<uint8_t> bytes = CountingBytes(1024);
    CountingBlocks source(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(source, 200, 100);
    reader.SetPosition(296);
    LogCapture log;
    uint32_t value = 0;
    reader.Read(value);
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(0, std::memcmp(&value, bytes.data() + 296, 4));
    reader.Read(value);
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(0u, value);
}

TEST(BufferedCacheReader, LargeReadTakesWholeBlocksDirectly)
{
    std::vector<uint8_t> bytes = CountingBytes(4 * 7168);
    CountingBlocks source(bytes, 7168);
    BufferedCacheReader reader;
    reader.InitRead(source, 7168, 3 * 7168);
    std::vector<uint8_t> out(20000);
    reader.Read(out.data(), out.size());
    ASSERT_EQ(1u, source.directReads.size());
    EXPECT_EQ(14336u, source.directReads[0]);
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + 7168, out.size()));
    EXPECT_EQ(7168u + 20000u, reader.GetPosition());
    EXPECT_FALSE(reader.HasFailed());
    EXPECT_EQ(7168u + 20000u, reader.EndRead());
}

TEST(BufferedCacheReader, ReadsAcrossBlockBoundariesMatchTheSource)
{
    std::vector<uint8_t> bytes = CountingBytes(300);
    CountingBlocks source(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(source, 0, bytes.size());
    std::vector<uint8_t> out;
    const size_t sizes[] = {5, 250, 3, 1, 41};
    for (size_t size : sizes) {
        const size_t start = out.size();
        out.resize(start + size);
        reader.Read(out.data() + start, size);
    }
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), out);
    EXPECT_FALSE(reader.HasFailed());
}

TEST(BufferedCacheReader, AlignAndSkip)
{
    std::vector<uint8_t> bytes = CountingBytes(512);
    CountingBlocks source(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(source, 0, bytes.size());
    uint8_t five[5];
    reader.Read(five, 5);
    reader.Align();
    EXPECT_EQ(8u, reader.GetPosition());
    reader.Align();
    EXPECT_EQ(8u, reader.GetPosition());
    reader.Skip(300);
    EXPECT_EQ(308u, reader.GetPosition());
    EXPECT_EQ(bytes[308], static_cast<uint8_t>(reader.ReadInt32At(308) & 0xFF));
    reader.Skip(1u << 30);
    EXPECT_TRUE(reader.HasFailed());
}

TEST(BufferedCacheReader, ReadBeforeTheRangeStartFails)
{
    std::vector<uint8_t> bytes = CountingBytes(512);
    CountingBlocks source(bytes, 256);
    BufferedCacheReader reader;
    reader.InitRead(source, 64, 64);
    LogCapture log;
    EXPECT_EQ(0, reader.ReadInt32At(60));
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(1u, log.messages.size());
}

TEST(MemoryCacherReadBlocks, LastBlockIsShort)
{
    std::vector<uint8_t> bytes = CountingBytes(512);
    uint8_t* blocks[2] = {bytes.data(), bytes.data() + 256};
    MemoryCacherReadBlocks source(blocks, 300, 256);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    source.LockBlock(1, begin, end);
    EXPECT_EQ(44, end - begin);
    source.LockBlock(2, begin, end);
    EXPECT_EQ(begin, end);
    EXPECT_EQ(bytes.data(), source.GetAddressOfMemory());
}

TEST(BlockMemoryCacheWriter, SetLengthKeepsLengthOver256PlusOneBlocks)
{
    const struct
    {
        uint64_t length;
        size_t blocks;
    } cases[] = {{0, 1}, {255, 1}, {256, 2}, {600, 3}};
    for (const auto& c : cases) {
        BlockMemoryCacheWriter writer(kMemLabelTempAlloc);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        writer.LockBlock(4, begin, end);
        writer.UnlockBlock(4);
        EXPECT_EQ(256, end - begin);
        EXPECT_TRUE(writer.SetLength(c.length));
        EXPECT_EQ(c.blocks, writer.GetBlockCount()) << c.length;
        EXPECT_EQ(c.length, writer.FileLength());
        EXPECT_FALSE(writer.FinishWriting());
    }
}

TEST(BufferedCacheWriter, BlocksRoundTripThroughMemoryCacherReadBlocks)
{
    BlockMemoryCacheWriter sink(kMemLabelTempAlloc);
    BufferedCacheWriter writer;
    writer.InitWrite(sink);
    std::vector<uint8_t> expected;
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> chunk(static_cast<size_t>(i * 37 % 300 + 1), static_cast<uint8_t>(i));
        writer.Write(chunk.data(), chunk.size());
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        if (i % 3 == 0) {
            writer.Align();
            expected.resize((expected.size() + 3) & ~size_t(3), 0);
        }
    }
    EXPECT_EQ(expected.size(), writer.GetPosition());
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(expected.size(), sink.FileLength());

    MemoryCacherReadBlocks source(sink.GetBlocks(), sink.FileLength(), sink.BlockSize());
    BufferedCacheReader reader;
    reader.InitRead(source, 0, sink.FileLength());
    std::vector<uint8_t> out(expected.size());
    reader.Read(out.data(), out.size());
    EXPECT_EQ(expected, out);
    EXPECT_EQ(expected.size(), reader.EndRead());
    EXPECT_FALSE(reader.HasFailed());
}

TEST(MemoryCacheWriter, SetLengthResizesTheArray)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    BufferedCacheWriter writer;
    writer.InitWrite(sink);
    const uint8_t bytes[3] = {1, 2, 3};
    for (int i = 0; i < 100; ++i)
        writer.Write(bytes, 3);
    EXPECT_TRUE(writer.CompleteWriting());
    ASSERT_EQ(300u, data.size());
    EXPECT_EQ(3, data[299]);
    EXPECT_STREQ("MemoryStream", sink.PathName());
}

TEST(CacheBase, GetAddressOfMemoryIsUnsupportedByDefault)
{
    struct NoMemoryWriter : BlockMemoryCacheWriter
    {
        NoMemoryWriter() : BlockMemoryCacheWriter(kMemLabelTempAlloc) {}
    } writer;
    LogCapture log;
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("GetAddressOfMemory called on CacheWriterBase which does not support it", log.messages[0]);
}
} // namespace
