// Declarations of vertex formats drawn by the OpenGL ES device on Mesa, read back as pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

// Shows the normal's z in red and the colour's green in green.
const char kDefaultChannelsProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
in lowp vec4 in_COLOR0;
in highp vec3 in_NORMAL0;
out lowp vec4 shade;
void main() { gl_Position = vec4(in_POSITION0, 1.0); shade = vec4(in_NORMAL0.z, in_COLOR0.g, in_COLOR0.a * 0.5, 1.0); }
#endif
#ifdef FRAGMENT
in lowp vec4 shade;
out lowp vec4 color;
void main() { color = shade; }
#endif
)";

class VertexFormatOnMesa : public GLESDeviceOnMesa
{
};

TEST_F(VertexFormatOnMesa, ChannelsAMeshLacksReadTheDefaultStreams)
{
    Start();
    ASSERT_EQ(134, GetGraphicsCapabilities().requiredVertexChannels);
    GpuProgramCreateOutput output;
    output.shaderName = "Vorla/DefaultStreams";
    GpuProgram* program =
        m_Device->CreateGpuProgram(4, kDefaultChannelsProgram, std::strlen(kDefaultChannelsProgram), &output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());

    // A mesh with positions only.
    VertexData mesh;
    mesh.Resize(3, 1u << kShaderChannelVertex, 0, kSingleStreamLayout, kDefaultChannelFormats);
    const float positions[] = {-1, -1, 0, -1, 1, 0, 1, -1, 0};
    std::memcpy(mesh.GetDataPtr(), positions, sizeof(positions));
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    m_Device->UpdateBuffer(vertices, 0, 0, mesh.GetDataSize(), mesh.GetDataPtr(), 0);
    IndexBuffer* indices = m_Device->CreateIndexBuffer();
    const uint16_t indexData[] = {0, 1, 2};
    m_Device->UpdateBuffer(indices, 0, 0, sizeof(indexData), indexData, 0);

    // A manager of the test's own: its declarations belong to this device.
    MeshVertexFormatManager manager;
    VertexFormat* format = manager.GetVertexFormat(mesh.GetChannels());
    const uint32_t shaderChannels = 1u << kShaderChannelVertex | 1u << kShaderChannelNormal | 1u << kShaderChannelColor;
    MeshDrawBuffers buffers;
    buffers.indexBuffer = indices;
    buffers.streams[0] = VertexStreamSource{vertices, mesh.GetStream(0).stride};
    buffers.streamCount = 1;
    VertexFormat::AddDefaultStreams(*m_Device, buffers, mesh.GetVertexCount(), shaderChannels, mesh.GetChannelMask());
    buffers.vertexDeclaration = format->GetVertexDeclaration(shaderChannels);
    ASSERT_EQ(3, buffers.streamCount) << "one default stream of each kind";
    ASSERT_NE(nullptr, buffers.vertexDeclaration);

    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelColor, 1);
    channels.Bind(kShaderChannelNormal, 2);
    GpuProgram* programs[kShaderStageCount] = {program};
    GfxStageParameters parameters[kShaderStageCount];
    parameters[kShaderStageVertex].parameters = output.parameters;
    m_Device->SetShadersThreadable(programs, parameters, nullptr);
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    DrawBuffersRange range;
    range.indexCount = 3;
    range.vertexCount = 3;
    m_Device->DrawBuffers(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1,
                          buffers.vertexDeclaration, channels);
    const std::vector<uint8_t> pixels = ReadAll();
    const uint8_t* inside = &pixels[(8 * 64 + 8) * 4];
    // Normal (0, 0, 1) from kind 1, opaque white from kind 0.
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 128, 255}), std::vector<uint8_t>(inside, inside + 4));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());

    m_Device->DeleteBuffer(vertices);
    m_Device->DeleteBuffer(indices);
    m_Device->DestroyGpuProgram(program);
    VorlaDelete(output.parameters, kMemLabelShader);
}

} // namespace
