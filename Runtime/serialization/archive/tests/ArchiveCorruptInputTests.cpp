// Archives that are truncated, extended, bit-flipped, claim counts and sizes beyond what
// is there, or hold bad paths are refused with a report, by the reader and by the
// converter; nothing crashes and no wrong byte is delivered.
#include "Runtime/serialization/archive/ArchiveStorageConverter.h"
#include "Runtime/serialization/archive/fuzz/ArchiveFuzzing.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"

#include <cstring>
#include <functional>

namespace {
using SerializedFileFormat::ReadBigEndian32;
using SerializedFileFormat::WriteBigEndian32;
using SerializedFileFormat::WriteBigEndian64;

Bytes MakeArchiveBytes(uint32_t compression, size_t dataSize = 6000, uint32_t blockSize = 1024)
{
    const Bytes data = MakeData(dataSize);
    EXPECT_TRUE(WriteTestArchive("mem:/source", compression, blockSize, data, MakeNodes(data.size())));
    return ReadFileBytes("mem:/source");
}

// Initialize's result for the bytes as a file; when it opens, whether all the data reads
// back as the original.
struct Outcome
{
    int result;
    bool readsBack;
};
Outcome Open(const Bytes& bytes, const Bytes& original)
{
    EXPECT_TRUE(WriteFileBytes("mem:/corrupt", bytes));
    ReaderRef reader;
    Outcome outcome{reader->Initialize("mem:/corrupt"), false};
    Bytes data;
    if (outcome.result == kArchiveInitialized && ReadAllData(*reader.reader, data, 777)) {
        outcome.readsBack = true;
        EXPECT_TRUE(data == original) << "a damaged archive delivered wrong bytes";
    }
    return outcome;
}

// A directory rebuilt from changed records, with the archive's sizes and checksums made
// to fit, so that only the change itself is wrong.
typedef std::function<void(dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>&)> DirectoryChange;
Bytes Rebuild(const Bytes& archive, const DirectoryChange& change)
{
    ArchiveHeader header;
    const char* error = nullptr;
    EXPECT_EQ(kArchiveHeaderValid, ReadArchiveHeader(archive.data(), header, error));
    dynamic_array<ArchiveBlockInfo> blocks(kMemLabelFile);
    dynamic_array<ArchiveNode> nodes(kMemLabelFile);
    EXPECT_TRUE(
        ReadArchiveDirectory(archive.data() + kArchiveHeaderSize, header.directorySize, header, blocks, nodes, error));
    change(blocks, nodes);
    dynamic_array<uint8_t> directory(kMemLabelFile);
    WriteArchiveDirectory(blocks, nodes.data(), nodes.size(), directory);
    Bytes rebuilt(kArchiveHeaderSize);
    rebuilt.insert(rebuilt.end(), directory.begin(), directory.end());
    rebuilt.insert(rebuilt.end(), archive.begin() + kArchiveHeaderSize + header.directorySize, archive.end());
    header.directorySize = static_cast<uint32_t>(directory.size());
    WriteArchiveHeader(header, rebuilt.data());
    ArchiveFuzzing::SealArchive(rebuilt.data(), rebuilt.size());
    return rebuilt;
}

TEST(ArchiveCorruptInput, TruncatedAndExtendedArchivesAreRefused)
{
    MemoryFileSystemScope memory;
    const Bytes original = MakeData(6000);
    for (uint32_t compression : {uint32_t(kCompressionLz4), kStreamed}) {
        const Bytes archive = MakeArchiveBytes(compression);
        const uint32_t directorySize = ReadBigEndian32(archive.data() + 32);
        for (size_t length :
             {size_t(0), size_t(7), size_t(8), size_t(47), kArchiveHeaderSize, kArchiveHeaderSize + directorySize / 2,
              kArchiveHeaderSize + directorySize, archive.size() / 2, archive.size() - 1}) {
            SCOPED_TRACE(length);
            LogCapture log;
            EXPECT_NE(kArchiveInitialized, Open(Bytes(archive.begin(), archive.begin() + length), original).result);
            EXPECT_FALSE(log.messages.empty());
        }
        Bytes extended = archive;
        extended.push_back(0);
        LogCapture log;
        EXPECT_EQ(kArchiveCorrupt, Open(extended, original).result);
        EXPECT_TRUE(log.Contains("truncated or extended"));
    }
}

TEST(ArchiveCorruptInput, EveryFlippedBitIsCaught)
{
    MemoryFileSystemScope memory;
    const Bytes original = MakeData(3000);
    for (uint32_t compression : {uint32_t(kCompressionNone), uint32_t(kCompressionLzma), kStreamed}) {
        const Bytes archive = MakeArchiveBytes(compression, original.size(), 1024);
        LogCapture log;
        for (size_t at = 0; at < archive.size(); ++at) {
            Bytes flipped = archive;
            flipped[at] ^= static_cast<uint8_t>(1u << (at % 8));
            const Outcome outcome = Open(flipped, original);
            EXPECT_FALSE(outcome.result == kArchiveInitialized && outcome.readsBack)
                << "kind " << compression << ", byte " << at;
        }
    }
}

struct DirectoryCase
{
    const char* reason;
    DirectoryChange change;
};
const DirectoryCase kDirectoryCases[] = {
    {"a block exceeds the largest block size",
     [](dynamic_array<ArchiveBlockInfo>& b, dynamic_array<ArchiveNode>&) {
         b[0].uncompressedSize = b[0].compressedSize = 0xFFFFFFFF;
     }},
    {"the block sizes do not add up",
     [](dynamic_array<ArchiveBlockInfo>& b, dynamic_array<ArchiveNode>&) { b.push_back(b.back()); }},
    {"a block has unknown or mixed flags",
     [](dynamic_array<ArchiveBlockInfo>& b, dynamic_array<ArchiveNode>&) { b[0].flags |= 0x80; }},
    {"a block has unknown or mixed flags",
     [](dynamic_array<ArchiveBlockInfo>& b, dynamic_array<ArchiveNode>&) { b[1].flags ^= kArchiveBlockStreamed; }},
    {"a node lies outside the data",
     [](dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>& n) { n[1].size += 1; }},
    {"a node lies outside the data",
     [](dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>& n) { n[2].offset = ~uint64_t(0) - 2; }},
    {"unknown node flags", [](dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>& n) { n[0].flags = 8; }},
};

TEST(ArchiveCorruptInput, ImpossibleCountsAndSizesAreRefused)
{
    MemoryFileSystemScope memory;
    const Bytes original = MakeData(6000);
    for (uint32_t compression : {uint32_t(kCompressionLz4), kStreamed}) {
        const Bytes archive = MakeArchiveBytes(compression);
        for (const DirectoryCase& c : kDirectoryCases) {
            SCOPED_TRACE(c.reason);
            LogCapture log;
            EXPECT_EQ(kArchiveCorrupt, Open(Rebuild(archive, c.change), original).result);
            EXPECT_TRUE(log.Contains(c.reason)) << (log.messages.empty() ? "" : log.messages[0]);
        }

        // Counts written straight into the directory, beyond what it holds.
        struct
        {
            size_t at; // offset in the directory: 0 the block count, else the node count
            uint32_t value;
            const char* reason;
        } counts[] = {{0, 0xFFFFFFFF, "the block count exceeds the directory"},
                      {0, 1000, "the block count exceeds the directory"},
                      {1, 0x7FFFFFFF, "the node count exceeds the directory"}};
        for (const auto& c : counts) {
            Bytes changed = archive;
            uint8_t* directory = changed.data() + kArchiveHeaderSize;
            const size_t at = c.at == 0 ? 0 : 4 + ReadBigEndian32(directory) * kArchiveBlockRecordSize;
            WriteBigEndian32(directory + at, c.value);
            ArchiveFuzzing::SealArchive(changed.data(), changed.size());
            LogCapture log;
            EXPECT_EQ(kArchiveCorrupt, Open(changed, original).result);
            EXPECT_TRUE(log.Contains(c.reason)) << c.reason;
        }
    }

    // A header whose directory does not fit the file, or is larger than allowed.
    const Bytes archive = MakeArchiveBytes(kCompressionLz4);
    for (uint32_t directorySize : {uint32_t(archive.size()), kArchiveMaxDirectorySize + 1, uint32_t(4)}) {
        Bytes changed = archive;
        WriteBigEndian32(changed.data() + 32, directorySize);
        ArchiveFuzzing::SealArchive(changed.data(), changed.size());
        LogCapture log;
        EXPECT_EQ(kArchiveCorrupt, Open(changed, original).result) << directorySize;
    }
}

TEST(ArchiveCorruptInput, BadNodePathsAreRefused)
{
    MemoryFileSystemScope memory;
    const Bytes archive = MakeArchiveBytes(kCompressionLz4);
    static const char* const kBadPaths[] = {"../up", "/rooted", "a//b", "trailing/", "back\\slash",   "drive:x",
                                            "a/./b", "a/..",    ".",    "",          "CAB-main/first"};
    for (const char* bad : kBadPaths) {
        // The bad path as the first node (whose name may not hold "/") and as the second.
        for (size_t node = 0; node < 2; ++node) {
            if (node == 1 && std::strcmp(bad, "CAB-main/first") == 0)
                continue; // a valid path for any node but the first
            const Bytes changed = Rebuild(
                archive, [&](dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>& n) { n[node].path = bad; });
            LogCapture log;
            EXPECT_EQ(kArchiveCorrupt, Open(changed, MakeData(6000)).result) << "'" << bad << "' as node " << node;
        }
    }
    // A NUL inside a path.
    const Bytes changed = Rebuild(
        archive, [](dynamic_array<ArchiveBlockInfo>&, dynamic_array<ArchiveNode>& n) { n[1].path.Assign("a\0b", 3); });
    LogCapture log;
    EXPECT_EQ(kArchiveCorrupt, Open(changed, MakeData(6000)).result);
    EXPECT_TRUE(log.Contains("not a valid relative path"));
}

TEST(ArchiveCorruptInput, ADamagedStreamIsDecodedAgainFromItsStart)
{
    // A stream damaged after its first blocks, resealed so that only the decoder can
    // tell: the first damage (from the middle on) that makes it fail.
    MemoryFileSystemScope memory;
    const Bytes original = MakeData(20000);
    const Bytes archive = MakeArchiveBytes(kStreamed, original.size(), 1024);
    LogCapture log;
    bool found = false;
    for (size_t at = archive.size() / 2; !found && at < archive.size(); at += 13) {
        Bytes damaged = archive;
        damaged[at] ^= 0x55;
        ArchiveFuzzing::SealArchive(damaged.data(), damaged.size());
        ASSERT_TRUE(WriteFileBytes("mem:/damaged", damaged));
        ReaderRef reader;
        ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/damaged"));
        Bytes data;
        if (ReadAllData(*reader.reader, data, 4096))
            continue;
        found = true;
        EXPECT_TRUE(log.Contains("the stream does not decode") || log.Contains("the stream ends before its data"));
        // The failed decoder is not used again: a read past the damage fails the same way
        // (decoded again from the start), and data before the damage still reads.
        uint8_t last = 0;
        uint64_t got = 0;
        EXPECT_FALSE(reader->ReadDecompressed(original.size() - 1, 1, &last, got));
        Bytes start(1000);
        ASSERT_TRUE(reader->ReadDecompressed(0, start.size(), start.data(), got));
        EXPECT_TRUE(std::equal(start.begin(), start.end(), original.begin()));
    }
    EXPECT_TRUE(found);
}

TEST(ArchiveCorruptInput, SignaturesAndOtherFormats)
{
    struct
    {
        const char* bytes;
        size_t size;
        bool archive;
    } cases[] = {
        {"VorlaFS", 8, true},  {"VorlaWeb", 9, true},  {"VorlaRaw", 9, true},    {"VorlaArchive\0xyz", 16, true},
        {"VorlaFS", 7, false}, {"VorlaFSX", 9, false}, {"VorlaArch", 10, false}, {"VRSF", 5, false},
        {"", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.archive, IsArchiveFile(c.bytes, c.size)) << c.bytes << "/" << c.size;

    MemoryFileSystemScope memory;
    Bytes other = MakeArchiveBytes(kCompressionLz4);
    std::memcpy(other.data(), "VorlaRaw", 9);
    LogCapture log;
    EXPECT_EQ(kArchiveUnsupported, Open(other, Bytes()).result);
    EXPECT_TRUE(log.Contains("the archive format is not supported"));
    Bytes newer = MakeArchiveBytes(kCompressionLz4);
    WriteBigEndian32(newer.data() + 8, kArchiveFormatVersion + 1);
    ArchiveFuzzing::SealArchive(newer.data(), newer.size());
    EXPECT_EQ(kArchiveUnsupported, Open(newer, Bytes()).result);
    EXPECT_EQ(kArchiveNotAnArchive, Open(MakeData(100), Bytes()).result);
    ReaderRef reader;
    EXPECT_EQ(kArchiveCannotOpen, reader->Initialize("mem:/absent"));
}

TEST(ArchiveCorruptInput, TheConverterRefusesDamagedStreams)
{
    MemoryFileSystemScope memory;
    const Bytes archive = MakeArchiveBytes(kStreamed, 20000, 2048);
    for (int compression : {0, 2}) {
        EXPECT_TRUE(ArchiveFuzzing::ConvertArchiveBytes(archive.data(), archive.size(), 999, compression));

        LogCapture log;
        EXPECT_FALSE(ArchiveFuzzing::ConvertArchiveBytes(archive.data(), archive.size() - 1, 999, compression));
        EXPECT_TRUE(log.Contains("the stream ended before the archive was complete"));
        Bytes extended = archive;
        extended.push_back(1);
        EXPECT_FALSE(ArchiveFuzzing::ConvertArchiveBytes(extended.data(), extended.size(), 999, compression));
        EXPECT_TRUE(log.Contains("more bytes than the archive holds"));
        for (size_t at = 0; at < archive.size(); at += 97) {
            Bytes flipped = archive;
            flipped[at] ^= 0x10;
            EXPECT_FALSE(ArchiveFuzzing::ConvertArchiveBytes(flipped.data(), flipped.size(), 999, compression)) << at;
        }
    }
}
} // namespace
