// A frame drawn through a threaded client with the OpenGL ES device on its render thread
// gives the pixels of the same frame drawn on the device directly.
#include <cstring>
#include <functional>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/tests/GLESDeviceFixture.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace {
const char kRedProgram[] = R"(#version 300 es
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

const char kSampleProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
void main() { gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
out lowp vec4 color;
void main() { color = texture(_MainTex, gl_FragCoord.xy / 4.0); }
#endif
)";

// Binds a program made from text with its packed values; returns its parameters (the
// caller frees them) or null.
GpuProgramParameters* BindProgram(GfxDevice& d, const char* text, GpuProgram*& program)
{
    GpuProgramCreateOutput output;
    output.shaderName = "Vorla/ClientFrame";
    program = d.CreateGpuProgram(4, text, std::strlen(text), &output);
    if (program == nullptr || output.parameters == nullptr)
        return output.parameters;
    dynamic_array<uint8_t> values(kMemLabelDynamicArray);
    output.parameters->PrepareValues(nullptr, nullptr, &d.GetBuiltinParamValues(), values);
    GpuProgram* programs[kShaderStageCount] = {program};
    GfxStageParameters parameters[kShaderStageCount];
    parameters[kShaderStageVertex].parameters = output.parameters;
    const uint8_t* packed[kShaderStageCount] = {values.data()};
    // A threaded client answers threadable but is no threadable device itself.
    if (GfxThreadableDevice* threadable = d.IsThreadable() ? dynamic_cast<GfxThreadableDevice*>(&d) : nullptr)
        threadable->SetShadersThreadable(programs, parameters, packed);
    else
        d.SetShadersMainThread(programs, parameters, packed);
    return output.parameters;
}

// One indexed triangle in buffers of its own, drawn at once; the buffers go with it.
struct TriangleBuffers
{
    TriangleBuffers(GfxDevice& d, const float (&positions)[9]) : device(d)
    {
        const uint16_t indices[3] = {0, 1, 2};
        vertices = d.CreateVertexBuffer();
        index = d.CreateIndexBuffer();
        d.UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        d.UpdateBuffer(index, 0, 0, sizeof(indices), indices, 0);
        VertexChannelsInfo layout;
        layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        VertexStreamSource stream{vertices, 12};
        DrawBuffersRange range = {};
        range.topology = kPrimitiveTriangles;
        range.indexCount = 3;
        range.vertexCount = 3;
        ChannelAssigns channels;
        channels.Bind(0, 0);
        d.DrawBuffers(index, &stream, 1, &range, 1, d.GetVertexDeclaration(layout), channels);
    }
    ~TriangleBuffers()
    {
        device.DeleteBuffer(index);
        device.DeleteBuffer(vertices);
    }
    GfxDevice& device;
    GfxBuffer* vertices;
    GfxBuffer* index;
};

// A frame begun on the 64 x 64 target, cleared, with default states and no culling.
void BeginCleared(GfxDevice& d, const ColorRGBA& clear)
{
    d.BeginFrame();
    d.SetViewport(RectInt{0, 0, 64, 64});
    d.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    d.SetBlendState(d.CreateBlendState(GfxBlendState()));
    d.SetDepthState(d.CreateDepthState(GfxDepthState()));
    GfxRasterState raster;
    raster.cullMode = 0;
    d.SetRasterState(d.CreateRasterState(raster));
}

// Clear, states, program, buffers, one indexed triangle; read is called before the present.
void DrawFrame(GfxDevice& d, const std::function<void()>& read)
{
    BeginCleared(d, ColorRGBA(0, 0, 1, 1));

    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 0.25f;
    Matrix4x4f identity;
    identity.SetIdentity();
    d.SetViewMatrix(identity);
    d.SetProjectionMatrix(identity);
    d.SetWorldMatrix(moved);
    GpuProgram* program = nullptr;
    GpuProgramParameters* programParameters = BindProgram(d, kRedProgram, program);
    ASSERT_NE(nullptr, program);
    ASSERT_NE(nullptr, programParameters);

    const float positions[9] = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
    const TriangleBuffers triangle(d, positions);
    read();
    d.EndFrame();
    d.PresentFrame();
    d.DestroyGpuProgram(program);
    d.FinishRendering();
    VorlaDelete(programParameters, kMemLabelShader);
}

class ClientOnMesa : public GLESDeviceOnMesa
{
protected:
    void TearDown() override
    {
        if (m_Client != nullptr) {
            // The main thread takes the context for the display, then the worker quits and
            // destroys the device.
            m_Client->BindContextToThread();
            DropDisplay();
            SetGfxDevice(nullptr);
            delete m_Client;
            m_Device = nullptr;
        }
        GLESDeviceOnMesa::TearDown();
    }
    void MakeDevice()
    {
        m_Device = VorlaNew<GfxDeviceGLES>(kMemLabelGfxDevice);
        ASSERT_TRUE(m_Device->Init(kGLContextES30, nullptr));
        SetGfxDevice(m_Device);
        ASSERT_TRUE(m_Display.Attach(*m_Device, 64, 1));
    }

    GfxDeviceClient* m_Client = nullptr;
};
} // namespace

TEST_F(ClientOnMesa, AThreadedFrameReadsBackThePixelsOfTheDirectFrame)
{
    MakeDevice();
    std::vector<uint8_t> direct;
    DrawFrame(*m_Device, [&] { direct = ReadAll(); });
    ASSERT_EQ(64u * 64 * 4, direct.size());
    EXPECT_EQ(255, direct[(8 * 64 + 40) * 4]) << "the triangle is red where it was moved to";
    EXPECT_EQ(255, direct[(56 * 64 + 56) * 4 + 2]) << "the clear colour elsewhere";
    DropDisplay();
    SetGfxDevice(nullptr);
    VorlaDelete(m_Device, kMemLabelGfxDevice);
    m_Device = nullptr;

    MakeDevice();
    m_Client = new GfxDeviceClient(true, kGfxCreateThreaded);
    m_Client->GetWorker()->StartupWithDevice(m_Device, true);
    m_Client->FinishStartup(m_Device);
    SetGfxDevice(m_Client);
    EXPECT_EQ(nullptr, ShellGetCurrentContextGLES()) << "the render thread holds the context";
    std::vector<uint8_t> threaded;
    DrawFrame(*m_Client, [&] {
        m_Client->BindContextToThread();
        threaded = ReadAll();
        m_Client->UnbindContextFromThread();
    });
    EXPECT_EQ(direct, threaded);
    EXPECT_TRUE(m_Client->IsSerializing());
}

TEST_F(ClientOnMesa, ATextureUploadedThroughTheClientIsReadBackAsItsTexels)
{
    MakeDevice();
    m_Client = new GfxDeviceClient(true, kGfxCreateThreaded);
    m_Client->GetWorker()->StartupWithDevice(m_Device, true);
    m_Client->FinishStartup(m_Device);
    SetGfxDevice(m_Client);
    GfxDevice& d = *m_Client;
    BeginCleared(d, ColorRGBA(0, 0, 0, 1));
    GpuProgram* program = nullptr;
    GpuProgramParameters* parameters = BindProgram(d, kSampleProgram, program);
    ASSERT_NE(nullptr, program);

    // Sixteen distinct texels, point-sampled one to a pixel of the 4 x 4 corner.
    uint8_t texels[64];
    for (int i = 0; i < 64; ++i)
        texels[i] = static_cast<uint8_t>(i * 4 + 3);
    const TextureID texture = d.AllocateTextureID();
    d.UploadTexture2D(texture, 2, texels, sizeof(texels), 4, 4, kTexFormatRGBA32, 1, 0, 0, 0);
    d.SetTextureParams(texture, 2, 0, 1, 1, 0.0f, false, 0, 0);
    const GfxTextureBinding binding = {0, texture, 4};
    d.SetTexture(kShaderStageFragment, 1, &binding);

    const float positions[9] = {-1, -1, 0, -1, 3, 0, 3, -1, 0};
    const TriangleBuffers triangle(d, positions);

    // The read-back waits for the render thread: the pixels are there when it returns.
    uint8_t pixels[64];
    std::memset(pixels, 0, sizeof(pixels));
    EXPECT_TRUE(d.ReadbackImage(0, 0, 4, 4, pixels));
    EXPECT_EQ(0, std::memcmp(texels, pixels, sizeof(texels)));
    d.EndFrame();
    d.PresentFrame();
    d.DeleteTexture(texture);
    d.DestroyGpuProgram(program);
    d.FinishRendering();
    VorlaDelete(parameters, kMemLabelShader);
}
