// The OpenGL ES device made the way the player makes it: the shell's selection context and
// rendering API, then CreateGfxDevice(0). Everything after that goes through the device
// interface: an offscreen back buffer, a program, buffers, a texture, a triangle and an
// immediate-mode textured quad, read back as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/opengles/GLESDeviceSwitches.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/testing/GLESTestHelpers.h"

namespace {

const char kTintedProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); uv = in_TEXCOORD0; }
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Tint;
uniform sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 color;
void main() { color = _Tint * texture(_MainTex, uv); }
#endif
)";

class GfxDeviceThroughThePlayerPath : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (IsGfxDevicePresent()) {
            GfxDevice& device = GetGfxDevice();
            if (m_Program != nullptr)
                device.DestroyGpuProgram(m_Program);
            for (GfxBuffer* buffer : m_Buffers)
                device.DeleteBuffer(buffer);
            for (RenderSurfaceHandle& surface : m_Surfaces)
                device.DestroyRenderSurface(surface);
            DestroyGfxDevice();
        }
        if (m_Output.parameters != nullptr)
            VorlaDelete(m_Output.parameters, kMemLabelShader);
        ShellReleaseContextsGLES();
        ShellSetSelectionContextGLES(nullptr);
        ShellSetRenderingAPI(0);
        GetGLESDeviceSwitches() = GLESDeviceSwitches();
        GetGraphicsCapabilities().ResetToDefaults();
    }

    // The program bound as an applied pass binds it, then the pass's values.
    void Apply(GfxDevice& device, const ShaderPassState& pass)
    {
        GpuProgram* programs[kShaderStageCount] = {m_Program};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = m_Output.parameters;
        m_Values.clear();
        m_Output.parameters->PrepareValues(&pass.properties, nullptr, &device.GetBuiltinParamValues(), m_Values);
        const uint8_t* packed[kShaderStageCount] = {m_Values.data()};
        static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(programs, parameters, packed);
        device.SetShaders(pass);
    }

    GfxBuffer* Buffer(GfxDevice& device, bool index, const void* data, size_t size)
    {
        GfxBuffer* buffer = index ? static_cast<GfxBuffer*>(device.CreateIndexBuffer())
                                  : static_cast<GfxBuffer*>(device.CreateVertexBuffer());
        device.UpdateBuffer(buffer, 0, 0, size, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }

    static std::vector<uint8_t> Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* at = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
        return std::vector<uint8_t>(at, at + 4);
    }

    HeadlessGLESContext m_Selection;
    GpuProgramCreateOutput m_Output;
    GpuProgram* m_Program = nullptr;
    dynamic_array<uint8_t> m_Values{kMemLabelTempAlloc};
    std::vector<GfxBuffer*> m_Buffers;
    std::vector<RenderSurfaceHandle> m_Surfaces;
};

TEST_F(GfxDeviceThroughThePlayerPath, DrawsATriangleAndATexturedQuad)
{
    ASSERT_NE(nullptr, m_Selection.context) << "no headless EGL context";
    ShellSetSelectionContextGLES(m_Selection.context.get());
    ShellSetRenderingAPI(3);
    GfxDevice* created = CreateGfxDevice(0);
    ASSERT_NE(nullptr, created);
    ASSERT_TRUE(IsGfxDevicePresent());
    GfxDevice& device = GetGfxDevice();
    EXPECT_EQ(created, &device);
    EXPECT_EQ(kGfxRendererOpenGLES3x, device.GetRenderer());
    EXPECT_TRUE(IsTextureHandleMapCreated());
    EXPECT_EQ(1, device.GetFramePresentMode());

    // A headless display: an offscreen colour and depth pair becomes the back buffer.
    m_Surfaces.push_back(device.CreateRenderColorSurface(device.AllocateTextureID(), 64, 64, 1, 1, 2, 0, 0));
    m_Surfaces.push_back(device.CreateRenderDepthSurface(0, 64, 64, 1, 2, 2, 0));
    for (RenderSurfaceHandle surface : m_Surfaces)
        ASSERT_FALSE(surface->flags & kSurfaceCreateNeverUsed);
    device.SetBackBufferColorDepthSurface(m_Surfaces[0], m_Surfaces[1]);
    device.BeginFrame();
    device.Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0, 0, 0, 1), 1.0f, 0);

    m_Output.shaderName = "Vorla/PlayerPath";
    m_Program = device.CreateGpuProgram(4, kTintedProgram, std::strlen(kTintedProgram), &m_Output);
    ASSERT_TRUE(m_Program != nullptr && m_Program->IsSupported());
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetViewMatrix(identity);
    device.SetProjectionMatrix(identity);
    device.SetWorldMatrix(identity);

    // A white texture tinted red: the triangle over the lower-left corner.
    const uint8_t white[4] = {255, 255, 255, 255};
    const TextureID plain = device.AllocateTextureID();
    device.UploadTexture2D(plain, 2, white, sizeof(white), 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    device.SetTextureParams(plain, 2, 0, 1, 1, 0.0f, false, 0, 0);
    ShaderPassState pass;
    pass.properties.SetVector(FastPropertyName("_Tint").GetIndex(), Vector4f(1, 0, 0, 1), 0);
    pass.properties.SetTextureID(FastPropertyName("_MainTex").GetIndex(), plain, 2);
    Apply(device, pass);
    const float triangle[] = {-1, -1, 0, 0, 0, -1, 0, 0, 0, 0, 0, -1, 0, 0, 0}; // position, uv
    const uint16_t indices[] = {0, 1, 2};
    VertexStreamSource stream{Buffer(device, false, triangle, sizeof(triangle)), 20};
    VertexChannelsInfo layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[3] = ChannelInfo{0, 12, 0, 2};
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout);
    ASSERT_NE(nullptr, declaration);
    ChannelAssigns channels;
    channels.Bind(0, 0);
    channels.Bind(3, 4);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.indexCount = 3;
    range.vertexCount = 3;
    device.DrawBuffers(Buffer(device, true, indices, sizeof(indices)), &stream, 1, &range, 1, declaration, channels);

    // A 2 x 2 texture on an immediate-mode quad over the upper-right quarter, untinted.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    const TextureID checker = device.AllocateTextureID();
    device.UploadTexture2D(checker, 2, texels, sizeof(texels), 2, 2, kTexFormatRGBA32, 1, 0, 0, 0);
    device.SetTextureParams(checker, 2, 0, 1, 1, 0.0f, false, 0, 0);
    pass.properties.SetVector(FastPropertyName("_Tint").GetIndex(), Vector4f(1, 1, 1, 1), 0);
    pass.properties.SetTextureID(FastPropertyName("_MainTex").GetIndex(), checker, 2);
    Apply(device, pass);
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto& corner : corners) {
        device.ImmediateTexCoordAll(corner[0], corner[1], 0);
        device.ImmediateVertex(corner[0], corner[1], 0);
    }
    device.ImmediateEnd();

    std::vector<uint8_t> pixels(64 * 64 * 4, 0);
    ASSERT_TRUE(device.ReadbackImage(0, 0, 64, 64, pixels.data()));
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(pixels, 4, 4)) << "the triangle";
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255}), Pixel(pixels, 28, 28)) << "beyond its edge";
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255}), Pixel(pixels, 4, 60)) << "nothing drawn";
    // Texel (x, y) covers the quad's quarter (x, y), y up.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), Pixel(pixels, 36, 36));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), Pixel(pixels, 60, 36));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), Pixel(pixels, 36, 60));
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 0, 255}), Pixel(pixels, 60, 60));
    device.EndFrame();
    device.DeleteTexture(plain);
    device.DeleteTexture(checker);
}

void CountRun(void* counter)
{
    ++*static_cast<int*>(counter);
}

// A command's scratch: which device ran it, in what order, and whether it was released.
struct RecordedCommand : GfxDeviceAsyncCommand::ArgScratch
{
    std::vector<int>* order = nullptr;
    int index = 0;
    bool released = false;
    void Release() override { released = true; }
};

void RunRecordedCommand(GfxDeviceAsyncCommand::ArgScratch* scratch, const void* userData)
{
    RecordedCommand& command = *static_cast<RecordedCommand*>(scratch);
    EXPECT_EQ(static_cast<const GfxDevice*>(userData), command.device);
    EXPECT_FALSE(command.released) << "released only after it ran";
    command.order->push_back(command.index);
}

// "force-gfx-jobs" turns on graphics jobs while the device is made; then every
// ExecuteAsyncJobs waits for the queued jobs and publishes the declarations made since.
TEST_F(GfxDeviceThroughThePlayerPath, GraphicsJobsAndAsynchronousWork)
{
    ASSERT_NE(nullptr, m_Selection.context) << "no headless EGL context";
    PlayerSettings* settings = static_cast<PlayerSettings*>(
        CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_NE(nullptr, settings);
    SetManagerInContext(ManagerContext::kPlayerSettings, settings);
    const char* arguments[] = {"vorla-player", "-force-gfx-jobs"};
    ParseCommandLine(2, arguments);
    ShellSetSelectionContextGLES(m_Selection.context.get());
    ShellSetRenderingAPI(3);
    GfxDevice* created = CreateGfxDevice(0);
    ParseCommandLine(0, nullptr);
    ASSERT_NE(nullptr, created);
    EXPECT_TRUE(settings->m_GraphicsJobs);
    EXPECT_EQ(0, GetCachedActiveColorSpace()) << "the colour space is decided with the device";

    GfxDeviceGLES& device = static_cast<GfxDeviceGLES&>(GetGfxDevice());
    VertexChannelsInfo layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    ASSERT_NE(nullptr, device.GetVertexDeclaration(layout));
    EXPECT_EQ(1u, device.GetVertexDeclarationCache().CountPendingVertexDeclarations());
    int runs = 0;
    JobGroupHandle jobs[2];
    for (JobGroupHandle& job : jobs) {
        ScheduleJob(job, &CountRun, &runs, kJobScheduleDeferred);
        device.QueueAsyncJob(job);
    }
    device.QueueAsyncJob(JobGroupHandle()); // an empty handle is skipped
    device.ExecuteAsyncJobs();
    EXPECT_EQ(2, runs);
    EXPECT_EQ(0, device.CountQueuedAsyncJobs());
    EXPECT_EQ(0u, device.GetVertexDeclarationCache().CountPendingVertexDeclarations());

    // Commands run in order after their fence, each told its device and released after it.
    std::vector<int> order;
    RecordedCommand commands[3];
    GfxDeviceAsyncCommand::ArgScratch* scratch[3];
    for (int i = 0; i < 3; ++i) {
        commands[i].order = &order;
        commands[i].index = i;
        scratch[i] = &commands[i];
    }
    JobGroupHandle fence;
    ScheduleJob(fence, &CountRun, &runs, kJobScheduleDeferred);
    device.ExecuteAsyncCommands(3, &RunRecordedCommand, scratch, &device, fence);
    EXPECT_EQ(3, runs) << "the fence was waited for";
    EXPECT_EQ((std::vector<int>{0, 1, 2}), order);
    for (const RecordedCommand& command : commands) {
        EXPECT_EQ(&device, command.device);
        EXPECT_TRUE(command.released);
    }

    DestroyGfxDevice();
    SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
    DestroySingleObject(settings);
}

} // namespace
