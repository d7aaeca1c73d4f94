// Where values and data blocks land in the ring, on the writing and the reading side.
#include <algorithm>
#include <functional>

#include "Runtime/GfxDevice/threaded/GfxCommandReader.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"

TEST(GfxCommandLayout, SixtyFourBitValuesAreAlignedAndWrapIdenticallyOnBothSides)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 256);
    GfxCommandWriter writer(&stream);
    GfxCommandReader reader(stream);

    // A pointer after one word at offset 4 skips 4 bytes.
    writer.WriteValue<uint32_t>(7);
    writer.WriteValue<const void*>(&stream);
    EXPECT_EQ(16u, stream.GetWriterOffset());
    // A value that does not fit before the end starts the next lap at 0.
    writer.Reserve(232, 4);
    EXPECT_EQ(248u, stream.GetWriterOffset());
    writer.Publish();
    EXPECT_EQ(7u, reader.ReadValue<uint32_t>());
    EXPECT_EQ(&stream, reader.ReadValue<const void*>());
    EXPECT_EQ(16u, stream.GetReaderOffset());
    reader.ReadBytes(232);
    reader.Release();

    const GfxCmdClear clear = {1, {0.5f, 0, 0, 1}, 1.0f, 2};
    writer.WriteValue(clear); // 28 bytes from 248: past the end
    EXPECT_EQ(28u, stream.GetWriterOffset());
    writer.WriteValue<uint64_t>(0x1122334455667788ull); // at 28: raised to 32
    EXPECT_EQ(40u, stream.GetWriterOffset());
    writer.Publish();
    const GfxCmdClear read = reader.ReadValue<GfxCmdClear>();
    EXPECT_EQ(28u, stream.GetReaderOffset());
    EXPECT_EQ(2u, read.stencil);
    EXPECT_EQ(0x1122334455667788ull, reader.ReadValue<uint64_t>());
    EXPECT_EQ(40u, stream.GetReaderOffset());
    EXPECT_FALSE(reader.HasFailed());
}

TEST_F(WorkerOnRecording, AnUploadOfHalfTheRingGoesInlineAndOneByteMoreIsStreamed)
{
    const uint32_t half = kRingSize / 2;
    std::vector<uint8_t> pixels(half + 1);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t size : {half, half + 1}) {
        m_Stream.ResetWriting();
        m_Writer.BeginCommand(kGfxCmd_UploadTexture2D);
        m_Writer.WriteValue(GfxCmdUploadTexture2D{5, 2, size, 1, 1, 5, 1, 0, 0, 0});
        const uint32_t blockStart = m_Stream.GetWriterOffset();
        m_Writer.WriteDataBlock(pixels.data(), size, false);
        const char* block = m_Stream.GetBuffer() + blockStart;
        uint32_t first = 0;
        std::memcpy(&first, block, 4);
        if (size == half) {
            EXPECT_EQ(blockStart + size, m_Stream.GetWriterOffset()) << "inline: the bytes alone";
            EXPECT_EQ(0, std::memcmp(block, pixels.data(), size));
        } else {
            EXPECT_EQ(size, first) << "streamed: the total length first";
            uint32_t marker = 0;
            std::memcpy(&marker, block + 4 + kGfxStreamChunkSize, 4);
            EXPECT_EQ(static_cast<uint32_t>(ThreadCommandStream::kChunkMarker), marker);
            // Chunks of at most 4096 bytes, each followed by its marker.
            const uint32_t chunks = (size + kGfxStreamChunkSize - 1) / kGfxStreamChunkSize;
            EXPECT_EQ(blockStart + 4 + ThreadCommandStream::AlignUp(size, 4) + chunks * 4, m_Stream.GetWriterOffset());
        }
        const std::vector<std::string> entries = Replayed();
        ASSERT_EQ(1u, entries.size());
        EXPECT_NE(std::string::npos, entries[0].find(std::to_string(size) + " bytes")) << entries[0];
        EXPECT_EQ(m_Stream.GetWriterOffset(), m_Stream.GetReaderOffset());
    }
}

TEST_F(WorkerOnRecording, CommandsWithoutDataCarryOnlyTheirRecord)
{
    struct Case
    {
        const char* name;
        std::function<void()> write;
        uint32_t bytes;
    };
    const Case cases[] = {
        {"10036 with six null programs: the 96-byte record at 8",
         [this] {
             m_Writer.BeginCommand(kGfxCmd_SetShadersThreadable);
             m_Writer.WriteValue(GfxCmdSetShadersThreadable{});
         },
         8 + 96},
        {"10075 with no data: the 24-byte record",
         [this] {
             m_Writer.BeginCommand(kGfxCmd_UploadSparseTextureTile);
             m_Writer.WriteValue(GfxCmdUploadSparseTextureTile{3, 0, 0, 0, 0, 16});
         },
         4 + 24},
    };
    for (const Case& c : cases) {
        m_Stream.ResetWriting();
        c.write();
        EXPECT_EQ(c.bytes, m_Stream.GetWriterOffset()) << c.name;
        EXPECT_EQ(1u, Replayed().size()) << c.name;
        EXPECT_EQ(c.bytes, m_Stream.GetReaderOffset()) << c.name;
    }
}

TEST(GfxCommandIds, ReservedIdsAndIdsOutsideTheTableAreUnknown)
{
    const std::vector<uint32_t> reserved = {10002, 10022, 10023, 10024, 10025, 10028, 10029, 10039, 10044,
                                            10104, 10112, 10119, 10120, 10121, 10122, 10123, 10124, 10130,
                                            10131, 10132, 10133, 10134, 10135, 10136, 10137, 10138, 10162};
    for (uint32_t id = 9990; id < 10190; ++id) {
        const bool expected = id < 10001 || id > 10176 || std::count(reserved.begin(), reserved.end(), id) != 0;
        EXPECT_EQ(expected, IsUnknownGfxCommand(id)) << id;
    }
}
