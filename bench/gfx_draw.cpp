// 1000 indexed draws per iteration through the OpenGL ES device (the same state set before
// each draw) against the same draws as raw glDrawElements after one program and vertex
// input bind, on one headless context; every iteration ends in glFinish. The device run
// prints its cost as a ratio of the raw run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/ios/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"
#include "bench/GLESBenchDevice.h"

namespace {
const int kDraws = 1000;

const char kProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(1.0, 0.0, 0.0, 1.0); }
#endif
)";

struct Scene : GLESBenchProgram
{
    Scene() : GLESBenchProgram(64, "Vorla/DrawBench", kProgram)
    {
        if (device == nullptr)
            return;
        const float positions[9] = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
        const uint16_t indices[3] = {0, 1, 2};
        vertices = device->CreateVertexBuffer();
        device->UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        indexBuffer = device->CreateIndexBuffer();
        device->UpdateBuffer(indexBuffer, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->GetVertexDeclaration(layout);
        channels.Bind(0, 0);
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        blend = device->CreateBlendState(GfxBlendState());
        depthState = device->CreateDepthState(GfxDepthState());
        raster = device->CreateRasterState(GfxRasterState());
        stencil = device->CreateStencilState(GfxStencilState());
    }

    VertexBuffer* vertices = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexDeclaration* declaration = nullptr;
    ChannelAssigns channels;
    DeviceBlendState* blend = nullptr;
    DeviceDepthState* depthState = nullptr;
    DeviceRasterState* raster = nullptr;
    DeviceStencilState* stencil = nullptr;
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

double s_RawNanoseconds = 0;
double s_Ratio = 0;

void PrintRatio()
{
    if (s_Ratio > 0)
        std::printf("1000 device draws vs 1000 raw glDrawElements: %.2fx the raw time\n", s_Ratio);
}

void BM_RawDrawElements(benchmark::State& state)
{
    Scene& scene = Shared();
    if (scene.device == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    // One program and vertex input bind through the device, then raw GL.
    scene.BindProgram();
    const DrawBuffersRange range = [] {
        DrawBuffersRange r;
        r.indexCount = 3;
        r.vertexCount = 3;
        return r;
    }();
    const VertexStreamSource stream{scene.vertices, 12};
    scene.device->DrawBuffers(scene.indexBuffer, &stream, 1, &range, 1, scene.declaration, scene.channels);
    GLESFunctionTable& gl = scene.device->GetApi().gl;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i)
            gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        gl.glFinish();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0)
        s_RawNanoseconds = elapsed / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RawDrawElements)->Unit(benchmark::kMicrosecond);

void BM_DeviceDrawBuffers(benchmark::State& state)
{
    Scene& scene = Shared();
    if (scene.device == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    const VertexStreamSource stream{scene.vertices, 12};
    GfxDeviceGLES& device = *scene.device;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kDraws; ++i) {
            device.SetBlendState(scene.blend);
            device.SetDepthState(scene.depthState);
            device.SetRasterState(scene.raster);
            device.SetStencilState(scene.stencil, 0);
            scene.BindProgram();
            device.DrawBuffers(scene.indexBuffer, &stream, 1, &range, 1, scene.declaration, scene.channels);
        }
        device.GetApi().gl.glFinish();
    }
    const double elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (state.iterations() > 0 && s_RawNanoseconds > 0) {
        s_Ratio = (elapsed / static_cast<double>(state.iterations())) / s_RawNanoseconds;
        state.counters["ratio_to_raw"] = s_Ratio;
        static bool s_Registered = false;
        if (!s_Registered)
            s_Registered = std::atexit(PrintRatio) == 0;
    }
}
BENCHMARK(BM_DeviceDrawBuffers)->Unit(benchmark::kMicrosecond);
} // namespace
