// Main-thread time of a frame of 1,000 draws (a world matrix, the shader values and one
// indexed triangle each), BeginFrame to PresentFrame, through the threaded device client
// with the OpenGL ES device on its render thread, against the same frame on the OpenGL ES
// device directly. One device serves both: the direct frame runs while the main thread
// holds its context. Both frames run in every iteration; the ratio client/direct is
// reported as its minimum, median and maximum (goal: at most 0.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "GLESBenchDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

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
void main() { color = vec4(1.0, 0.5, 0.0, 1.0); }
#endif
)";

// What one device draws with: its buffers and declaration.
struct FrameObjects
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;

    void Make(GfxDevice& device)
    {
        const float positions[9] = {-0.1f, -0.1f, 0, -0.1f, 0.1f, 0, 0.1f, -0.1f, 0};
        const uint16_t triangle[3] = {0, 1, 2};
        vertices = device.CreateVertexBuffer();
        indices = device.CreateIndexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        device.UpdateBuffer(indices, 0, 0, sizeof(triangle), triangle, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
    }
    void Free(GfxDevice& device)
    {
        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
    }
};

void DrawFrame(GfxDevice& device, const FrameObjects& objects, GpuProgram* program,
               const GpuProgramParameters* parameters, const dynamic_array<uint8_t>& values)
{
    DrawBuffersRange range = {};
    range.topology = kPrimitiveTriangles;
    range.indexCount = 3;
    range.vertexCount = 3;
    ChannelAssigns channels;
    channels.Bind(0, 0);
    const VertexStreamSource stream{objects.vertices, 12};
    GpuProgram* programs[kShaderStageCount] = {program};
    GfxStageParameters stages[kShaderStageCount];
    stages[kShaderStageVertex].parameters = parameters;
    const uint8_t* packed[kShaderStageCount] = {values.data()};
    Matrix4x4f world;
    world.SetIdentity();
    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);
    for (int i = 0; i < kDraws; ++i) {
        world.Get(0, 3) = static_cast<float>(i % 20) * 0.1f - 1.0f;
        world.Get(1, 3) = static_cast<float>(i / 20 % 20) * 0.1f - 1.0f;
        device.SetWorldMatrix(world);
        // A threaded client answers threadable but is no threadable device itself.
        if (GfxThreadableDevice* threadable =
                device.IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(&device) : nullptr)
            threadable->SetShadersThreadable(programs, stages, packed);
        else
            device.SetShadersMainThread(programs, stages, packed);
        device.DrawBuffers(objects.indices, &stream, 1, &range, 1, objects.declaration, channels);
    }
    device.EndFrame();
    device.PresentFrame();
}

void BM_ClientFrameVersusDirect(benchmark::State& state)
{
    GLESBenchDevice gles(64);
    if (gles.device == nullptr) {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    GfxDeviceGLES& real = *gles.device;
    GfxDeviceClient* client = new GfxDeviceClient(true, kGfxCreateThreaded);
    client->GetWorker()->StartupWithDevice(&real, true);
    client->FinishStartup(&real);
    SetGfxDevice(client);

    GpuProgramCreateOutput output;
    output.shaderName = "Vorla/ClientBench";
    GpuProgram* program = client->CreateGpuProgram(4, kProgram, std::strlen(kProgram), &output);
    dynamic_array<uint8_t> clientValues(kMemLabelDynamicArray);
    output.parameters->PrepareValues(nullptr, nullptr, &client->GetBuiltinParamValues(), clientValues);
    FrameObjects clientObjects;
    clientObjects.Make(*client);

    client->BindContextToThread();
    dynamic_array<uint8_t> directValues(kMemLabelDynamicArray);
    output.parameters->PrepareValues(nullptr, nullptr, &real.GetBuiltinParamValues(), directValues);
    FrameObjects directObjects;
    directObjects.Make(real);
    client->UnbindContextFromThread();

    std::vector<double> ratios;
    for (auto _ : state) {
        client->BindContextToThread();
        const auto t0 = std::chrono::steady_clock::now();
        DrawFrame(real, directObjects, program, output.parameters, directValues);
        const auto t1 = std::chrono::steady_clock::now();
        client->UnbindContextFromThread();
        const auto t2 = std::chrono::steady_clock::now();
        DrawFrame(*client, clientObjects, program, output.parameters, clientValues);
        const auto t3 = std::chrono::steady_clock::now();
        const double direct = std::chrono::duration<double>(t1 - t0).count();
        const double threaded = std::chrono::duration<double>(t3 - t2).count();
        if (direct > 0)
            ratios.push_back(threaded / direct);
    }
    if (!ratios.empty()) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["ratio_min"] = ratios.front();
        state.counters["ratio_median"] = ratios[ratios.size() / 2];
        state.counters["ratio_max"] = ratios.back();
    }

    client->BindContextToThread();
    directObjects.Free(real);
    client->UnbindContextFromThread();
    clientObjects.Free(*client);
    client->DestroyGpuProgram(program);
    client->FinishRendering();
    VorlaDelete(output.parameters, kMemLabelShader);
    // The main thread takes the context back for the display; the worker then quits and
    // destroys the device.
    client->BindContextToThread();
    gles.display.Drop(real);
    SetGfxDevice(nullptr);
    delete client;
}
BENCHMARK(BM_ClientFrameVersusDirect)->Unit(benchmark::kMillisecond);

} // namespace
