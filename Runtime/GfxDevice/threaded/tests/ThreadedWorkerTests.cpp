// The worker on its render thread: periodic release of ring space, CPU fences, program
// requests from several threads, and the OpenGL ES device driven from the render thread.
#include <atomic>
#include <chrono>
#include <thread>

#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace {
class ThreadedWorker : public ::testing::Test
{
protected:
    void Start(GfxDevice* device, uint32_t ringSize)
    {
        m_Stream.CreateStream(ThreadCommandStream::kModeThreadedRing, ringSize);
        m_Writer.SetStream(&m_Stream);
        m_Worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, &m_Stream);
        ASSERT_EQ(device, m_Worker->StartupWithDevice(device, true));
    }
    // Waits for the worker to run everything written so far.
    void Finish()
    {
        m_Writer.BeginCommand(kGfxCmd_FinishRendering);
        m_Writer.Publish();
        m_Worker->WaitForReply();
    }
    void Quit()
    {
        m_Writer.BeginCommand(kGfxCmd_Quit);
        m_Writer.Publish();
        m_Worker->WaitForReply();
    }
    void TearDown() override
    {
        if (m_Worker != nullptr) {
            Quit();
            VorlaDelete(m_Worker, kMemLabelGfxThread);
        }
    }

    ThreadCommandStream m_Stream;
    GfxCommandWriter m_Writer;
    GfxDeviceWorker* m_Worker = nullptr;
};
} // namespace

TEST_F(ThreadedWorker, ReleasesRingSpaceEvery128CommandsWithoutAnyPublishingCommand)
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    Start(device, 1024);
    // 256 laps of the ring, none of whose commands releases space itself: the writer waits
    // for space and only the worker's periodic release lets it go on.
    const int kCommands = 1024 / 4 * 256;
    for (int i = 0; i < kCommands; ++i) {
        m_Writer.BeginCommand(kGfxCmd_DisableScissor);
        m_Writer.Publish();
    }
    Finish();
    int scissors = 0;
    for (const GfxDeviceRecording::Entry& entry : device->GetEntries())
        scissors += entry.text == "DisableScissor()" ? 1 : 0;
    EXPECT_EQ(kCommands, scissors);
    EXPECT_EQ("FinishRendering()", device->GetEntries().back().text);
}

TEST_F(ThreadedWorker, FencesCompleteInOrderAndSkipZero)
{
    EXPECT_EQ(1u, GfxDeviceWorker::NextFenceNumber(0xFFFFFFFFu));
    EXPECT_EQ(2u, GfxDeviceWorker::NextFenceNumber(1));

    Start(VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice), 4096);
    uint32_t fence = 0;
    for (int i = 0; i < 50; ++i) {
        m_Writer.BeginCommand(kGfxCmd_SetWireframe);
        m_Writer.WriteValue<uint32_t>(i & 1);
        m_Writer.BeginCommand(kGfxCmd_InsertCPUFence);
        m_Writer.Publish();
        fence = GfxDeviceWorker::NextFenceNumber(fence);
        if (i % 10 == 9) {
            m_Worker->WaitForFence(fence);
            EXPECT_GE(static_cast<int32_t>(m_Worker->GetCompletedFence() - fence), 0);
        }
    }
    m_Worker->WaitForFence(fence);
    EXPECT_EQ(fence, m_Worker->GetCompletedFence());
    m_Worker->WaitForFence(fence - 20); // long passed: returns at once
}

TEST_F(ThreadedWorker, OneCommandServesTheProgramRequestsOfSeveralThreads)
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    Start(device, 4096);
    GpuProgram* const kUnset = reinterpret_cast<GpuProgram*>(uintptr_t(1));
    GpuProgram* results[3] = {kUnset, kUnset, kUnset};
    std::atomic<int> queued{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&, t] {
            GfxProgramRequest request;
            request.programType = 6;
            request.source.resize_uninitialized(8 + t);
            request.result = &results[t];
            Semaphore semaphore;
            request.semaphore = &semaphore;
            m_Worker->QueueProgramRequest(&request);
            queued.fetch_add(1);
            semaphore.WaitForSignal();
        });
    }
    while (queued.load() != 3)
        std::this_thread::yield();
    m_Writer.BeginCommand(kGfxCmd_CreateGpuPrograms);
    m_Writer.Publish();
    for (std::thread& thread : threads)
        thread.join();
    for (GpuProgram* result : results)
        EXPECT_EQ(nullptr, result) << "the recording device makes no programs";
    Finish();
    int created = 0;
    for (const GfxDeviceRecording::Entry& entry : device->GetEntries())
        created += entry.text.rfind("CreateGpuProgram(6", 0) == 0 ? 1 : 0;
    EXPECT_EQ(3, created);
}

namespace {
// The render-thread time as the device ended the frame, and the stream's wait time then.
class FrameTimeDevice : public GfxDeviceRecording
{
public:
    void EndFrameStats() override
    {
        GfxDeviceRecording::EndFrameStats();
        m_FrameTimeAtEnd = AccessFrameStats().frameTime;
        m_WaitAtEnd = m_Stream->GetReaderWaitTime();
    }
    ThreadCommandStream* m_Stream = nullptr;
    float m_FrameTimeAtEnd = 0.0f;
    double m_WaitAtEnd = 0.0;
};

// Records the thread that dropped its last reference.
struct ThreadNotingShared : ThreadSharedObject
{
    ~ThreadNotingShared() override { *m_Thread = std::this_thread::get_id(); }
    std::thread::id* m_Thread = nullptr;
};
} // namespace

TEST_F(ThreadedWorker, EndFrameStatsTakesTheWaitForCommandsOffTheRenderThreadTime)
{
    FrameTimeDevice* device = VorlaNew<FrameTimeDevice>(kMemLabelGfxDevice);
    device->m_Stream = &m_Stream;
    Start(device, 4096);
    m_Writer.BeginCommand(kGfxCmd_BeginFrameStats);
    m_Writer.Publish();
    // The worker runs out of commands and sleeps on the stream until the next publish.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    m_Writer.BeginCommand(kGfxCmd_EndFrameStats);
    m_Writer.BeginCommand(kGfxCmd_PublishFrameStats);
    Finish();
    EXPECT_GT(device->m_WaitAtEnd, 0.0);
    GfxDeviceStats published;
    m_Worker->CopyFrameStats(published);
    EXPECT_EQ(device->m_FrameTimeAtEnd - static_cast<float>(device->m_WaitAtEnd), published.frameTime);
}

TEST_F(ThreadedWorker, ReleaseCommandsDropTheirReferenceOnTheRenderThread)
{
    Start(VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice), 4096);
    std::thread::id threads[3];
    const GfxCommand ids[3] = {kGfxCmd_ReleaseSharedMeshData, kGfxCmd_ReleaseSharedTextureData,
                               kGfxCmd_ReleaseSharedJobData};
    for (int i = 0; i < 3; ++i) {
        ThreadNotingShared* shared = new ThreadNotingShared;
        shared->m_Thread = &threads[i];
        m_Writer.BeginCommand(ids[i]);
        m_Writer.WriteValue<ThreadSharedObject*>(shared);
    }
    Finish();
    for (const std::thread::id& thread : threads) {
        EXPECT_NE(std::thread::id(), thread);
        EXPECT_NE(std::this_thread::get_id(), thread);
    }
}

// The OpenGL ES device behind the render thread: the context is made current there.
class ThreadedWorkerOnMesa : public GLESDeviceOnMesa
{
protected:
    void TearDown() override
    {
        if (m_Worker != nullptr) {
            GfxCommandWriter writer(&m_Stream);
            writer.BeginCommand(kGfxCmd_Quit);
            writer.Publish();
            m_Worker->WaitForReply();
            m_Device->BindContextToThread();
            DropDisplay();
            SetGfxDevice(nullptr);
            VorlaDelete(m_Worker, kMemLabelGfxThread); // destroys the device
            m_Device = nullptr;
        }
        GLESDeviceOnMesa::TearDown();
    }
    ThreadCommandStream m_Stream;
    GfxDeviceWorker* m_Worker = nullptr;
};

TEST_F(ThreadedWorkerOnMesa, ClearsAndReadsBackOnTheRenderThread)
{
    m_Device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
    ASSERT_TRUE(m_Device->Init(kGLContextES30, nullptr));
    SetGfxDevice(m_Device);
    ASSERT_TRUE(m_Display.Attach(*m_Device, 64, 1));
    m_Stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 1 << 16);
    m_Worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, &m_Stream);
    m_Worker->StartupWithDevice(m_Device, true);
    EXPECT_EQ(nullptr, ShellGetCurrentContextGLES()) << "the main thread gave the context up";

    GfxCommandWriter writer(&m_Stream);
    writer.BeginCommand(kGfxCmd_BeginFrame);
    RenderTargetSetup setup = {}; // no client surfaces: the back buffer
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    writer.BeginCommand(kGfxCmd_SetRenderTargets);
    writer.WriteValue(setup);
    writer.BeginCommand(kGfxCmd_SetViewport);
    writer.WriteValue(RectInt{0, 0, 64, 64});
    writer.BeginCommand(kGfxCmd_Clear);
    writer.WriteValue(GfxCmdClear{kGfxClearColor | kGfxClearDepth, {1.0f, 0.0f, 0.0f, 1.0f}, 1.0f, 0});
    std::vector<uint8_t> pixels(64 * 64 * 4, 0);
    bool read = false;
    writer.BeginCommand(kGfxCmd_ReadbackImage);
    writer.WriteValue(GfxCmdReadbackImage{0, 0, 64, 64, pixels.data(), &read});
    writer.Publish();
    m_Worker->WaitForReply();
    EXPECT_TRUE(read);
    EXPECT_TRUE(AllPixels(pixels, 255, 0, 0, 255));
}
