// A frame of 2,000 state and draw commands (250 draws) written into the ring and replayed by the
// device worker on its render thread onto the null device, until the frame's CPU fence
// has passed, against the same calls made directly (virtual calls through a pointer the
// compiler cannot see through) on a second null device. Both run in every iteration, in
// alternating order; the ratio threaded/direct is reported as its minimum, median and
// maximum over the iterations. A second pair measures what the machine itself costs: the
// frame's bytes moved to another core with nothing replayed, against the same direct calls.
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <atomic>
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
        w.BeginCommand(kGfxCmd_SetWorldMatrix);
        w.WriteValue(world);
        w.BeginCommand(kGfxCmd_SetBlendState);
        w.WriteValue(&states.blend);
        w.BeginCommand(kGfxCmd_SetDepthState);
        w.WriteValue(&states.depth);
        w.BeginCommand(kGfxCmd_SetRasterState);
        w.WriteValue(&states.raster);
        w.BeginCommand(kGfxCmd_SetStencilState);
        w.WriteValue(&states.stencil);
        w.WriteValue<int32_t>(i & 1);
        w.BeginCommand(kGfxCmd_SetTexture);
        w.WriteValue<int32_t>(kShaderStageFragment);
        w.WriteValue<uint32_t>(1);
        w.WriteArray(&texture, 1);
        w.BeginCommand(kGfxCmd_SetViewport);
        w.WriteValue(RectInt{0, 0, 64 + (i & 7), 64});
        w.BeginCommand(kGfxCmd_DrawBuffers);
        w.WriteValue(draw);
        w.WriteArray(&stream, 1);
        w.WriteArray(&range, 1);
        w.Publish();
    }
    w.BeginCommand(kGfxCmd_InsertCPUFence);
    w.Publish();
}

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
    writer.BeginCommand(kGfxCmd_CreateBlendState);
    writer.WriteValue(&states.blend);
    writer.BeginCommand(kGfxCmd_CreateDepthState);
    writer.WriteValue(&states.depth);
    writer.BeginCommand(kGfxCmd_CreateRasterState);
    writer.WriteValue(&states.raster);
    writer.BeginCommand(kGfxCmd_CreateStencilState);
    writer.WriteValue(&states.stencil);
    writer.BeginCommand(kGfxCmd_CreateVertexBuffer);
    writer.WriteValue(vertices);
    writer.BeginCommand(kGfxCmd_CreateIndexBuffer);
    writer.WriteValue(indices);
    writer.BeginCommand(kGfxCmd_FinishRendering);
    writer.Publish();
    worker->WaitForReply();

    GfxDeviceNull direct;
    const Frame frame = MakeDirectFrame(direct);
    Matrix4x4f world;
    world.SetIdentity();

    uint32_t fence = 0;
    uint32_t frames = 0;
    BenchInterleaved::Run(
        state, "2000 commands written and replayed on the render thread vs direct",
        [&] {
            WrittenFrame(writer, states, vertices, indices, world);
            fence = GfxDeviceWorker::NextFenceNumber(fence);
            worker->WaitForFence(fence);
            ++frames;
        },
        [&] { DirectFrame(frame, world); });

    direct.DeleteBuffer(frame.vertices);
    direct.DeleteBuffer(frame.indices);
    for (ThreadedBuffer* buffer : {vertices, indices}) {
        writer.BeginCommand(kGfxCmd_DeleteBuffer);
        writer.WriteValue(buffer);
    }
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
    VorlaDelete(worker, kMemLabelGfxThread);
}
BENCHMARK(BM_ThreadedFrameVersusDirect)->Unit(benchmark::kMicrosecond);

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
            ++generation;
            published.store(generation, std::memory_order_release);
            while (answered.load(std::memory_order_acquire) != generation)
                _mm_pause();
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

} // namespace
