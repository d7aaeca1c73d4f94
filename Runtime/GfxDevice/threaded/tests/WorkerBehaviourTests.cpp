// What the worker does beyond forwarding: substitutes back-buffer surfaces, refuses staged
// writes outside the buffer, marks failed surfaces, stops at ids it has no layout for; and
// what the threaded dynamic vertex buffer sends.
#include <cstring>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"

TEST_F(WorkerOnRecording, RenderTargetsWithoutRealSurfacesUseTheBackBuffer)
{
    ClientDeviceRenderSurface pending; // allocated on the client, no real surface yet
    RenderTargetSetup setup = {};
    setup.color[0] = &pending;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    m_Writer.BeginCommand(kGfxCmd_SetRenderTargets);
    m_Writer.WriteValue(setup);
    ASSERT_TRUE(Replay());
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), m_Device->GetActiveRenderColorSurface(0));
    EXPECT_EQ(m_Device->GetBackBufferDepthSurface(), m_Device->GetActiveRenderDepthSurface());
}

TEST_F(WorkerOnRecording, StagedWritesOutsideTheBufferAreRefusedAndConsumed)
{
    ThreadedBuffer* buffer = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    uint8_t bytes[32];
    for (int i = 0; i < 32; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    m_Writer.BeginCommand(kGfxCmd_CreateVertexBuffer);
    m_Writer.WriteValue(buffer);
    m_Writer.BeginCommand(kGfxCmd_UpdateBuffer);
    m_Writer.WriteValue(GfxCmdUpdateBuffer{buffer, 0, 0, 16, 0, 1});
    m_Writer.WriteDataBlock(bytes, 16, false);
    ASSERT_TRUE(Replay());
    const std::vector<uint8_t> before = *GfxDeviceNull::GetBufferData(buffer->m_RealBuffer);

    struct Case
    {
        const char* name;
        uint64_t offset, size;
        bool accepted;
    };
    const Case cases[] = {
        {"past the end", 8, 16, false},
        {"a sum that wraps", ~uint64_t(0) - 3, 8, false},
        {"the whole buffer", 0, 16, true},
    };
    for (const Case& c : cases) {
        m_Errors.Clear();
        const uint32_t sent = static_cast<uint32_t>(c.size);
        m_Writer.BeginCommand(kGfxCmd_WriteBufferStaged);
        m_Writer.WriteValue(GfxCmdWriteBufferStaged{buffer, c.offset, c.size});
        m_Writer.WriteDataBlock(bytes + 16, sent, false);
        Words(kGfxCmd_DisableScissor); // the staged bytes were consumed: the next command reads well
        ASSERT_TRUE(Replay()) << c.name;
        const std::vector<uint8_t>& now = *GfxDeviceNull::GetBufferData(buffer->m_RealBuffer);
        if (c.accepted) {
            EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty()) << c.name;
            EXPECT_EQ(0, std::memcmp(now.data(), bytes + 16, 16)) << c.name;
        } else {
            EXPECT_EQ(std::vector<std::string>{"Illegal offset/size in BeginBufferWrite()"}, m_Errors.MessagesOf(kLogTypeError))
                << c.name;
            EXPECT_EQ(before, now) << c.name;
        }
    }
    m_Writer.BeginCommand(kGfxCmd_DeleteBuffer);
    m_Writer.WriteValue(buffer);
    ASSERT_TRUE(Replay());
}

TEST_F(WorkerOnRecording, AFailedPlatformSurfaceIsMarkedInBothRecords)
{
    ClientDeviceRenderSurface* surface = VorlaNew<ClientDeviceRenderSurface>(kMemLabelGfxThread);
    surface->width = surface->height = 8;
    surface->flags = kSurfaceCreateSRGB;
    m_Device->m_FailSurfaces = true;
    m_Writer.BeginCommand(kGfxCmd_AllocRenderSurface);
    m_Writer.WriteValue(surface);
    m_Writer.WriteValue<uint32_t>(1);
    m_Writer.BeginCommand(kGfxCmd_CreateColorSurfacePlatform);
    m_Writer.WriteValue(surface);
    m_Writer.WriteValue<int32_t>(0);
    ASSERT_TRUE(Replay());
    ASSERT_NE(nullptr, surface->GetReal());
    EXPECT_EQ(kSurfaceCreateSRGB | kSurfaceCreateNeverUsed, surface->flags);
    EXPECT_EQ(kSurfaceCreateSRGB | kSurfaceCreateNeverUsed, surface->GetReal()->flags);
    EXPECT_EQ(8, surface->GetReal()->width) << "the description was copied first";
    m_Writer.BeginCommand(kGfxCmd_DeallocRenderSurface);
    m_Writer.WriteValue(surface);
    ASSERT_TRUE(Replay());
}

TEST_F(WorkerOnRecording, UnknownIdsAreReportedWithTheCommandBeforeThem)
{
    struct Case
    {
        std::vector<uint32_t> ids;
        const char* message;
    };
    const Case cases[] = {
        {{kGfxCmd_DisableScissor, 10002}, "Gfx command not handled: 10002 (Last command: 10031)"},
        {{10177}, "Gfx command not handled: 10177 (Last command: 0)"},
        {{kGfxCmd_InvalidateState, 10130}, "Gfx command not handled: 10130 (Last command: 10001)"},
        {{10000}, "Gfx command not handled: 10000 (Last command: 0)"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        m_Errors.Clear();
        for (uint32_t id : c.ids)
            m_Writer.WriteValue(id);
        m_Writer.WriteValue<uint32_t>(kGfxCmd_InvalidateState);
        EXPECT_FALSE(Replay()) << c.message;
        EXPECT_EQ(std::vector<std::string>{c.message}, m_Errors.MessagesOf(kLogTypeError));
        EXPECT_EQ(c.ids.size() * 4, m_Stream.GetReaderOffset()) << "nothing is read after the id";
    }
}

// A count of commands run as the run loop runs them: the frequent ones straight from the
// readable bytes, up to an unknown id, which is reported with the frequent command before it.
TEST_F(WorkerOnRecording, RunCommandsStopsAtAnUnknownIdAfterTheFrequentCommands)
{
    m_Errors.Clear();
    m_Writer.BeginCommand(kGfxCmd_DisableScissor);
    m_Writer.WriteCommand(kGfxCmd_SetViewport, RectInt{1, 2, 3, 4});
    m_Writer.WriteCommand(kGfxCmd_SetViewport, RectInt{5, 6, 7, 8});
    m_Writer.WriteValue<uint32_t>(10002);
    const uint32_t unknownEnd = m_Stream.GetWriterOffset();
    m_Writer.BeginCommand(kGfxCmd_InvalidateState);
    m_Writer.Publish();
    m_Device->ClearEntries();
    EXPECT_EQ(3, m_Worker->RunCommands(m_Stream, 10));
    EXPECT_EQ(std::vector<std::string>{"Gfx command not handled: 10002 (Last command: 10027)"},
              m_Errors.MessagesOf(kLogTypeError));
    EXPECT_EQ(unknownEnd, m_Stream.GetReaderOffset()) << "nothing is read after the id";
    const std::vector<std::string> calls = m_Device->GetEntryTexts();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ("DisableScissor()", calls[0]);
}

TEST(GfxDeviceWorkerDeathTest, TheWorkerStopsAfterAnUnknownId)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (uint32_t id : {10002u, 10177u}) {
        EXPECT_DEATH(
            {
                ThreadCommandStream stream;
                stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 4096);
                GfxDeviceWorker worker(4, &stream);
                worker.StartupWithDevice(VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice), true);
                GfxCommandWriter writer(&stream);
                writer.BeginCommand(kGfxCmd_DisableScissor);
                writer.WriteValue(id);
                writer.BeginCommand(kGfxCmd_FinishRendering);
                writer.Publish();
                worker.WaitForReply(); // never answered
            },
            "Gfx command not handled: " + std::to_string(id) + " \\(Last command: 10031\\)");
    }
}

class ThreadedDynamicVBOTest : public WorkerOnRecording
{
protected:
    // Bytes written by the client since the last look.
    uint32_t Sent()
    {
        const uint32_t now = m_Stream.GetWriterOffset();
        const uint32_t sent = now - m_Seen;
        m_Seen = now;
        return sent;
    }
    uint32_t m_Seen = 0;
};

TEST_F(ThreadedDynamicVBOTest, ChunksThatHoldNothingSendNothing)
{
    ThreadedDynamicVBO vbo(nullptr, m_Writer);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(0, 0, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(nullptr, handle.vertexData);
    EXPECT_EQ(nullptr, handle.indexData);
    vbo.ReleaseChunk(handle, 0, 0);
    EXPECT_EQ(0u, Sent()) << "release of 0 vertices";
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    EXPECT_EQ(0u, Sent()) << "draw without ranges after an empty release";

    ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, handle));
    ASSERT_NE(nullptr, handle.vertexData);
    ASSERT_NE(nullptr, handle.indexData);
    vbo.ReleaseChunk(handle, 4, 0);
    EXPECT_EQ(0u, Sent()) << "indices asked for, none written";

    const DynamicVBOChunkRange empty = {12, 0, 0, 0, 6};
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr, &empty, 1);
    EXPECT_EQ(0u, Sent()) << "first range of 0 vertices";
}

TEST_F(ThreadedDynamicVBOTest, ReleasedChunksReachTheRealBufferAndInvalidDevicesConsumeThem)
{
    ThreadedDynamicVBO vbo(nullptr, m_Writer);
    for (bool valid : {true, false}) {
        m_Device->m_Valid = valid;
        m_Device->ClearEntries();
        DynamicVBOChunkHandle handle;
        ASSERT_TRUE(vbo.GetChunk(16, 3, 3, kPrimitiveTriangles, handle));
        std::memset(handle.vertexData, 0x3C, 48);
        for (uint16_t i = 0; i < 3; ++i)
            handle.indexData[i] = i;
        vbo.ReleaseChunk(handle, 3, 3);
        EXPECT_GT(Sent(), 40u + 48u + 6u);
        vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
        EXPECT_GT(Sent(), 80u);
        Words(kGfxCmd_DisableScissor);
        Sent();
        ASSERT_TRUE(Replay());
        const std::vector<std::string> entries = m_Device->GetEntryTexts();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ("DisableScissor()", entries.back()) << "the stream stays whole";
        bool drew = false;
        for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
            drew = drew || !entry.ranges.empty();
        EXPECT_EQ(valid, drew);
    }
}

TEST_F(ThreadedDynamicVBOTest, WithoutStreamingChunksGoStraightToTheRealBuffer)
{
    ThreadedDynamicVBO vbo(nullptr, m_Writer);
    m_Writer.SetStreaming(false);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(16, 3, 0, kPrimitiveTriangles, handle));
    ASSERT_NE(nullptr, handle.vertexData);
    std::memset(handle.vertexData, 0, 48);
    vbo.ReleaseChunk(handle, 3, 0);
    vbo.DrawChunk(handle, ChannelAssigns(), 1, nullptr);
    EXPECT_EQ(0u, Sent());
    bool drew = false;
    for (const GfxDeviceRecording::Entry& entry : m_Device->GetEntries())
        drew = drew || !entry.ranges.empty();
    EXPECT_TRUE(drew);
}

TEST(GfxDeviceWorkerStartup, WithoutARealDeviceNothingStarts)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 4096);
    GfxDeviceWorker worker(4, &stream);
    EXPECT_EQ(nullptr, worker.Startup(kGfxRendererNull, true, false));
    EXPECT_EQ(nullptr, worker.GetRealDevice());
    EXPECT_FALSE(worker.IsThreaded());
}
