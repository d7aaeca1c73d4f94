// The drawing services on the OpenGL ES device on Mesa: its dynamic vertex buffer, the
// device events it sends, and an immediate-mode shape read back as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/GfxDevice/GfxPlugins.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

const char kGreenProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
out lowp vec4 color;
void main() { color = vec4(0.0, 1.0, 0.0, 1.0); }
#endif
)";

std::vector<int> g_Events;
void RecordEvent(int eventType)
{
    g_Events.push_back(eventType);
}

using GLESDynamicOnMesa = GLESDeviceOnMesa;

// The flat green program bound on the device with identity matrices, destroyed with it.
struct GreenProgram
{
    explicit GreenProgram(GfxDeviceGLES& device) : device(device)
    {
        output.shaderName = "Vorla/ImmediateTest";
        program = device.CreateGpuProgram(4, kGreenProgram, std::strlen(kGreenProgram), &output);
        if (program == nullptr || !program->IsSupported())
            return;
        bound = true;
        Bind();
    }
    // Again after a new frame of the device.
    void Bind()
    {
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);
        device.SetProjectionMatrix(identity);
        output.parameters->PrepareValues(nullptr, nullptr, &device.GetBuiltinParamValues(), values);
        GpuProgram* programs[kShaderStageCount] = {program};
        GfxStageParameters parameters[kShaderStageCount];
        parameters[kShaderStageVertex].parameters = output.parameters;
        const uint8_t* packed[kShaderStageCount] = {values.data()};
        device.SetShadersThreadable(programs, parameters, packed);
    }
    ~GreenProgram()
    {
        if (program != nullptr)
            device.DestroyGpuProgram(program);
        if (output.parameters != nullptr)
            VorlaDelete(output.parameters, kMemLabelShader);
    }
    bool Bound() const { return bound; }

    GfxDeviceGLES& device;
    GpuProgramCreateOutput output;
    GpuProgram* program = nullptr;
    dynamic_array<uint8_t> values{kMemLabelDynamicArray};
    bool bound = false;
};

TEST_F(GLESDynamicOnMesa, TheDeviceAnnouncesEachStartAndStopOnce)
{
    SetPluginRendererType(kGfxRendererNull);
    EXPECT_EQ(4, GetPluginRendererType());
    g_Events.clear();
    GetEngineCallbacks().onGfxDeviceEvent.Register(RecordEvent);
    Start();
    EXPECT_EQ(11, GetPluginRendererType());
    // The shell announces the device it made again; listeners hear it once.
    SendDeviceEvent(m_Device, m_Device->GetRenderer(), kGfxDeviceEventInitialize);
    SendDeviceEvent(m_Device, m_Device->GetRenderer(), kGfxDeviceEventShutdown);
    DropDisplay();
    SetGfxDevice(nullptr);
    VorlaDelete(m_Device, kMemLabelGfxDevice);
    m_Device = nullptr;
    GetEngineCallbacks().onGfxDeviceEvent.Unregister(RecordEvent);
    EXPECT_EQ((std::vector<int>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}), g_Events);
}

TEST_F(GLESDynamicOnMesa, TheMappingSwitchSelectsPackedBuffersOfTheDeviceSizes)
{
    Start();
    // ES 3 maps buffer ranges: the switch is on, and chunks go into the device's large buffers.
    EXPECT_TRUE(GetGraphicsCapabilities().gles.useDynamicGeometryMapping);
    auto* packed = static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(nullptr, packed);
    m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(packed->GetChunk(12, 3, 3, kPrimitiveTriangles, handle));
    packed->ReleaseChunk(handle, 3, 3);
    ASSERT_EQ(1u, packed->GetVertexBuffers().size());
    ASSERT_EQ(1u, packed->GetIndexBuffers().size());
    EXPECT_EQ(0x100000u, packed->GetVertexBuffers()[0]->GetSize());
    EXPECT_EQ(0x10000u, packed->GetIndexBuffers()[0]->GetSize());

    // Without the switch: one buffer per chunk, none made ahead.
    GetGraphicsCapabilities().gles.useDynamicGeometryMapping = false;
    m_Device->ReleaseDynamicVBO();
    auto* perChunk = static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(nullptr, perChunk);
    EXPECT_TRUE(perChunk->GetVertexBuffers().empty());
}

// Frames of chunks through the packed buffers, each chunk a quad in its own cell of a 4 x 4
// grid (clip-space positions, the green program): every frame's cells come out green and
// the others keep the clear colour, also for the first chunk drawn again after the later
// ones were written, and for a frame whose buffers the GPU may still read. No chunk makes
// or re-specifies a GL buffer: each is two mapped ranges, with two buffer binds.
TEST_F(GLESDynamicOnMesa, PackedChunksDrawWhereTheyWereWrittenFrameAfterFrame)
{
    Start();
    ASSERT_TRUE(GetGraphicsCapabilities().gles.useDynamicGeometryMapping);
    GreenProgram green(*m_Device);
    ASSERT_TRUE(green.Bound());
    VertexChannelsInfo layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    VertexDeclaration* declaration = m_Device->GetVertexDeclaration(layout);
    ChannelAssigns channels;
    channels.Bind(0, 0);
    DynamicVBO& vbo = *m_Device->GetDynamicVBO();
    const int kCells = 16;
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        if (frame > 0)
            m_Device->BeginFrame();
        m_Device->BeginDynamicVBOFrame(DynamicVBO::AdvanceFrame());
        m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
        green.Bind();
        GLESCounting::Reset();
        // Frame f draws the cells c with (c + f) % 3 != 0.
        std::vector<bool> drawn(kCells, false);
        DynamicVBOChunkHandle first;
        int chunks = 0;
        for (int cell = 0; cell < kCells; ++cell) {
            if ((cell + frame) % 3 == 0)
                continue;
            DynamicVBOChunkHandle handle;
            ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, handle));
            const float x0 = -1.0f + 0.5f * static_cast<float>(cell % 4),
                        y0 = -1.0f + 0.5f * static_cast<float>(cell / 4);
            const float quad[12] = {x0, y0, 0, x0 + 0.5f, y0, 0, x0 + 0.5f, y0 + 0.5f, 0, x0, y0 + 0.5f, 0};
            std::memcpy(handle.vertexData, quad, sizeof(quad));
            // Wound so that the device's default culling keeps them.
            const uint16_t indices[6] = {0, 2, 1, 0, 3, 2};
            std::memcpy(handle.indexData, indices, sizeof(indices));
            vbo.ReleaseChunk(handle, 4, 6);
            // The first chunk waits to be drawn until all others are written.
            if (chunks++ == 0)
                first = handle;
            else
                vbo.DrawChunk(handle, channels, 1, declaration);
            drawn[static_cast<size_t>(cell)] = true;
        }
        vbo.DrawChunk(first, channels, 1, declaration);
        EXPECT_EQ(2 * chunks, GL_CALLS(glMapBufferRange));
        // The upload binding moves to the index buffer and back once a chunk (the first one
        // binds the vertex buffer first); the draws bind the vertex input and the indices once.
        EXPECT_LE(GL_CALLS(glBindBuffer), 2 * chunks + 3);
        EXPECT_EQ(0, GL_CALLS(glBufferSubData));
        // At most the two lists' storage is made once a frame, never once a chunk.
        EXPECT_LE(GL_CALLS(glGenBuffers) + GL_CALLS(glBufferData), 2 * 2);
        const std::vector<uint8_t> pixels = ReadAll();
        for (int cell = 0; cell < kCells; ++cell) {
            const uint8_t* centre = &pixels[static_cast<size_t>(((cell / 4) * 16 + 8) * 64 + (cell % 4) * 16 + 8) * 4];
            const std::vector<uint8_t> expected = drawn[static_cast<size_t>(cell)]
                                                      ? std::vector<uint8_t>{0, 255, 0, 255}
                                                      : std::vector<uint8_t>{0, 0, 255, 255};
            EXPECT_EQ(expected, std::vector<uint8_t>(centre, centre + 4)) << "cell " << cell;
        }
        m_Device->EndFrame();
    }
    auto& generic = static_cast<GenericDynamicVBO&>(vbo);
    EXPECT_EQ(1u, generic.GetVertexBuffers().size());
    EXPECT_EQ(1u, generic.GetIndexBuffers().size());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESDynamicOnMesa, AnImmediateCubeColoursTheCentreAndLeavesTheCorner)
{
    Start();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    GreenProgram green(*m_Device);
    ASSERT_TRUE(green.Bound());

    const float centre[3] = {0, 0, 0};
    m_Device->DrawImmediateShape(0, 0, centre, 0.5f);
    const std::vector<uint8_t> pixels = ReadAll();
    const uint8_t* middle = &pixels[(32 * 64 + 32) * 4];
    const uint8_t* corner = &pixels[0];
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(middle, middle + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(corner, corner + 4));
}

} // namespace
