// A downloaded archive fed to the converter in pieces becomes an archive that reads in
// place, with the same nodes and data; the listener can stop it.
#include "Runtime/serialization/archive/ArchiveStorageConverter.h"
#include "Runtime/serialization/archive/tests/ArchiveTestSupport.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {

// Records what the converter showed at each call; opens the output at the directory.
class RecordingListener : public IArchiveStorageConverterListener
{
public:
    bool OnArchiveHeaderRead(ArchiveStorageConverter& converter) override
    {
        headerSize = converter.GetArchiveFileSize();
        directoryAtHeader = converter.GetDirectory() != nullptr;
        return acceptHeader;
    }
    bool OnArchiveDirectoryRead(ArchiveStorageConverter& converter) override
    {
        directoryNodes = converter.GetDirectory() != nullptr ? converter.GetDirectory()->size() : 0;
        if (outputPath != nullptr && !converter.OpenOutput(outputPath, outputCompression, 4096))
            return false;
        estimate = converter.EstimatedOutputSize();
        return acceptDirectory;
    }

    const char* outputPath = nullptr;
    int outputCompression = 0;
    bool acceptHeader = true;
    bool acceptDirectory = true;
    uint64_t headerSize = 0;
    bool directoryAtHeader = true;
    size_t directoryNodes = 0;
    uint64_t estimate = 0;
};

int FeedInPieces(ArchiveStorageConverter& converter, const Bytes& bytes, size_t piece)
{
    int last = 0;
    for (size_t at = 0; at < bytes.size() && last >= 0; at += piece)
        last = converter.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
    return last;
}

TEST(ArchiveConverter, StreamedDownloadsBecomeArchivesThatReadInPlace)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(50000, 9);
    const std::vector<ArchiveNode> nodes = MakeNodes(data.size());
    struct
    {
        uint32_t input;
        size_t piece;
        int output;
    } cases[] = {{kStreamed, 1, 2}, {kStreamed, 7, 0},        {kStreamed, 4096, 2},       {kStreamed, 4096, 0},
                 {kStreamed, 7, 2}, {kCompressionLzma, 7, 0}, {kCompressionLz4, 4096, 2}, {kCompressionNone, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input << ", pieces of " << c.piece << ", output " << c.output);
        ASSERT_TRUE(WriteTestArchive("mem:/download", c.input, 8192, data, nodes));
        const Bytes download = ReadFileBytes("mem:/download");

        RecordingListener listener;
        listener.outputPath = "mem:/converted";
        listener.outputCompression = c.output;
        ArchiveStorageConverter converter(&listener, true);
        EXPECT_EQ(0.0f, converter.Progress());
        EXPECT_EQ(0u, converter.GetArchiveFileSize());
        EXPECT_EQ(nullptr, converter.GetDirectory());
        ASSERT_GE(FeedInPieces(converter, download, c.piece), 0);
        EXPECT_EQ(download.size(), listener.headerSize);
        EXPECT_FALSE(listener.directoryAtHeader);
        EXPECT_EQ(nodes.size(), listener.directoryNodes);
        EXPECT_EQ(1.0f, converter.Progress());
        uint32_t crc = 0;
        ASSERT_TRUE(converter.Finish(crc));
        EXPECT_EQ(CrcOf(data), crc);

        ReaderRef reader;
        ASSERT_EQ(kArchiveInitialized, reader->Initialize("mem:/converted"));
        EXPECT_FALSE(reader->HasStreamedBlocks());
        EXPECT_LE(reader->GetFileSize(), listener.estimate);
        for (const ArchiveBlockInfo& block : reader->GetBlocks()) {
            const uint32_t kind = block.flags & kArchiveCompressionMask;
            EXPECT_TRUE(kind == 0 || kind == static_cast<uint32_t>(c.output));
            EXPECT_LE(block.uncompressedSize, 4096u);
        }
        ExpectSameNodes(nodes, reader->GetNodes());
        Bytes converted;
        ASSERT_TRUE(ReadAllData(*reader.reader, converted));
        EXPECT_TRUE(converted == data);
    }

    // Without the option the CRC is not computed.
    RecordingListener listener;
    listener.outputPath = "mem:/plain";
    ArchiveStorageConverter converter(&listener, false);
    ASSERT_GE(FeedInPieces(converter, ReadFileBytes("mem:/download"), 1 << 20), 0);
    uint32_t crc = 1;
    EXPECT_TRUE(converter.Finish(crc));
    EXPECT_EQ(0u, crc);
}

TEST(ArchiveConverter, AListenersRefusalStopsTheConversion)
{
    MemoryFileSystemScope memory;
    const Bytes data = MakeData(20000);
    ASSERT_TRUE(WriteTestArchive("mem:/download", kStreamed, 4096, data, MakeNodes(data.size())));
    const Bytes download = ReadFileBytes("mem:/download");
    for (int refuse = 0; refuse < 2; ++refuse) {
        SCOPED_TRACE(refuse == 0 ? "at the header" : "at the directory");
        RecordingListener listener;
        listener.outputPath = "mem:/refused";
        listener.acceptHeader = refuse != 0;
        listener.acceptDirectory = refuse == 0;
        ArchiveStorageConverter converter(&listener, true);
        EXPECT_LT(FeedInPieces(converter, download, 7), 0);
        EXPECT_LT(converter.Feed(download.data(), 1), 0) << "a stopped conversion stays stopped";
        uint32_t crc = 0;
        EXPECT_FALSE(converter.Finish(crc));
        EXPECT_FALSE(FileExists("mem:/refused")) << "the output of a stopped conversion is removed";
    }

    // Data before any output is opened is refused too.
    RecordingListener listener;
    ArchiveStorageConverter converter(&listener, true);
    LogCapture log;
    EXPECT_LT(FeedInPieces(converter, download, 4096), 0);
    EXPECT_TRUE(log.Contains("OpenOutput was not called"));
    EXPECT_FALSE(converter.OpenOutput("mem:/late", 1, 0)) << "LZMA is not an output of the converter";
}
} // namespace
