// The threaded device client in front of a recording device, its worker run on the test's
// thread: modes, pacing and fences, data blocks, state caches, recording, and the round
// trip of every operation against the same calls made directly.
#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/tests/ClientTestSupport.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

// A thread that neither owns the device nor is the main thread asks for a program while the
// render thread waits for commands: the render thread serves it from its queue, and the
// main stream (which has one writer) gets nothing.
TEST(ClientOnRenderThread, AProgramRequestFromAnotherThreadIsServedWhileTheRenderThreadWaits)
{
    CreateTextureHandleMap();
    GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded);
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    client->GetWorker()->StartupWithDevice(device, true);
    client->FinishStartup(device);
    const uint32_t written = client->GetCurrentStream()->GetWriterOffset();
    GpuProgram* results[2] = {reinterpret_cast<GpuProgram*>(uintptr_t(1)), reinterpret_cast<GpuProgram*>(uintptr_t(1))};
    std::thread askers[2];
    for (int i = 0; i < 2; ++i)
        askers[i] = std::thread([&, i] { results[i] = client->CreateGpuProgram(6, "vorla", 5, nullptr); });
    for (std::thread& asker : askers)
        asker.join();
    EXPECT_EQ(nullptr, results[0]) << "the recording device makes no programs";
    EXPECT_EQ(nullptr, results[1]);
    EXPECT_EQ(written, client->GetCurrentStream()->GetWriterOffset());
    int created = 0;
    for (const GfxDeviceRecording::Entry& entry : device->GetEntries())
        created += entry.text.rfind("CreateGpuProgram(6", 0) == 0 ? 1 : 0;
    EXPECT_EQ(2, created);
    delete client; // quits the render thread and destroys the recording device
    DestroyTextureHandleMap();
}

// A device that loses its state on demand and recovers (or not) when asked to handle it.
class LosingDevice : public GfxDeviceRecording
{
public:
    bool IsValidState() override { return m_Valid.load(); }
    bool HandleInvalidState() override
    {
        m_Handled.fetch_add(1);
        m_Valid.store(m_Recovers);
        return m_Recovers;
    }

    std::atomic<bool> m_Valid{true};
    bool m_Recovers = true;
    std::atomic<int> m_Handled{0};
};

// Device loss behind the threaded client: the frame in progress ends on the render thread,
// the device handles its state on the main thread while the render thread has handed the
// context over, and a recovered device gets its frame begun again.
TEST(ClientOnRenderThread, AnInvalidDeviceStateIsHandledBetweenTheFramesOnTheMainThread)
{
    CreateTextureHandleMap();
    for (bool recovers : {true, false}) {
        GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded);
        LosingDevice* device = VorlaNew<LosingDevice>(kMemLabelGfxDevice);
        client->GetWorker()->StartupWithDevice(device, true);
        client->FinishStartup(device);
        client->BeginFrame();
        EXPECT_TRUE(client->HandleInvalidState()) << "a valid device has nothing to handle";
        EXPECT_EQ(0, device->m_Handled.load());
        client->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        client->FinishRendering();
        device->ClearEntries();

        device->m_Recovers = recovers;
        device->m_Valid.store(false);
        EXPECT_FALSE(client->IsValidState());
        EXPECT_EQ(recovers, client->HandleInvalidState()) << recovers;
        EXPECT_EQ(1, device->m_Handled.load());
        EXPECT_EQ(recovers, client->IsValidState());
        client->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
        client->FinishRendering();
        std::vector<std::string> frames;
        for (const GfxDeviceRecording::Entry& entry : device->GetEntries())
            if (entry.text.rfind("BeginFrame", 0) == 0 || entry.text.rfind("EndFrame", 0) == 0 ||
                entry.text.rfind("Clear", 0) == 0)
                frames.push_back(entry.text.substr(0, entry.text.find('(')));
        const std::vector<std::string> expected = recovers ? std::vector<std::string>{"EndFrame", "BeginFrame", "Clear"}
                                                           : std::vector<std::string>{"EndFrame", "Clear"};
        EXPECT_EQ(expected, frames) << recovers;
        delete client; // quits the render thread and destroys the device
    }
    DestroyTextureHandleMap();
}

// The client publishes its commands in steps: a command that leaves the stream short of
// the next step reaches the render thread all the same through each wait for it.
TEST(ClientOnRenderThread, EachWaitPublishesTheCommandsShortOfAPublishStep)
{
    struct Case
    {
        const char* name;
        std::function<void(GfxDeviceClient&)> wait;
    };
    const Case cases[] = {
        {"finish rendering", [](GfxDeviceClient& c) { c.FinishRendering(); }},
        {"wait on a CPU fence", [](GfxDeviceClient& c) { c.WaitOnCPUFence(c.InsertCPUFence()); }},
        {"begin a frame after a present",
         [](GfxDeviceClient& c) {
             c.PresentFrame();
             c.BeginFrame();
             EXPECT_EQ(1, c.GetPresentWaitCount());
             c.FinishRendering();
         }},
    };
    CreateTextureHandleMap();
    for (const Case& test : cases) {
        GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded);
        GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        client->GetWorker()->StartupWithDevice(device, true);
        client->FinishStartup(device);
        client->FinishRendering();
        ThreadCommandStream& stream = client->GetMainStream();
        const uint32_t before = stream.GetWriterOffset();
        client->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        ASSERT_LT(stream.GetWriterOffset() - before, static_cast<uint32_t>(ThreadCommandStream::kPublishStep));
        test.wait(*client);
        int clears = 0;
        for (const GfxDeviceRecording::Entry& entry : device->GetEntries())
            clears += entry.text.rfind("Clear(", 0) == 0 ? 1 : 0;
        EXPECT_GE(clears, 1) << test.name;
        delete client;
    }
    DestroyTextureHandleMap();
}

// A frame of state and draw commands through a ring of 8 KiB on the render thread: its
// commands fall across the ring's end and across what was published at ever other offsets,
// with one to ten vertex streams (more than the client writes in one piece), no to three
// textures and draws with and without an index buffer. The render thread makes the very
// calls the frame makes directly, values included.
TEST(ClientOnRenderThread, AFrameThroughASmallRingReplaysTheDirectCalls)
{
    auto frame = [](GfxDevice& d) {
        GfxBlendState blend;
        blend.srcBlend = 5;
        GfxRasterState raster;
        raster.cullMode = 0;
        DeviceBlendState* blendState = d.CreateBlendState(blend);
        DeviceDepthState* depthState = d.CreateDepthState(GfxDepthState());
        DeviceRasterState* rasterState = d.CreateRasterState(raster);
        DeviceStencilState* stencilState = d.CreateStencilState(GfxStencilState());
        GfxBuffer* vertices = d.CreateVertexBuffer();
        GfxBuffer* index = d.CreateIndexBuffer();
        const GfxTextureBinding bindings[3] = {{0, 11, 0}, {1, 12, 1}, {2, 13, 2}};
        VertexStreamSource streams[10];
        for (int i = 0; i < 10; ++i)
            streams[i] = VertexStreamSource{vertices, static_cast<uint32_t>(12 + 4 * i)};
        DrawBuffersRange ranges[2] = {};
        ranges[0].indexCount = 6;
        ranges[1].firstVertex = 4;
        ranges[1].vertexCount = 3;
        Matrix4x4f world;
        world.SetIdentity();
        for (int i = 0; i < 300; ++i) {
            world.Get(0, 3) = static_cast<float>(i);
            d.SetWorldMatrix(world);
            d.SetBlendState(blendState);
            d.SetDepthState(depthState);
            d.SetRasterState(rasterState);
            d.SetStencilState(stencilState, i & 3);
            d.SetTexture(kShaderStageFragment, i % 4, bindings);
            d.SetViewport(RectInt{i, 1, 64, 32});
            d.DrawBuffers(i % 3 != 0 ? index : nullptr, streams, 1 + i % 10, ranges, 1 + i % 2, nullptr,
                          ChannelAssigns());
        }
        d.DeleteBuffer(index);
        d.DeleteBuffer(vertices);
    };
    // The texts, and of each draw its ranges and stream strides (buffers differ by device).
    auto calls = [](const GfxDeviceRecording& device) {
        std::vector<std::string> texts;
        for (const GfxDeviceRecording::Entry& entry : device.GetEntries()) {
            std::string text = entry.text;
            for (const DrawBuffersRange& range : entry.ranges)
                text += " range " + std::to_string(range.firstVertex) + "+" + std::to_string(range.vertexCount) + "/" +
                        std::to_string(range.indexCount);
            for (const VertexStreamSource& stream : entry.streams)
                text += " stride " + std::to_string(stream.stride);
            texts.push_back(text);
        }
        return texts;
    };

    CreateTextureHandleMap();
    GfxDeviceRecording direct;
    frame(direct);

    GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded, 8192);
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    client->GetWorker()->StartupWithDevice(device, true);
    client->FinishStartup(device);
    client->FinishRendering();
    device->ClearEntries();
    frame(*client);
    client->FinishRendering();
    std::vector<std::string> replayed = calls(*device);
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ("FinishRendering()", replayed.back());
    replayed.pop_back();
    EXPECT_EQ(calls(direct), replayed);
    delete client;
    DestroyTextureHandleMap();
}

// ---------------------------------------------------------------------------------------
// Modes.

TEST_F(ClientOnRecording, ANonThreadedClientForwardsAtOnceAndWritesNoStream)
{
    Start(false);
    EXPECT_FALSE(m_Client->IsSerializing());
    m_Client->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    ASSERT_EQ(1u, m_Device->GetEntries().size());
    EXPECT_EQ(0, m_Device->GetEntryTexts()[0].rfind("Clear(", 0));
    EXPECT_EQ(nullptr, m_Client->GetMainStream().GetBuffer());
    EXPECT_EQ(0u, Written());
    EXPECT_EQ(0u, m_Client->InsertCPUFence());
    EXPECT_EQ(0u, m_Client->GetNextCPUFence());
}

TEST_F(ClientOnRecording, ARealDeviceThatCannotBeMadeGivesNullAndDirectMode)
{
    SetGfxThreadingMode(1);
    EXPECT_EQ(nullptr, CreateClientGfxDevice(kGfxRendererNull, kGfxCreateThreaded | kGfxCreateNoRenderThread));
    EXPECT_EQ(0, GetGfxThreadingMode());
}

TEST_F(ClientOnRecording, NestedBindsHandTheContextOverOnceEachWay)
{
    Start();
    m_Client->BindContextToThread();
    const std::vector<std::string> bound = m_Device->GetEntryTexts();
    EXPECT_EQ((std::vector<std::string>{"UnbindContextFromThread()", "BindContextToThread()"}), bound)
        << "the worker released the context, then this thread took it";
    EXPECT_FALSE(m_Client->IsSerializing());
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    m_Client->BindContextToThread();
    m_Client->UnbindContextFromThread();
    EXPECT_EQ(2u, m_Device->GetEntries().size()) << "inner pairs hand nothing over";
    m_Client->UnbindContextFromThread();
    EXPECT_EQ((std::vector<std::string>{"UnbindContextFromThread()", "BindContextToThread()",
                                        "UnbindContextFromThread()", "BindContextToThread()"}),
              m_Device->GetEntryTexts());
    EXPECT_TRUE(m_Client->IsSerializing());
    EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty());

    // An unmatched unbind changes nothing and records nothing.
    const uint32_t before = Written();
    m_Client->UnbindContextFromThread();
    EXPECT_EQ(before, Written());
    EXPECT_EQ(1u, m_Errors.MessagesOf(kLogTypeError).size());
    EXPECT_TRUE(m_Client->IsSerializing());
}

TEST_F(ClientOnRecording, CallsInsideABindPairGoStraightToTheRealDevice)
{
    Start();
    m_Client->BindContextToThread();
    m_Device->ClearEntries();
    const uint32_t before = Written();
    m_Client->SetWireframe(true);
    EXPECT_EQ(before, Written());
    EXPECT_EQ((std::vector<std::string>{"SetWireframe(1)"}), m_Device->GetEntryTexts());
    m_Client->UnbindContextFromThread();
}

// ---------------------------------------------------------------------------------------
// Pacing and fences.

TEST_F(ClientOnRecording, WithoutAWorkerAFenceNeverInsertedIsRefusedToo)
{
    GfxDeviceClient* client = new GfxDeviceClient(false, kGfxCreateNoRealDevice);
    EXPECT_EQ(0u, client->InsertCPUFence());
    client->WaitOnCPUFence(0); // the last fence: nothing to wait for
    EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty());
    client->WaitOnCPUFence(3);
    EXPECT_EQ((std::vector<std::string>{"CPU fence is invalid or very old!"}), m_Errors.MessagesOf(kLogTypeError));
    delete client;
}

TEST_F(ClientOnRecording, FencesSkipZeroAndAFenceNeverInsertedIsRefused)
{
    Start();
    m_Client->SetLastCPUFence(0xFFFFFFFFu);
    EXPECT_EQ(1u, m_Client->GetNextCPUFence());
    EXPECT_EQ(1u, m_Client->InsertCPUFence());
    EXPECT_EQ(2u, m_Client->GetNextCPUFence());
    m_Client->WaitOnCPUFence(5);
    EXPECT_EQ((std::vector<std::string>{"CPU fence is invalid or very old!"}), m_Errors.MessagesOf(kLogTypeError));
    m_Client->WaitOnCPUFence(1); // runs the worker up to the fence
    EXPECT_EQ(1u, m_Client->GetWorker()->GetCompletedFence());
}

TEST_F(ClientOnRecording, APresentWithoutABeginFrameInBetweenCarriesNoSignal)
{
    Start();
    m_Client->BeginFrame();
    m_Client->PresentFrame();
    const uint32_t second = Written();
    m_Client->PresentFrame();
    const char* buffer = m_Client->GetMainStream().GetBuffer();
    uint32_t id;
    std::memcpy(&id, buffer + second, 4);
    EXPECT_EQ(static_cast<uint32_t>(kGfxCmd_PresentFrame), id);
    GfxCmdPresentFrame record;
    std::memcpy(&record, buffer + second + 4, sizeof(record));
    EXPECT_EQ(0, record.signal);
    EXPECT_EQ(0, record.hasRecord);
    EXPECT_EQ(2u, record.frameNumber);
    m_Client->BeginFrame();
    EXPECT_EQ(1, m_Client->GetPresentWaitCount());
    m_Client->BeginFrame();
    EXPECT_EQ(1, m_Client->GetPresentWaitCount()) << "no present is pending any more";
}

// ---------------------------------------------------------------------------------------
// Data blocks.

TEST_F(ClientOnRecording, LargeBlocksStreamInChunksOutsideARecordingAndGoWholeInsideOne)
{
    Start();
    const size_t size = 4 * 1024 * 1024 + 1;
    std::vector<uint8_t> data(size, 7);
    GfxBuffer* buffer = m_Client->CreateVertexBuffer();
    Replayed();

    uint32_t before = Written();
    m_Client->UpdateBuffer(buffer, 0, 0, size, data.data(), 0);
    // The id, the 32-byte record, the total size, 1025 chunks of up to 4096 bytes each
    // followed by its marker.
    const uint32_t streamed = 4 + 4 + 32 + 4 + 1024 * (4096 + 4) + (4 + 4);
    EXPECT_EQ(streamed, Written() - before);
    EXPECT_EQ((std::vector<std::string>{"UpdateBuffer(vertex, mode 0, label 0, 4194305 bytes, flags 0)"}), Replayed());

    // By pointer: the pointer alone.
    before = Written();
    m_Client->UpdateBuffer(buffer, 0, 0, size, data.data(), 1);
    EXPECT_GE(4u + 4 + 32 + 8, Written() - before);
    EXPECT_LE(4u + 32 + 8, Written() - before);
    Replayed();

    ASSERT_TRUE(m_Client->BeginRecording());
    before = Written();
    m_Client->UpdateBuffer(buffer, 0, 0, size, data.data(), 0);
    EXPECT_EQ(4u + 4 + 32 + (size + 3) / 4 * 4, Written() - before) << "copied whole into the list";
    GfxDisplayList* list = nullptr;
    EXPECT_TRUE(m_Client->EndRecording(&list, nullptr));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"UpdateBuffer(vertex, mode 0, label 0, 4194305 bytes, flags 0)"}), Replayed())
        << "played once";
    list->Release();
    m_Client->DeleteBuffer(buffer);
    Replayed();
}

TEST_F(ClientOnRecording, StagedBufferWrites)
{
    Start();
    std::vector<uint8_t> data(4096, 1);
    GfxBuffer* buffer = m_Client->CreateVertexBuffer();
    m_Client->UpdateBuffer(buffer, 0, 0, data.size(), data.data(), 0);
    Replayed();
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    ASSERT_NE(nullptr, m_Client->BeginBufferWrite(buffer, 0, 0));
    EXPECT_EQ(4096u, proxy->m_StagingSize) << "offset and size 0: the whole buffer";
    uint32_t before = Written();
    m_Client->EndBufferWrite(buffer, 0);
    EXPECT_EQ(before, Written()) << "nothing written, nothing recorded";
    EXPECT_EQ(nullptr, proxy->m_Staging);
    EXPECT_EQ(0u, proxy->m_StagingSize);

    // More bytes than were staged: the staged size is sent.
    uint8_t* staged = static_cast<uint8_t*>(m_Client->BeginBufferWrite(buffer, 16, 64));
    ASSERT_NE(nullptr, staged);
    std::memset(staged, 3, 64);
    m_Client->EndBufferWrite(buffer, 100);
    EXPECT_EQ(1u, m_Errors.MessagesOf(kLogTypeError).size());
    const std::vector<std::string> replayed = Replayed();
    ASSERT_EQ(2u, replayed.size());
    EXPECT_EQ("BeginBufferWrite(16, 64 bytes)", replayed[0]);
    EXPECT_EQ("EndBufferWrite(64 bytes)", replayed[1]);
    m_Client->DeleteBuffer(buffer);
    Replayed();
}

TEST_F(ClientOnRecording, SetShadersWithoutPropertiesRecordsNothing)
{
    Start();
    ShaderPassState state;
    const uint32_t before = Written();
    m_Client->SetShaders(state);
    EXPECT_EQ(before, Written());
}

TEST_F(ClientOnRecording, AListThatCannotBePlayedAgainIsPlayedOnceAndDropped)
{
    Start();
    ASSERT_TRUE(m_Client->BeginRecording());
    EXPECT_FALSE(m_Client->BeginRecording()) << "recordings do not nest";
    EXPECT_EQ(1u, m_Errors.MessagesOf(kLogTypeError).size());
    m_Client->SetWireframe(true);
    m_Client->DestroySubProgram(nullptr);
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ((std::vector<std::string>{"SetWireframe(1)", "DestroySubProgram(null)"}), Replayed());
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr)) << "no recording is open";
    EXPECT_EQ(2u, m_Errors.MessagesOf(kLogTypeError).size());
    EXPECT_TRUE(m_Client->IsSerializing());
    EXPECT_EQ(&m_Client->GetMainStream(), m_Client->GetCurrentStream());
}

TEST_F(ClientOnRecording, AListThatCreatesOrDeletesAResourceIsPlayedOnceAndDropped)
{
    // Played again, such a list would make a second real resource into one proxy, or free
    // one twice.
    Start();
    GfxBuffer* buffer = nullptr;
    RenderSurface* surface = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    const struct
    {
        const char* name;
        std::function<void()> record;
    } cases[] = {
        {"CreateIndexBuffer", [&] { buffer = m_Client->CreateIndexBuffer(); }},
        {"DeleteBuffer", [&] { m_Client->DeleteBuffer(buffer); }},
        {"CreateVertexBuffer", [&] { buffer = m_Client->CreateVertexBuffer(); }},
        {"DeleteBuffer", [&] { m_Client->DeleteBuffer(buffer); }},
        {"AllocRenderSurface", [&] { surface = m_Client->AllocRenderSurface(true); }},
        {"CreateColorSurfacePlatform", [&] { m_Client->CreateColorSurfacePlatform(surface, 0); }},
        {"DestroyRenderSurfacePlatform", [&] { m_Client->DestroyRenderSurfacePlatform(surface); }},
        {"DeallocRenderSurface", [&] { m_Client->DeallocRenderSurface(surface); }},
        {"CreateGPUSkinPoseBuffer", [&] { pose = m_Client->CreateGPUSkinPoseBuffer(); }},
        {"DeleteGPUSkinPoseBuffer", [&] { m_Client->DeleteGPUSkinPoseBuffer(pose); }},
        {"DeleteTexture", [&] { m_Client->DeleteTexture(7); }},
        {"CreateComputeBuffer", [&] { m_Client->CreateComputeBuffer(3, 4, 16, 0); }},
        {"DestroyComputeBuffer", [&] { m_Client->DestroyComputeBuffer(3); }},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_Client->BeginRecording()) << c.name;
        c.record();
        GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
        EXPECT_FALSE(m_Client->EndRecording(&list, nullptr)) << c.name;
        EXPECT_EQ(nullptr, list) << c.name;
        Replayed();
    }
}

TEST_F(ClientOnRecording, AKeptListIsPlayedAgainOnEveryCall)
{
    Start();
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetWireframe(true);
    m_Client->DisableScissor();
    GfxDisplayList* list = nullptr;
    ASSERT_TRUE(m_Client->EndRecording(&list, nullptr));
    EXPECT_EQ((std::vector<std::string>{"SetWireframe(1)", "DisableScissor()"}), Replayed());
    list->Call(nullptr);
    list->Call(nullptr);
    EXPECT_EQ(4u, Replayed().size());
    list->Release();
}

// ---------------------------------------------------------------------------------------
// State objects and render targets.

TEST_F(ClientOnRecording, EachDistinctStateDescriptionIsCreatedOnce)
{
    Start();
    GfxBlendState blend;
    uint32_t before = Written();
    DeviceBlendState* first = m_Client->CreateBlendState(blend);
    const uint32_t once = Written() - before;
    EXPECT_EQ(4u + 4 + 8, once) << "the id, padding to 8 and the object";
    before = Written();
    EXPECT_EQ(first, m_Client->CreateBlendState(blend));
    EXPECT_EQ(before, Written()) << "a hit records nothing";
    blend.dstBlendAlpha = 1;
    DeviceBlendState* second = m_Client->CreateBlendState(blend);
    EXPECT_NE(first, second);
    Replayed();
    EXPECT_NE(nullptr, reinterpret_cast<ClientDeviceBlendState*>(first)->realState);
    EXPECT_NE(nullptr, reinterpret_cast<ClientDeviceBlendState*>(second)->realState);
}

TEST_F(ClientOnRecording, ADepthSurfaceOfAnotherSizeIsReportedOnceAndTheTargetsStillGo)
{
    Start();
    RenderSurfaceHandle color = m_Client->CreateRenderColorSurface(20, 512, 512, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = m_Client->CreateRenderDepthSurface(20, 256, 256, 1, 2, 0, 0);
    Replayed();
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    m_Client->SetRenderTargets(setup);
    EXPECT_EQ((std::vector<std::string>{"Dimensions of color surface does not match dimensions of depth surface"}),
              m_Errors.MessagesOf(kLogTypeError));
    EXPECT_EQ(color, m_Client->GetActiveRenderColorSurface(0));
    EXPECT_EQ(512, m_Client->GetCurrentTargetWidth());
    const std::vector<std::string> replayed = Replayed();
    ASSERT_EQ(1u, replayed.size());
    EXPECT_EQ(0, replayed[0].rfind("SetRenderTargets(", 0));
    EXPECT_NE(nullptr, m_Client->GetRealRenderSurface(color));
    m_Client->DestroyRenderSurface(color);
    m_Client->DestroyRenderSurface(depth);
    Replayed();
}

// ---------------------------------------------------------------------------------------
// The round trip: each operation recorded and replayed equals the direct call.

namespace {
// Surfaces every row may use, made before and destroyed after the compared calls.
struct RoundTripSurfaces
{
    explicit RoundTripSurfaces(GfxDevice& device) : device(device)
    {
        color = device.CreateRenderColorSurface(30, 16, 8, 1, 1, 2, 0, 0);
        depth = device.CreateRenderDepthSurface(30, 16, 8, 1, 2, 0, 0);
    }
    ~RoundTripSurfaces()
    {
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
    }
    GfxDevice& device;
    RenderSurfaceHandle color;
    RenderSurfaceHandle depth;
};

struct RoundTripRow
{
    const char* name;
    std::function<void(GfxDevice&, const RoundTripSurfaces&)> calls;
};

const RoundTripRow kRoundTripRows[] = {
    {"view and transforms",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         d.InvalidateState();
         d.SetDeviceStateValue(3);
         d.SetInvertProjectionMatrix(true);
         d.BlendBarrier();
         d.SetSRGBWrite(true);
         d.SetFrontFaceFlip(true);
         d.SetForcedCullMode(1);
         d.SetWireframe(true);
         Matrix4x4f m;
         m.SetIdentity();
         m.Get(0, 3) = 2.0f;
         d.SetWorldMatrix(m);
         d.SetViewMatrix(m);
         d.SetProjectionMatrix(m);
         d.UpdateViewProjectionMatrix();
         d.SetNegativeScaleFlip(true);
         d.SetViewport(RectInt{1, 2, 3, 4});
         d.SetScissorRect(RectInt{5, 6, 7, 8});
         d.DisableScissor();
         d.Clear(kGfxClearAll, ColorRGBA(0.5f, 0.25f, 0, 1), 0.5f, 3);
         d.SetGlobalDepthBias(1.0f, 2.0f);
     }},
    {"state objects",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         GfxBlendState blend;
         blend.srcBlend = 5;
         GfxDepthState depth;
         GfxStencilState stencil;
         GfxRasterState raster;
         raster.cullMode = 0;
         d.SetBlendState(d.CreateBlendState(blend));
         d.SetDepthState(d.CreateDepthState(depth));
         d.SetStencilState(d.CreateStencilState(stencil), 9);
         d.SetRasterState(d.CreateRasterState(raster));
     }},
    {"textures and shaders",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         const GfxTextureBinding bindings[2] = {{0, 11, 0}, {1, 12, 1}};
         d.SetTexture(kShaderStageFragment, 2, bindings);
         d.SetTextureParams(11, 2, 1, 0, 4, 0.5f, true, 1, 0);
         ShaderPassState state;
         const float value = 2.0f;
         state.properties.SetArray(500, kShaderPropFloat, &value, sizeof(value), 1);
         d.SetShaders(state);
         const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
         d.UpdateConstantBuffer(77, sizeof(bytes), bytes);
         d.UpdateConstantBuffer(78, 16, nullptr);
         d.DestroySubProgram(nullptr);
     }},
    {"buffers and draws",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
         const uint16_t indices[3] = {0, 1, 2};
         GfxBuffer* vertices = d.CreateVertexBuffer();
         GfxBuffer* index = d.CreateIndexBuffer();
         d.UpdateBuffer(vertices, 0, 1, sizeof(positions), positions, 0);
         d.UpdateBuffer(index, 0, 2, sizeof(indices), indices, 0);
         d.UpdateBuffer(vertices, 1, 1, sizeof(positions), nullptr, 0);
         if (void* out = d.BeginBufferWrite(vertices, 0, 12)) {
             std::memcpy(out, positions, 12);
             d.EndBufferWrite(vertices, 12);
         }
         VertexChannelsInfo layout;
         layout.channels[0] = ChannelInfo{0, 0, 0, 3};
         VertexDeclaration* declaration = d.GetVertexDeclaration(layout);
         VertexStreamSource stream{vertices, 12};
         DrawBuffersRange range = {};
         range.topology = kPrimitiveTriangles;
         range.indexCount = 3;
         range.vertexCount = 3;
         ChannelAssigns channels;
         channels.Bind(0, 0);
         d.DrawBuffers(index, &stream, 1, &range, 1, declaration, channels);
         d.DeleteBuffer(index);
         d.DeleteBuffer(vertices);
     }},
    {"surfaces and targets",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         RenderTargetSetup setup = {};
         setup.color[0] = s.color;
         setup.depth = s.depth;
         setup.colorCount = 1;
         setup.cubemapFace = -1;
         d.SetRenderTargets(setup);
         d.ModifyRenderSurfaceFlags(s.color, 4, 0xFF);
         d.ResolveColorSurface(s.color, s.color);
         d.ResolveDepthIntoTexture(s.color, s.depth);
         d.CopyRenderSurfaceContents(s.color, s.depth);
         d.DiscardContents(s.color);
         d.GrabIntoRenderTexture(s.color, nullptr, 1, 2, 3, 4);
         d.AliasRenderSurface(s.color, 31);
         d.SetBackBufferColorDepthSurface(s.color, s.depth);
     }},
    {"frames, read-backs and statistics",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         d.BeginFrame();
         d.ResetFrameStats();
         d.BeginFrameStats();
         d.Flush();
         uint8_t pixels[16] = {};
         d.ReadbackImage(0, 0, 2, 2, pixels);
         d.EndFrameStats();
         d.SaveFrameStats();
         d.RestoreFrameStats();
         d.EndFrame();
         d.PresentFrame();
         d.FinishRendering();
     }},
    {"compute",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         const uint8_t bytes[64] = {1, 2, 3, 4};
         d.CreateComputeBuffer(7, 16, 4, 1);
         d.SetComputeBufferData(7, bytes, sizeof(bytes));
         d.SetComputeBufferCounterValue(7, 3);
         d.CopyComputeBufferCount(7, 8, 4);
         d.SetRandomWriteTargetTexture(1, 12);
         d.SetRandomWriteTargetBuffer(2, 7);
         d.ClearRandomWriteTargets();
         ComputeProgramHandle program = d.CreateComputeProgram(bytes, 4);
         d.ResolveComputeProgramResources(program, nullptr, nullptr, nullptr, true);
         const uint32_t sizes[2] = {16, 32};
         ConstantBufferHandle buffers[2] = {};
         d.CreateComputeConstantBuffers(2, sizes, buffers);
         const uint32_t offsets[2] = {0, 16};
         const int bindPoints[2] = {0, 1};
         d.UpdateComputeConstantBuffers(2, buffers, 3, sizeof(bytes), bytes, sizes, offsets, bindPoints);
         GfxComputeResourceGroupA textures = {};
         GfxComputeResourceGroupB inputs = {};
         GfxComputeResourceGroupsCD targets = {};
         targets.countD = 1;
         d.UpdateComputeResources(1, &textures, 0, &inputs, 1, &targets);
         d.SetComputeProgram(program);
         d.DispatchComputeProgram(program, 1, 2, 3);
         d.DispatchComputeProgramIndirect(program, 7, 8);
         d.DrawProcedural(kPrimitiveTriangles, 3, 1);
         d.DrawProceduralIndirect(kPrimitiveTriangles, 7, 0);
         d.DestroyComputeConstantBuffers(2, buffers);
         d.DestroyComputeProgram(program);
         d.DestroyComputeBuffer(7);
     }},
    {"texture uploads and copies",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         static const uint8_t kTexels[96] = {9, 8, 7};
         d.RegisterNativeTexture(40, 0x1234, 2);
         d.UnregisterNativeTexture(40);
         d.UploadTexture2D(41, 2, kTexels, 64, 4, 4, 4, 1, 0, 0, 1);
         d.UploadTexture2D(41, 2, kTexels, 64, 4, 4, 4, 1, 1, 0, 1);
         d.UploadTextureSubData2D(41, kTexels, 16, 0, 1, 1, 2, 2, 4, 0);
         d.UploadTextureCube(42, kTexels, 96, 16, 2, 4, 1, 0, 0);
         d.UploadTexture3D(43, kTexels, 32, 2, 2, 2, 4, 1, 0);
         d.UploadTexture2DArray(44, kTexels, 16, 2, 2, 3, 4, 1, 1, 0);
         d.CopyTexture(41, 45);
         d.CopyTextureElement(41, 0, 0, 0, 45, 1, 0, 0);
         d.CopyTextureRegion(41, 0, 0, 0, 1, 1, 2, 2, 45, 0, 0, 0, 3, 3);
         int tileSize[2] = {0, 0};
         d.CreateSparseTexture(46, 4, 64, 64, 1, 0, tileSize);
         d.UploadSparseTextureTile(46, 0, 0, 0, kTexels, 16, 8);
         d.UploadSparseTextureTile(46, 1, 0, 0, nullptr, 0, 8);
         d.SetTextureName(41, "vorla texture");
         d.DeleteTexture(41);
     }},
    {"names, events, displays and uploads",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         GfxBuffer* buffer = d.CreateVertexBuffer();
         d.SetBufferName(buffer, "vorla buffer");
         d.SetRenderSurfaceName(s.color, "vorla surface");
         d.SetGpuProgramName(nullptr, "vorla program");
         d.DeleteBuffer(buffer);
         d.IssuePluginEvent(3);
         d.InsertPluginEventCallback([](int) {}, 4);
         d.SetStereoTarget(1);
         d.SetRenderModeValue(3, 0.0f);
         d.PassToOptionalModule(5, 6);
         d.SetActiveDisplay(1);
         d.ProcessAsyncResourceUploads(2, 4, 0);
         d.SyncAsyncResourceUpload(47, 0, 0, 4);
         d.BeginDynamicVBOFrame(3);
         d.ActivateGraphicsContext(9);
     }},
    {"geometry jobs, batches and shared data",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         GfxBuffer* vertices = d.CreateVertexBuffer();
         std::vector<uint8_t> zeros(256);
         d.UpdateBuffer(vertices, 0, 0, zeros.size(), zeros.data(), 0);
         // The jobs and their output outlive the row: the recorded form is replayed after it.
         static GeometryJobData output;
         static GeometryJobInstruction job;
         job = GeometryJobInstruction();
         job.fence = d.AllocateGeometryJobFence();
         job.output = &output;
         job.vertexBuffer = vertices;
         job.vertexSize = 64;
         d.ScheduleGeometryJobs([](void*) {}, &job, 1);
         d.PutGeometryJobFence(job.fence);
         static GeometryJobInstruction dynamicJob;
         dynamicJob = GeometryJobInstruction();
         dynamicJob.fence = d.AllocateGeometryJobFence();
         dynamicJob.output = &output;
         dynamicJob.vertexStride = 12;
         dynamicJob.vertexCount = 3;
         static DynamicVBOChunkHandle chunk;
         d.ScheduleDynamicVBOGeometryJobs([](void*) {}, &dynamicJob, 1, kPrimitiveTriangles, &chunk);
         d.SyncAllGeometryJobs();

         VertexChannelsInfo layout;
         layout.channels[0] = ChannelInfo{0, 0, 0, 3};
         ChannelAssigns channels;
         channels.Bind(0, 0);
         // Recorded by pointer: the vertices and indices outlive the replay.
         static const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
         static const uint16_t indices[3] = {0, 1, 2};
         BatchVertexSource source;
         source.data = reinterpret_cast<const uint8_t*>(positions);
         source.stride = 12;
         Matrix4x4f identity;
         identity.SetIdentity();
         d.BeginGeometryBatch(channels, 1, 12, d.GetVertexDeclaration(layout), 3, 3, kPrimitiveTriangles);
         d.AddGeometryToBatch(identity, source, 0, 3, indices, 3, 0);
         d.EndGeometryBatch(0);
         d.AddSetPassCallStat();
         d.ReleaseSharedMeshData(new ThreadSharedObject());
         d.ReleaseSharedTextureData(new ThreadSharedObject());
         d.ReleaseAsyncCommandHeader(new ThreadSharedObject());
         d.DeleteBuffer(vertices);
     }},
    {"skinning",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         GfxBuffer* source = d.CreateVertexBuffer();
         GfxBuffer* bones = d.CreateVertexBuffer();
         GfxBuffer* destination = d.CreateVertexBuffer();
         GPUSkinPoseBuffer* pose = d.CreateGPUSkinPoseBuffer();
         Matrix4x4f poses[2];
         poses[0].SetIdentity();
         poses[1].SetIdentity();
         d.UpdateSkinPoseBuffer(pose, poses, 2);
         d.SkinOnGPU(VertexStreamSource{source, 32}, bones, pose, destination, 10, 2, 3, true);
         d.DeleteGPUSkinPoseBuffer(pose);
         d.DeleteBuffer(destination);
         d.DeleteBuffer(bones);
         d.DeleteBuffer(source);
     }},
    {"immediate mode",
     [](GfxDevice& d, [[maybe_unused]] const RoundTripSurfaces& s) {
         ChannelAssigns layout;
         layout.Bind(0, 0);
         d.ImmediateBegin(kPrimitiveQuads, &layout);
         d.ImmediateColor(1, 0.5f, 0.25f, 1);
         d.ImmediateNormal(0, 0, 1);
         d.ImmediateTexCoordAll(0.5f, 0.5f, 0);
         d.ImmediateTexCoord(1, 0.25f, 0.75f, 0);
         for (int i = 0; i < 4; ++i)
             d.ImmediateVertex(static_cast<float>(i & 1), static_cast<float>(i >> 1), 0);
         d.ImmediateEnd();
     }},
};

// Job fences are each device's own numbers.
void ForgetFenceNumbers(std::vector<std::string>& texts)
{
    for (std::string& text : texts) {
        if (text.rfind("PutGeometryJobFence(", 0) == 0)
            text = "PutGeometryJobFence()";
    }
}
} // namespace

TEST_F(ClientOnRecording, EveryOperationReplayedEqualsTheDirectCall)
{
    Start();
    m_Device->m_MakePoses = true;
    for (const RoundTripRow& row : kRoundTripRows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> replayed;
        {
            RoundTripSurfaces surfaces(*m_Client);
            Replayed();
            m_Device->ClearEntries();
            row.calls(*m_Client, surfaces);
            m_Client->RunRecordedCommands();
            replayed = m_Device->GetEntryTexts();
            // The client's own projection mirror asks the real device for its convention.
            std::erase_if(replayed, [](const std::string& text) {
                return text.rfind("CalculateDeviceProjectionMatrix(", 0) == 0;
            });
        }
        Replayed();

        AuxiliaryTestDevice direct;
        direct.m_MakePoses = true;
        SetUnderlyingGfxDevice(&direct);
        std::vector<std::string> expected;
        {
            RoundTripSurfaces surfaces(direct);
            direct.ClearEntries();
            row.calls(direct, surfaces);
            expected = direct.GetEntryTexts();
        }
        SetUnderlyingGfxDevice(m_Device);
        // Only the client's frame end merges declarations (its own shared cache); the one
        // ResolveDepthIntoTexture shares 10063 and replays as CopyRenderSurfaceContents.
        for (std::string& text : expected) {
            if (text.rfind("ResolveDepthIntoTexture(", 0) == 0)
                text.replace(0, 23, "CopyRenderSurfaceContents");
        }
        std::erase(expected, "MergePendingVertexDeclarations()");
        ForgetFenceNumbers(expected);
        ForgetFenceNumbers(replayed);
        EXPECT_FALSE(replayed.empty());
        EXPECT_EQ(expected, replayed);
    }
}
