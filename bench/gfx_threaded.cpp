// A frame of 2,000 state and draw commands (250 draws) written into the ring and replayed by the
// device worker on its render thread onto the null device, until the frame's CPU fence
// has passed, against the same calls made directly (virtual calls through a pointer the
// compiler cannot see through) on a second null device. Both run in every iteration, in
// alternating order, each timed by the main thread's CPU clock (what the render thread
// takes off the main thread is the point); after the threaded frame the render thread has
// replayed all of it, so the direct frame never runs beside its replay. The ratio
// threaded/direct is reported as its minimum, median and maximum over the iterations. A second pair measures what the
// machine itself costs: the frame's bytes moved to another core with nothing replayed, against the same direct calls.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bench/Interleaved.h"

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// Each draw with the seven state commands before it, as pass application sends them.
const int kGroups = 250;
// The frame's commands: eight per group and the fence.
const int kFrameCommands = kGroups * 8 + 1;

struct Frame
{
    GfxDevice* device = nullptr;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depth = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
};

Frame MakeDirectFrame(GfxDeviceNull& direct)
{
    return Frame{&direct,
                 direct.CreateBlendState(GfxBlendState()),
                 direct.CreateDepthState(GfxDepthState()),
                 direct.CreateRasterState(GfxRasterState()),
                 direct.CreateStencilState(GfxStencilState()),
                 direct.CreateVertexBuffer(),
                 direct.CreateIndexBuffer()};
}

void DirectFrame(const Frame& f, const Matrix4x4f& world)
{
    // The engine reaches the device through the global pointer: keep the calls virtual.
    GfxDevice* device = f.device;
    benchmark::DoNotOptimize(device);
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    const VertexStreamSource stream{f.vertices, 16};
    const GfxTextureBinding texture = {0, 3, 0};
    for (int i = 0; i < kGroups; ++i) {
        device->SetWorldMatrix(world);
        device->SetBlendState(f.blend);
        device->SetDepthState(f.depth);
        device->SetRasterState(f.raster);
        device->SetStencilState(f.stencil, i & 1);
        device->SetTexture(kShaderStageFragment, 1, &texture);
        device->SetViewport(RectInt{0, 0, 64 + (i & 7), 64});
        device->DrawBuffers(f.indices, &stream, 1, &range, 1, nullptr, ChannelAssigns());
    }
}

struct ClientStates
{
    ClientDeviceBlendState blend;
    ClientDeviceDepthState depth;
    ClientDeviceRasterState raster;
    ClientDeviceStencilState stencil;
};

void WrittenFrame(GfxCommandWriter& w, ClientStates& states, ThreadedBuffer* vertices, ThreadedBuffer* indices,
                  const Matrix4x4f& world)
{
    const GfxTextureBinding texture = {0, 3, 0};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    const GfxCmdVertexStream stream{vertices, 16};
    const GfxCmdDrawBuffers draw{indices, 1, 1, nullptr, ChannelAssigns()};
    for (int i = 0; i < kGroups; ++i) {
        w.WriteCommand(kGfxCmd_SetWorldMatrix, world);
        w.WriteCommand(kGfxCmd_SetBlendState, &states.blend);
        w.WriteCommand(kGfxCmd_SetDepthState, &states.depth);
        w.WriteCommand(kGfxCmd_SetRasterState, &states.raster);
        w.WriteCommand(kGfxCmd_SetStencilState, &states.stencil, static_cast<int32_t>(i & 1));
        w.WriteCommand(kGfxCmd_SetTexture, static_cast<int32_t>(kShaderStageFragment), 1u,
                       GfxCommandArray<GfxTextureBinding>{&texture, 1});
        w.WriteCommand(kGfxCmd_SetViewport, RectInt{0, 0, 64 + (i & 7), 64});
        w.WriteCommand(kGfxCmd_DrawBuffers, draw, GfxCommandArray<GfxCmdVertexStream>{&stream, 1},
                       GfxCommandArray<DrawBuffersRange>{&range, 1});
        w.PublishInSteps(); // as the client submits after each draw
    }
    w.BeginCommand(kGfxCmd_InsertCPUFence);
    w.Publish();
}

// The six commands that make the frame's states and buffers (the worker fills the client
// records), and the two that delete the buffers again.
const int kCreationCommands = 6;
const int kDeletionCommands = 2;
void WriteCreations(GfxCommandWriter& w, ClientStates& states, ThreadedBuffer* vertices, ThreadedBuffer* indices)
{
    w.BeginCommand(kGfxCmd_CreateBlendState);
    w.WriteValue(&states.blend);
    w.BeginCommand(kGfxCmd_CreateDepthState);
    w.WriteValue(&states.depth);
    w.BeginCommand(kGfxCmd_CreateRasterState);
    w.WriteValue(&states.raster);
    w.BeginCommand(kGfxCmd_CreateStencilState);
    w.WriteValue(&states.stencil);
    w.BeginCommand(kGfxCmd_CreateVertexBuffer);
    w.WriteValue(vertices);
    w.BeginCommand(kGfxCmd_CreateIndexBuffer);
    w.WriteValue(indices);
}

void WriteDeletions(GfxCommandWriter& w, ThreadedBuffer* vertices, ThreadedBuffer* indices)
{
    for (ThreadedBuffer* buffer : {vertices, indices}) {
        w.BeginCommand(kGfxCmd_DeleteBuffer);
        w.WriteValue(buffer);
    }
}

// A worker without a render thread onto the null device, with the frame's states and buffers
// made through a recording it replays on the calling thread, and deleted again at the end.
struct InlineWorker
{
    InlineWorker()
    {
        recording.CreateStream(ThreadCommandStream::kModeGrowable, 0);
        worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, &recording);
        worker->StartupWithDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice), false);
        vertices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
        indices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
        WriteCreations(writer, states, vertices, indices);
        writer.Publish();
        for (int i = 0; i < kCreationCommands; ++i)
            worker->RunCommand(recording);
        recording.ResetWriting();
    }
    ~InlineWorker()
    {
        recording.ResetWriting();
        WriteDeletions(writer, vertices, indices);
        writer.Publish();
        for (int i = 0; i < kDeletionCommands; ++i)
            worker->RunCommand(recording);
        VorlaDelete(worker, kMemLabelGfxThread);
    }
    InlineWorker(const InlineWorker&) = delete;
    InlineWorker& operator=(const InlineWorker&) = delete;

    ThreadCommandStream recording;
    GfxCommandWriter writer{&recording};
    GfxDeviceWorker* worker = nullptr;
    ClientStates states;
    ThreadedBuffer* vertices = nullptr;
    ThreadedBuffer* indices = nullptr;
};

void BM_ThreadedFrameVersusDirect(benchmark::State& state)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeThreadedRing, 1 << 20);
    GfxCommandWriter writer(&stream);
    GfxDeviceWorker* worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, &stream);
    GfxDeviceNull* real = VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice);
    worker->StartupWithDevice(real, true);

    // Client records, filled by the worker.
    ClientStates states;
    ThreadedBuffer* vertices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    ThreadedBuffer* indices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
    WriteCreations(writer, states, vertices, indices);
    writer.BeginCommand(kGfxCmd_FinishRendering);
    writer.Publish();
    worker->WaitForReply();

    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    Matrix4x4f world;
    world.SetIdentity();

    uint32_t fence = 0;
    uint32_t frames = 0;
    std::vector<double> writeTimes, waitTimes;
    BenchInterleaved::Run(
        state, "2000 commands written and replayed on the render thread vs direct (main-thread CPU time)",
        [&] {
            const auto start = std::chrono::steady_clock::now();
            WrittenFrame(writer, states, vertices, indices, world);
            const auto written = std::chrono::steady_clock::now();
            fence = GfxDeviceWorker::NextFenceNumber(fence);
            worker->WaitForFence(fence);
            const auto passed = std::chrono::steady_clock::now();
            writeTimes.push_back(std::chrono::duration<double, std::micro>(written - start).count());
            waitTimes.push_back(std::chrono::duration<double, std::micro>(passed - written).count());
            ++frames;
        },
        [&] { DirectFrame(frame, world); }, BenchInterleaved::Nothing, BenchInterleaved::Clock::kThreadCpu);

    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
    WriteDeletions(writer, vertices, indices);
    writer.BeginCommand(kGfxCmd_Quit);
    writer.Publish();
    worker->WaitForReply();
    // How long the render thread slept on the stream per iteration (the direct frame's
    // time included), read once it replied to the quit and writes it no more: it tells a
    // frame bound by the render thread's wake-ups from one bound by the replay or by the
    // client's own wait for the fence.
    if (frames != 0)
        state.counters["render_thread_sleep_us_per_frame"] =
            stream.GetReaderWaitTime() * 1e6 / static_cast<double>(frames);
    // The median time the client took to write a frame and then waited for its fence: a
    // writer held up by the render thread (both running close together) shows as a long
    // write and a short wait, a render thread left behind as a short write and a long wait.
    if (!writeTimes.empty()) {
        state.counters["write_us"] = BenchInterleaved::Median(writeTimes);
        state.counters["fence_wait_us"] = BenchInterleaved::Median(waitTimes);
    }
    VorlaDelete(worker, kMemLabelGfxThread);
}
BENCHMARK(BM_ThreadedFrameVersusDirect)->Unit(benchmark::kMicrosecond);

// The two halves of the threaded frame, each on this thread alone, against the same direct
// calls: the frame written into a fixed stream (nothing reads it), and a recorded frame
// replayed by a worker without a render thread onto the null device. Their sum against
// the threaded frame tells what running them on two cores costs or saves.
void BM_WriterAloneVersusDirect(benchmark::State& state)
{
    ThreadCommandStream stream;
    stream.CreateStream(ThreadCommandStream::kModeFixed, 1 << 20);
    GfxCommandWriter writer(&stream);
    ClientStates states;
    ThreadedBuffer* vertices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    ThreadedBuffer* indices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    Matrix4x4f world;
    world.SetIdentity();
    BenchInterleaved::Run(
        state, "2000 commands written into a stream nobody reads vs direct",
        [&] {
            stream.ResetWriting();
            WrittenFrame(writer, states, vertices, indices, world);
            benchmark::ClobberMemory();
        },
        [&] { DirectFrame(frame, world); });
    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
    VorlaDelete(vertices, kMemLabelGfxThread);
    VorlaDelete(indices, kMemLabelGfxThread);
}
BENCHMARK(BM_WriterAloneVersusDirect)->Unit(benchmark::kMicrosecond);

void BM_ReplayAloneVersusDirect(benchmark::State& state)
{
    InlineWorker inlined;
    Matrix4x4f world;
    world.SetIdentity();
    WrittenFrame(inlined.writer, inlined.states, inlined.vertices, inlined.indices, world);
    ThreadCommandStream view;
    const uint32_t frameBytes = inlined.recording.GetCurrentSize();
    view.CreateReadOnlyStream(inlined.recording.GetBuffer(), frameBytes);
    if (inlined.worker->RunCommands(view, kFrameCommands) != kFrameCommands || view.GetReaderOffset() != frameBytes)
        state.SkipWithError("the recorded frame does not replay whole");

    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    BenchInterleaved::Run(
        state, "a recorded frame of 2000 commands replayed on this thread vs direct",
        [&] {
            view.CreateReadOnlyStream(inlined.recording.GetBuffer(), frameBytes);
            inlined.worker->RunCommands(view, kFrameCommands);
        },
        [&] { DirectFrame(frame, world); });

    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
    view.ReleaseBuffer();
}
BENCHMARK(BM_ReplayAloneVersusDirect)->Unit(benchmark::kMicrosecond);

// Publishes the next generation to a spinning second thread and waits until it answered it.
void HandOver(std::atomic<uint32_t>& published, const std::atomic<uint32_t>& answered, uint32_t& generation)
{
    ++generation;
    published.store(generation, std::memory_order_release);
    while (answered.load(std::memory_order_acquire) != generation)
        _mm_pause();
}

// The floor of any render thread on this machine: the bytes of the same frame (its size as
// the writer lays it out) stored on this thread, published once, read back on a spinning
// thread that sums every word and answers, against the same direct calls. Nothing is
// replayed, so its ratio is what moving a frame between cores costs here by itself.
void BM_CrossCoreFrameBytesVersusDirect(benchmark::State& state)
{
    ThreadCommandStream recording;
    recording.CreateStream(ThreadCommandStream::kModeGrowable, 0);
    GfxCommandWriter writer(&recording);
    ClientStates states;
    ThreadedBuffer* vertices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    ThreadedBuffer* indices = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
    Matrix4x4f world;
    world.SetIdentity();
    WrittenFrame(writer, states, vertices, indices, world);
    const size_t words = (recording.GetCurrentSize() + 7) / 8;
    std::vector<uint64_t> source(words), frameBytes(words);
    for (size_t i = 0; i < words; ++i)
        source[i] = i * 0x9E3779B97F4A7C15ull;

    alignas(64) std::atomic<uint32_t> published{0};
    alignas(64) std::atomic<uint32_t> answered{0};
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> total{0};
    std::thread reader([&] {
        uint32_t seen = 0;
        uint64_t sum = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const uint32_t now = published.load(std::memory_order_acquire);
            if (now == seen) {
                _mm_pause();
                continue;
            }
            for (size_t i = 0; i < words; ++i)
                sum += frameBytes[i];
            seen = now;
            answered.store(now, std::memory_order_release);
        }
        total.store(sum, std::memory_order_relaxed);
    });

    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    uint32_t generation = 0;
    BenchInterleaved::Run(
        state, "the same frame's bytes moved to another core (nothing replayed) vs direct",
        [&] {
            std::memcpy(frameBytes.data(), source.data(), words * 8);
            HandOver(published, answered, generation);
        },
        [&] { DirectFrame(frame, world); });
    stop.store(true, std::memory_order_relaxed);
    reader.join();
    benchmark::DoNotOptimize(total.load());
    state.counters["frame_bytes"] = static_cast<double>(recording.GetCurrentSize());

    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
    VorlaDelete(vertices, kMemLabelGfxThread);
    VorlaDelete(indices, kMemLabelGfxThread);
}
BENCHMARK(BM_CrossCoreFrameBytesVersusDirect)->Unit(benchmark::kMicrosecond);

// Between the floor and the threaded frame: the frame written on this thread into a fixed
// buffer (each frame at the next line of 1 MiB, lapping as the ring does), then replayed
// whole on a spinning second thread by a worker without a render thread, which answers;
// against the same direct calls. Nothing overlaps and there is no ring protocol (one
// publish, one answer), so beside the floor and the replay alone it tells what replaying
// bytes that come from another core's cache costs here.
void BM_CrossCoreReplayVersusDirect(benchmark::State& state)
{
    InlineWorker inlined;
    GfxDeviceWorker* worker = inlined.worker;
    const uint32_t kBufferSize = 1 << 20;
    ThreadCommandStream frames;
    frames.CreateStream(ThreadCommandStream::kModeFixed, kBufferSize);
    GfxCommandWriter writer(&frames);
    Matrix4x4f world;
    world.SetIdentity();
    // The frame's first and last byte, stored before the frame is published.
    uint32_t frameBegin = 0, frameEnd = 0;
    alignas(64) std::atomic<uint32_t> published{0};
    alignas(64) std::atomic<uint32_t> answered{0};
    std::atomic<bool> stop{false};
    std::atomic<int> replayed{0};
    std::thread reader([&] {
        uint32_t seen = 0;
        ThreadCommandStream view;
        while (!stop.load(std::memory_order_relaxed)) {
            const uint32_t now = published.load(std::memory_order_acquire);
            if (now == seen) {
                _mm_pause();
                continue;
            }
            view.CreateReadOnlyStream(frames.GetBuffer() + frameBegin, frameEnd - frameBegin);
            replayed.store(worker->RunCommands(view, kFrameCommands), std::memory_order_relaxed);
            seen = now;
            answered.store(now, std::memory_order_release);
        }
    });

    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    uint32_t generation = 0;
    std::vector<double> writeTimes;
    BenchInterleaved::Run(
        state, "the frame written, then replayed on another core (nothing overlapped) vs direct",
        [&] {
            uint32_t begin = (frames.GetWriterOffset() + 63) & ~63u;
            if (begin + 2 * (frameEnd - frameBegin) > kBufferSize) {
                frames.ResetWriting();
                begin = 0;
            }
            frames.AdvanceWriteOffset(begin);
            const auto start = std::chrono::steady_clock::now();
            WrittenFrame(writer, inlined.states, inlined.vertices, inlined.indices, world);
            writeTimes.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            frameBegin = begin;
            frameEnd = frames.GetWriterOffset();
            HandOver(published, answered, generation);
        },
        [&] { DirectFrame(frame, world); });
    stop.store(true, std::memory_order_relaxed);
    reader.join();
    if (generation != 0 && replayed.load() != kFrameCommands)
        state.SkipWithError("the frame does not replay whole");
    if (!writeTimes.empty())
        state.counters["write_us"] = BenchInterleaved::Median(writeTimes);

    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
}
BENCHMARK(BM_CrossCoreReplayVersusDirect)->Unit(benchmark::kMicrosecond);

} // namespace
