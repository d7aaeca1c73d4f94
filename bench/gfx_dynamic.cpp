// Per-frame dynamic geometry: 256 chunks of 4 quads each through GetChunk, ReleaseChunk and
// DrawChunk of the dynamic vertex buffer (packed mode, the OpenGL ES device's sizes), on
// the memory-backed device, so the figure is the CPU cost of the chunk path alone.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/GenericDynamicVBO.h"
#include "Runtime/shaders/GraphicsCaps.h"

namespace {
const int kChunksPerFrame = 256;
const uint32_t kQuadsPerChunk = 4;
const uint32_t kStride = 24; // position, colour, texture coordinate

class PackedDevice : public GfxDeviceNull
{
public:
    ~PackedDevice() override { ReleaseDynamicVBO(); }
    DynamicVBO* CreateDynamicVBO() override
    {
        return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModePacked, 0x100000u,
                                           0x10000u);
    }
};

void BM_DynamicChunksPerFrame(benchmark::State& state)
{
    GetGraphicsCapabilities().hasQuads = false;
    PackedDevice device;
    DynamicVBO& vbo = *device.GetDynamicVBO();
    ChannelAssigns channels;
    channels.Bind(0, 0);
    uint8_t vertices[kQuadsPerChunk * 4 * kStride];
    std::memset(vertices, 0x3F, sizeof(vertices));
    for (auto _ : state) {
        device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        for (int c = 0; c < kChunksPerFrame; ++c) {
            DynamicVBOChunkHandle handle;
            if (!vbo.GetChunk(kStride, kQuadsPerChunk * 4, 0, kPrimitiveQuads, handle))
                continue;
            std::memcpy(handle.vertexData, vertices, sizeof(vertices));
            vbo.ReleaseChunk(handle, kQuadsPerChunk * 4, 0);
            vbo.DrawChunk(handle, channels, 1, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_DynamicChunksPerFrame);
} // namespace
