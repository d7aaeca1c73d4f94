// CPU time of 1000 indexed draws through the OpenGL ES device against the same draws as raw
// GL on one headless context, the two loops interleaved per iteration. The device loop sets
// the same state before each draw (which the device filters) and the raw loop issues the GL
// calls the device ends up making; the GPU is waited for outside the timed batches and each
// batch is timed by the calling thread's CPU clock (the rasterizer's threads and the waits
// for them fall on neither side), so each time is the CPU cost of submission. A second case moves the object each draw:
// the device gets a world matrix per draw, the raw loop multiplies the same matrices and uploads the
// model-view-projection matrix with glUniformMatrix4fv. Goal: at most 1.2x.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "Platform/eagl/EAGLContext.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/testing/GLESStandInDisplay.h"
#include "bench/GLCallCounts.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"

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

DrawBuffersRange OneTriangle()
{
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    return range;
}

// A world matrix per draw: a translation that differs each time.
Matrix4x4f WorldFor(int draw)
{
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = static_cast<float>(draw & 15) * 0.01f;
    world.Get(1, 3) = static_cast<float>(draw >> 4 & 15) * 0.01f;
    return world;
}

void DeviceAgainstRawDraws(benchmark::State& state)
{
    Scene& scene = Shared();
    if (scene.device == nullptr) {
        state.SkipWithError("no headless EGL context");
        return;
    }
    const bool perDrawMatrix = state.range(0) != 0;
    const DrawBuffersRange range = OneTriangle();
    const VertexStreamSource stream{scene.vertices, 12};
    // The device's calls go through the base class, as the render loop makes them.
    GfxDevice& device = *scene.device;
    GLESFunctionTable& gl = scene.device->GetApi().gl;
    // One draw through the device binds the program, the vertex input and the index buffer
    // that the raw loop then draws with.
    scene.BindProgram();
    device.DrawBuffers(scene.indexBuffer, &stream, 1, &range, 1, scene.declaration, scene.channels);
    GLint program = 0;
    gl.glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    const GLint mvpLocation = gl.glGetUniformLocation(static_cast<GLuint>(program), "glstate_matrix_mvp");
    Matrix4x4f view, projection;
    view.SetIdentity();
    projection.SetIdentity();
    auto deviceDraws = [&] {
        for (int i = 0; i < kDraws; ++i) {
            if (perDrawMatrix)
                device.SetWorldMatrix(WorldFor(i));
            device.SetBlendState(scene.blend);
            device.SetDepthState(scene.depthState);
            device.SetRasterState(scene.raster);
            device.SetStencilState(scene.stencil, 0);
            scene.BindProgram();
            device.DrawBuffers(scene.indexBuffer, &stream, 1, &range, 1, scene.declaration, scene.channels);
        }
    };
    auto rawDraws = [&] {
        for (int i = 0; i < kDraws; ++i) {
            if (perDrawMatrix) {
                const Matrix4x4f mvp = projection * (view * WorldFor(i));
                gl.glUniformMatrix4fv(mvpLocation, 1, GL_FALSE, mvp.m_Data);
            }
            gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
    };
    const std::string label =
        perDrawMatrix ? "1000 device draws vs raw GL, per-draw matrix" : "1000 device draws vs raw glDrawElements";
    BenchGLCalls::CountOnce(gl, label, deviceDraws, rawDraws, [&] { gl.glFinish(); });
    BenchInterleaved::Run(
        state, label, deviceDraws, rawDraws, [&] { gl.glFinish(); }, BenchInterleaved::Clock::kThreadCpu);
}
BENCHMARK(DeviceAgainstRawDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace
