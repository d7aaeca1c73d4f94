// Main-thread CPU time of a frame of 1,000 draws (a world matrix, the shader values and one
// indexed triangle each), BeginFrame to PresentFrame, through the threaded device client
// with the OpenGL ES device on its render thread, against the same frame on the OpenGL ES
// device directly. One device serves both: the direct frame runs while the main thread
// holds its context. The two frames alternate in order per iteration; each is timed by the
// main thread's CPU clock, and between them, untimed, the render thread has replayed
// everything (the context hand-over waits for it) and the GPU has finished, so neither
// frame runs beside the other's leftover work. The ratio client/direct is reported as its
// minimum, median and maximum (goal: at most 0.5).
#include <benchmark/benchmark.h>

#include "GLESBenchDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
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

    // Where the context is: with the render thread for the client frame, with the main
    // thread for the direct one. The settle after a batch hands it to the side that runs
    // next: the other side after an iteration's first batch, the same side after its second
    // (the next iteration starts with the side that ran last).
    bool lastWasClient = false, mainHoldsContext = false;
    int settles = 0;
    auto settle = [&] {
        const bool nextIsClient = (settles++ % 2 == 0) ? !lastWasClient : lastWasClient;
        if (lastWasClient)
            client->FinishRendering();
        else
            real.GetApi().gl.glFinish();
        if (mainHoldsContext == nextIsClient) {
            if (nextIsClient)
                client->UnbindContextFromThread();
            else
                client->BindContextToThread();
            mainHoldsContext = !nextIsClient;
        }
    };
    BenchInterleaved::Run(
        state, "1000 draws through the threaded client vs the device directly (main-thread CPU time)",
        [&] {
            lastWasClient = true;
            DrawFrame(*client, clientObjects, program, output.parameters, clientValues);
        },
        [&] {
            lastWasClient = false;
            DrawFrame(real, directObjects, program, output.parameters, directValues);
        },
        settle, BenchInterleaved::Clock::kThreadCpu);
    // The loop may end on either side: the context goes back to the render thread.
    if (mainHoldsContext)
        client->UnbindContextFromThread();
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
