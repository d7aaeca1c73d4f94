// The threaded device client's compute cells, texture uploads, surfaces, shared caches,
// geometry jobs and answers, against a recording device behind a worker on this thread.
#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/tests/ClientTestSupport.h"

// ---------------------------------------------------------------------------------------
// Compute.

TEST_F(ClientOnRecording, ComputeCallsWithoutAnObjectRecordNothing)
{
    Start();
    const uint32_t before = Written();
    m_Client->DestroyComputeBuffer(0);
    m_Client->SetComputeProgram(nullptr);
    m_Client->DispatchComputeProgram(nullptr, 1, 1, 1);
    m_Client->UpdateComputeConstantBuffers(0, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ComputeProgramHandle none = nullptr;
    m_Client->DestroyComputeProgram(none);
    EXPECT_EQ(before, Written());

    const uint8_t code[4] = {1, 2, 3, 4};
    ComputeProgramHandle program = m_Client->CreateComputeProgram(code, sizeof(code));
    ASSERT_NE(nullptr, program);
    m_Client->DestroyComputeProgram(program);
    EXPECT_EQ(nullptr, program) << "the caller's handle is cleared";
    EXPECT_EQ((std::vector<std::string>{"CreateComputeProgram(set, 4)", "DestroyComputeProgram(null)"}), Replayed())
        << "the worker freed the cell (asan: no leak)";
}

TEST_F(ClientOnRecording, SixteenConstantBuffersFillTheWorkersArraySeventeenAreRefused)
{
    for (bool threaded : {true, false}) {
        SCOPED_TRACE(threaded ? "recorded" : "direct");
        Start(threaded);
        m_Errors.Clear();
        // Recorded calls run now; direct ones already went to the device.
        const auto ran = [&] {
            if (threaded)
                return Replayed();
            std::vector<std::string> texts = m_Device->GetEntryTexts();
            m_Device->ClearEntries();
            return texts;
        };
        uint32_t sizes[17];
        for (uint32_t i = 0; i < 17; ++i)
            sizes[i] = 16 * (i + 1);
        ConstantBufferHandle handles[17] = {};
        m_Client->CreateComputeConstantBuffers(16, sizes, handles);
        ran();
        EXPECT_EQ(std::vector<uint32_t>(sizes, sizes + 16), m_Device->m_Sizes);
        for (int i = 0; i < 16; ++i) {
            ASSERT_NE(nullptr, handles[i]);
            EXPECT_EQ(reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(0x100 + i)),
                      static_cast<ClientDeviceConstantBuffer*>(handles[i])->realHandle);
        }

        // The cells' real handles reach the device.
        const uint8_t data[64] = {9};
        uint32_t offsets[16] = {}, bufferSizes[16] = {};
        int bindPoints[16] = {};
        m_Client->UpdateComputeConstantBuffers(16, handles, 3, sizeof(data), data, bufferSizes, offsets, bindPoints);
        const std::vector<std::string> updated = ran();
        ASSERT_EQ(1u, updated.size());
        EXPECT_EQ(0, updated[0].rfind("UpdateComputeConstantBuffers(16, set, 3, 64,", 0)) << updated[0];

        ConstantBufferHandle more[17] = {};
        const uint32_t before = Written();
        m_Client->CreateComputeConstantBuffers(17, sizes, more);
        m_Client->UpdateComputeConstantBuffers(17, more, 0, 0, nullptr, bufferSizes, offsets, bindPoints);
        m_Client->DestroyComputeConstantBuffers(17, more);
        EXPECT_EQ(before, Written());
        EXPECT_EQ((std::vector<std::string>{"Gfx command 10151: count 17 is above 16",
                                            "Gfx command 10155: count 17 is above 16",
                                            "Gfx command 10152: count 17 is above 16"}),
                  m_Errors.MessagesOf(kLogTypeError));
        for (ConstantBufferHandle handle : more)
            EXPECT_EQ(nullptr, handle) << "nothing was made";
        EXPECT_TRUE(ran().empty());

        m_Client->DestroyComputeConstantBuffers(16, handles);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(nullptr, handles[i]);
        ran();
        ASSERT_EQ(16u, m_Device->m_Destroyed.size());
        EXPECT_EQ(reinterpret_cast<ConstantBufferHandle>(uintptr_t(0x10F)), m_Device->m_Destroyed[15]);
        delete m_Client;
        m_Client = nullptr;
    }
}

TEST_F(ClientOnRecording, ComputeResourcesTravelInTheWorkersGroups)
{
    Start();
    GfxComputeResourceGroupA textures = {};
    textures.first[0] = 11, textures.second[0] = 12, textures.third[0] = 13;
    GfxComputeResourceGroupB buffers = {};
    GfxComputeResourceGroupsCD targets = {};
    targets.c0[1] = 21, targets.c2[1] = 0x123456789ull;
    targets.countD = 1;
    targets.d4[0] = 0xABCDEF0123ull;
    m_Client->UpdateComputeResources(1, &textures, 0, &buffers, 2, &targets);
    EXPECT_EQ(1u, Replayed().size());
    EXPECT_EQ((std::vector<int>{1, 0, 2, 1}), m_Device->m_ResourceCounts);
    EXPECT_EQ(21u, m_Device->m_GroupC.c0[1]);
    EXPECT_EQ(0x123456789ull, m_Device->m_GroupC.c2[1]);
    EXPECT_EQ(0xABCDEF0123ull, m_Device->m_GroupC.d4[0]);
}

// ---------------------------------------------------------------------------------------
// Texture uploads.

TEST_F(ClientOnRecording, UploadsGoByPointerInlineOrStreamed)
{
    Start();
    const size_t large = 4 * 1024 * 1024 + 1;
    std::vector<uint8_t> data(large);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7);

    // Flag bit 0: the data pointer alone (after padding to 8).
    uint32_t before = Written();
    m_Client->UploadTexture2D(40, 2, data.data(), 64, 4, 4, 4, 1, 1, 0, 0);
    const uint32_t byPointer = Written() - before;
    EXPECT_TRUE(byPointer == 4 + 40 + 8 || byPointer == 4 + 40 + 4 + 8) << byPointer;
    Replayed();
    EXPECT_EQ(data.data(), m_Device->m_UploadData);

    // Small: the bytes inline, padded to 4.
    before = Written();
    m_Client->UploadTexture2D(40, 2, data.data(), 62, 4, 4, 4, 1, 0, 0, 0);
    EXPECT_EQ(4u + 40 + 64, Written() - before);
    Replayed();
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 62), m_Device->m_UploadBytes);

    // Above half the ring: the total size, then chunks of 4096 bytes, each with its marker.
    before = Written();
    m_Client->UploadTexture2D(40, 2, data.data(), large, 1025, 1024, 4, 1, 0, 0, 0);
    EXPECT_EQ(4u + 40 + 4 + 1024 * (4096 + 4) + (4 + 4), Written() - before);
    Replayed();
    EXPECT_EQ(data, m_Device->m_UploadBytes);
}

TEST_F(ClientOnRecording, ARecordingHoldingAnUploadIsPlayedOnceAndNotKept)
{
    Start();
    const uint8_t texels[16] = {1, 2, 3, 4};
    ASSERT_TRUE(m_Client->BeginRecording());
    m_Client->SetWireframe(true);
    m_Client->UploadTexture2D(41, 2, texels, sizeof(texels), 2, 2, 4, 1, 0, 0, 0);
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
    EXPECT_FALSE(m_Client->EndRecording(&list, nullptr));
    EXPECT_EQ(nullptr, list);
    const std::vector<std::string> played = Replayed();
    ASSERT_EQ(2u, played.size());
    EXPECT_EQ(0, played[1].rfind("UploadTexture2D(41,", 0));
    EXPECT_EQ(std::vector<uint8_t>(texels, texels + 16), m_Device->m_UploadBytes);
}

TEST_F(ClientOnRecording, ReadBacksAndSparseCreationWaitForTheirResults)
{
    Start();
    uint8_t pixels[16];
    EXPECT_FALSE(m_Client->ReadbackImage(0, 0, 2, 2, pixels)) << "the recording device reads nothing back";
    int tileSize[2] = {0, 0};
    m_Client->CreateSparseTexture(42, 4, 64, 64, 1, 0, tileSize);
    EXPECT_EQ(1, tileSize[0]) << "the cell's preset, which the recording device leaves";
    EXPECT_EQ(1, tileSize[1]);
    uint32_t values[4] = {7, 7, 7, 7};
    m_Device->SetRecordQueries(true);
    m_Client->GetComputeBufferData(3, values, sizeof(values));
    const std::vector<std::string> ran = m_Device->GetEntryTexts();
    ASSERT_EQ(3u, ran.size()) << "each ran before its call returned";
    EXPECT_EQ(0, ran[1].rfind("CreateSparseTexture(42,", 0));
    EXPECT_EQ(0, ran[2].rfind("GetComputeBufferData(3,", 0));
}

// ---------------------------------------------------------------------------------------
// Surfaces and shared state.

TEST_F(ClientOnRecording, ASurfaceHasItsRealSurfaceOnceTheWorkerMadeIt)
{
    Start();
    RenderSurface* surface = m_Client->AllocRenderSurface(true);
    EXPECT_EQ(nullptr, m_Client->GetRealRenderSurface(surface));
    EXPECT_EQ(nullptr, m_Client->GetRealRenderSurface(nullptr));
    Replayed();
    EXPECT_NE(nullptr, m_Client->GetRealRenderSurface(surface));
    m_Client->DeallocRenderSurface(surface);
    Replayed();
}

TEST(ClientOnRenderThread, ASurfaceIsReadWhileTheRenderThreadMakesIt)
{
    CreateTextureHandleMap();
    GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded);
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    client->GetWorker()->StartupWithDevice(device, true);
    client->FinishStartup(device);
    RenderSurface* surface = client->AllocRenderSurface(false);
    client->Flush();
    // Read while the render thread stores it: the release store meets an acquire load.
    while (client->GetRealRenderSurface(surface) == nullptr)
        std::this_thread::yield();
    client->FinishRendering();
    EXPECT_NE(nullptr, client->GetRealRenderSurface(surface));
    client->DeallocRenderSurface(surface);
    delete client;
    DestroyTextureHandleMap();
}

TEST_F(ClientOnRecording, TwoClientsShareOneDeclarationCacheTheLastFreesIt)
{
    EXPECT_EQ(nullptr, GetThreadedVertexDeclarationCache());
    GfxDeviceClient* first = new GfxDeviceClient(false, kGfxCreateNoRealDevice);
    ThreadedVertexDeclarationCache* cache = GetThreadedVertexDeclarationCache();
    ASSERT_NE(nullptr, cache);
    GfxDeviceClient* second = new GfxDeviceClient(false, kGfxCreateNoRealDevice);
    EXPECT_EQ(cache, GetThreadedVertexDeclarationCache());
    VertexChannelsInfo layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexDeclaration* declaration = first->GetVertexDeclaration(layout);
    EXPECT_EQ(declaration, second->GetVertexDeclaration(layout));
    delete first;
    EXPECT_EQ(cache, GetThreadedVertexDeclarationCache()) << "the second client still holds it";
    EXPECT_EQ(declaration, second->GetVertexDeclaration(layout));
    delete second;
    EXPECT_EQ(nullptr, GetThreadedVertexDeclarationCache()) << "freed with its declarations (asan: no leak)";
}

TEST_F(ClientOnRecording, SurfaceFlagsAreResetOnTheClient)
{
    Start();
    m_Client->SetSurfaceUsageTracking(true);
    RenderSurfaceHandle color = m_Client->CreateRenderColorSurface(50, 8, 8, 1, 1, 2, 0, 0);
    RenderTargetSetup setup = {};
    setup.color[0] = color;
    setup.colorCount = 1;
    m_Client->SetRenderTargets(setup);
    m_Client->Clear(kGfxClearColor, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(1, ClientSurface(color)->usageState);
    const uint32_t before = Written();
    m_Client->ResetActiveSurfaceFlags();
    EXPECT_EQ(0, ClientSurface(color)->usageState);
    m_Client->UploadConstantBuffers();
    EXPECT_EQ(2, ClientSurface(color)->usageState);
    m_Client->ResetSurfaceFlags(color);
    EXPECT_EQ(0, ClientSurface(color)->usageState);
    EXPECT_EQ(before, Written()) << "never recorded";
    Replayed();
    m_Client->DestroyRenderSurface(color);
    Replayed();
}

// ---------------------------------------------------------------------------------------
// Answers.

TEST_F(ClientOnRecording, AnswersTheClientGivesItself)
{
    Start();
    m_Client->SetRenderModeValue(2, 0.0f);
    uint32_t before = Written();
    m_Client->SetRenderModeValue(2, 0.0f);
    EXPECT_EQ(before, Written()) << "the stored mode again";
    EXPECT_TRUE(m_Client->SetActiveDisplay(1)) << "whatever the real device answers";
    EXPECT_EQ((std::vector<std::string>{"SetRenderModeValue(2, 0)", "SetActiveDisplay(1)"}), Replayed());
    EXPECT_FALSE(m_Device->SetActiveDisplay(1));
    EXPECT_TRUE(m_Client->IsThreadable());
    EXPECT_EQ(m_Device->GetFramePresentMode(), m_Client->GetFramePresentMode());

    // Frame statistics: the figures the worker published for the previous request.
    m_Device->AccessFrameStats().counters.setPassCalls = 5;
    GfxDeviceStats stats;
    m_Client->GetFrameStats(stats);
    EXPECT_EQ(0, stats.counters.setPassCalls);
    Replayed();
    m_Device->AccessFrameStats().counters.setPassCalls = 7;
    m_Client->GetFrameStats(stats);
    EXPECT_EQ(5, stats.counters.setPassCalls);
    Replayed();
    m_Client->GetFrameStats(stats);
    EXPECT_EQ(7, stats.counters.setPassCalls);
    Replayed();
}

TEST_F(ClientOnRecording, ANonThreadedClientsFenceAndStatisticsComeFromNoStream)
{
    Start(false);
    EXPECT_EQ(0u, m_Client->InsertCPUFence());
    EXPECT_EQ(0u, m_Client->GetMainStream().GetWriterOffset());
    EXPECT_TRUE(m_Device->GetEntries().empty()) << "nothing reached the device either";
    m_Device->AccessFrameStats().counters.setPassCalls = 4;
    GfxDeviceStats stats;
    m_Client->GetFrameStats(stats);
    EXPECT_EQ(4, stats.counters.setPassCalls) << "the real device's own";
}

TEST_F(ClientOnRecording, TheBackBufferRefreshWaitsAndPointsTheProxiesAtTheNewSurfaces)
{
    Start();
    RenderSurfaceHandle color = m_Device->CreateRenderColorSurface(60, 4, 4, 1, 1, 2, 0, 0);
    RenderSurfaceHandle depth = m_Device->CreateRenderDepthSurface(60, 4, 4, 1, 2, 0, 0);
    m_Device->SetBackBufferColorDepthSurface(color, depth);
    m_Device->ClearEntries();
    m_Client->ActivateGraphicsContext(77);
    EXPECT_EQ((std::vector<std::string>{"ActivateGraphicsContext(77)"}), m_Device->GetEntryTexts())
        << "ran before the call returned";
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(),
              m_Client->GetRealRenderSurface(m_Client->GetBackBufferColorSurface()));
    EXPECT_EQ(m_Device->GetBackBufferDepthSurface(),
              m_Client->GetRealRenderSurface(m_Client->GetBackBufferDepthSurface()));
    m_Device->DestroyRenderSurface(color);
    m_Device->DestroyRenderSurface(depth);
}

// ---------------------------------------------------------------------------------------
// Geometry jobs and immediate mode.

TEST_F(ClientOnRecording, JobFencesAndChunksAreTheMainThreads)
{
    Start();
    const uint32_t before = Written();
    m_Client->PutGeometryJobFence(12345);
    EXPECT_EQ(before, Written()) << "a fence the client never gave";

    const GeometryJobFence fence = m_Client->AllocateGeometryJobFence();
    GeometryJobData output;
    GeometryJobInstruction job;
    job.fence = fence;
    job.output = &output;
    job.vertexStride = 12;
    job.vertexCount = 3;
    DynamicVBOChunkHandle chunk;
    m_Client->ScheduleDynamicVBOGeometryJobs([](void*) {}, &job, 1, kPrimitiveTriangles, &chunk);
    EXPECT_NE(-1, chunk.id) << "named on the main thread";
    m_Client->PutGeometryJobFence(fence);
    EXPECT_FALSE(m_Client->IsGeometryJobFenceValid(fence));
    const uint32_t afterPut = Written();
    m_Client->PutGeometryJobFence(fence);
    EXPECT_EQ(afterPut, Written()) << "put once only";
    const std::vector<std::string> ran = Replayed();
    ASSERT_EQ(2u, ran.size());
    EXPECT_EQ(0, ran[0].rfind("ScheduleDynamicVBOGeometryJobs(", 0));
    EXPECT_EQ(0, ran[1].rfind("PutGeometryJobFence(", 0)) << "the real device's fence of the job";
    m_Client->SyncAllGeometryJobs();
    EXPECT_EQ((std::vector<std::string>{"SyncAllGeometryJobs()"}), Replayed());
}

TEST_F(ClientOnRecording, ImmediateModeArrivesAsItWasCalledWithTheLayoutVerbatim)
{
    Start();
    ChannelAssigns layout;
    uint8_t bytes[sizeof(ChannelAssigns)];
    for (size_t i = 0; i < sizeof(bytes); ++i)
        bytes[i] = static_cast<uint8_t>(0xA0 + i);
    std::memcpy(&layout, bytes, sizeof(bytes));
    static_assert(sizeof(ChannelAssigns) == 36, "");
    m_Client->ImmediateBegin(kPrimitiveQuads, &layout);
    m_Client->ImmediateColor(1, 0.5f, 0.25f, 1);
    for (int i = 0; i < 4; ++i)
        m_Client->ImmediateVertex(static_cast<float>(i), 0, 0);
    m_Client->ImmediateEnd();
    const std::vector<std::string> ran = Replayed();
    ASSERT_EQ(7u, ran.size());
    EXPECT_EQ(0, ran[0].rfind("ImmediateBegin(", 0));
    EXPECT_EQ("ImmediateColor(1, 0.5, 0.25, 1)", ran[1]);
    EXPECT_EQ("ImmediateVertex(3, 0, 0)", ran[5]);
    EXPECT_EQ("ImmediateEnd()", ran[6]);
    EXPECT_EQ(0, std::memcmp(bytes, m_Device->m_Layout, sizeof(bytes)));
}

TEST_F(ClientOnRecording, WithoutSerializingJobsRunOnTheRealDevicesTableWithItsFences)
{
    Start(false);
    GfxBuffer* vertices = m_Client->CreateVertexBuffer();
    std::vector<uint8_t> zeros(256);
    m_Client->UpdateBuffer(vertices, 0, 0, zeros.size(), zeros.data(), 0);
    GeometryJobData output;
    GeometryJobInstruction job;
    job.fence = m_Client->AllocateGeometryJobFence();
    job.output = &output;
    job.vertexBuffer = vertices;
    job.vertexSize = 64;
    m_Client->ScheduleGeometryJobs([](void*) {}, &job, 1);
    EXPECT_EQ(1, m_Device->m_WritesBegun) << "the real buffer was mapped";
    EXPECT_EQ(0, m_Device->m_WritesEnded);
    m_Client->PutGeometryJobFence(job.fence);
    EXPECT_EQ(1, m_Device->m_WritesEnded) << "the real device's fence of the job was put";
    m_Client->PutGeometryJobFence(job.fence);
    EXPECT_EQ(1, m_Device->m_WritesEnded);
    m_Client->DeleteBuffer(vertices);
}

TEST_F(ClientOnRecording, ANullNameTravelsAsTheEmptyName)
{
    Start();
    const uint32_t before = Written();
    m_Client->SetTextureName(5, nullptr);
    EXPECT_EQ(4u + 4 + 4 + 4, Written() - before) << "the id, the texture, the length 1 and the zero padded to 4";
    EXPECT_EQ((std::vector<std::string>{"SetTextureName(5, )"}), Replayed());
}
