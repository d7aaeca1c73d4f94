// Per-frame dynamic geometry: 256 chunks of 4 quads each through GetChunk, ReleaseChunk and
// DrawChunk of the dynamic vertex buffer (packed mode, the OpenGL ES device's sizes), on
// the memory-backed device (the CPU cost of the chunk path alone), and on the OpenGL ES
// device (per-chunk buffers, and packed mapped buffers with the mapping switch) against
// one glBufferSubData and glDrawElements per chunk on the same headless context. Every
// frame ends in glFinish; the device runs print their cost as a ratio of the raw run.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/eagl/EAGLContext.h"
#include "bench/GLESBenchDevice.h"

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"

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

const char kProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0 * 0.01, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }
#endif
)";

// The OpenGL ES device on a headless context with a 64 x 64 stand-in display and a
// flat-colour program; the raw run shares its context.
struct Scene : GLESBenchProgram
{
    Scene() : GLESBenchProgram(64, "Vorla/DynamicBench", kProgram)
    {
        if (device == nullptr)
            return;
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->GetVertexDeclaration(layout);
        channels.Bind(0, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetWorldMatrix(identity);
        device->SetProjectionMatrix(identity);
    }

    VertexDeclaration* declaration = nullptr;
    ChannelAssigns channels;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

double s_RawNanoseconds = 0;
double s_Ratios[2] = {0, 0};

void PrintRatios()
{
    static const char* const kNames[2] = {"per-chunk buffers", "packed mapped buffers"};
    for (int i = 0; i < 2; ++i) {
        if (s_Ratios[i] > 0)
            std::printf("256 device chunks (%s) vs 256 raw glBufferSubData + glDrawElements: %.2fx the raw time\n",
                        kNames[i], s_Ratios[i]);
    }
}

// One vertex and index buffer of a chunk's size and the device's program, bound raw, in a
// vertex array of their own so the device's bindings stay as they were.
void BM_RawBufferSubDataAndDrawPerChunk(benchmark::State& state)
{
    Scene& scene = Shared();
    if (scene.device == nullptr) {
        state.SkipWithError("no headless OpenGL ES 3 context");
        return;
    }
    scene.BindProgram();
    GLuint vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glGenBuffers(1, &indexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, kQuadsPerChunk * 4 * kStride, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    uint16_t indices[kQuadsPerChunk * 6];
    for (uint32_t q = 0; q < kQuadsPerChunk; ++q) {
        const uint16_t a = static_cast<uint16_t>(q * 4);
        const uint16_t quad[6] = {a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 2),
                                  a, static_cast<uint16_t>(a + 2), static_cast<uint16_t>(a + 3)};
        std::memcpy(indices + q * 6, quad, sizeof(quad));
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    uint8_t vertices[kQuadsPerChunk * 4 * kStride];
    std::memset(vertices, 0x3F, sizeof(vertices));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int c = 0; c < kChunksPerFrame; ++c) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(vertices), vertices);
            glDrawElements(GL_TRIANGLES, kQuadsPerChunk * 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        s_RawNanoseconds = elapsed / static_cast<double>(state.iterations());
    glBindVertexArray(0);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    scene.device->InvalidateState();
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_RawBufferSubDataAndDrawPerChunk)->Unit(benchmark::kMicrosecond);

// Argument 0: per-chunk buffers (the mapping switch cleared); 1: packed mapped buffers (the switch set, the default).
void BM_DeviceChunksPerFrame(benchmark::State& state)
{
    Scene& scene = Shared();
    if (scene.device == nullptr) {
        state.SkipWithError("no headless OpenGL ES 3 context");
        return;
    }
    const int packed = static_cast<int>(state.range(0));
    GfxDeviceGLES& device = *scene.device;
    GetGraphicsCapabilities().gles.useDynamicGeometryMapping = packed != 0;
    device.ReleaseDynamicVBO();
    DynamicVBO& vbo = *device.GetDynamicVBO();
    scene.BindProgram();
    uint8_t vertices[kQuadsPerChunk * 4 * kStride];
    std::memset(vertices, 0x3F, sizeof(vertices));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        device.BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        for (int c = 0; c < kChunksPerFrame; ++c) {
            DynamicVBOChunkHandle handle;
            if (!vbo.GetChunk(kStride, kQuadsPerChunk * 4, 0, kPrimitiveQuads, handle))
                continue;
            std::memcpy(handle.vertexData, vertices, sizeof(vertices));
            vbo.ReleaseChunk(handle, kQuadsPerChunk * 4, 0);
            vbo.DrawChunk(handle, scene.channels, 1, scene.declaration);
        }
        device.GetApi().gl.glFinish();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0 && s_RawNanoseconds > 0) {
        s_Ratios[packed] = (elapsed / static_cast<double>(state.iterations())) / s_RawNanoseconds;
        state.counters["ratio_to_raw"] = s_Ratios[packed];
        static bool s_Registered = false;
        if (!s_Registered)
            s_Registered = std::atexit(PrintRatios) == 0;
    }
    device.ReleaseDynamicVBO();
    GetGraphicsCapabilities().gles.useDynamicGeometryMapping = false;
    state.SetItemsProcessed(state.iterations() * kChunksPerFrame);
}
BENCHMARK(BM_DeviceChunksPerFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
