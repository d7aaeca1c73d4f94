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
    // Without the switch: one buffer per chunk, none made ahead.
    auto* perChunk = static_cast<GenericDynamicVBO*>(m_Device->GetDynamicVBO());
    ASSERT_NE(nullptr, perChunk);
    EXPECT_TRUE(perChunk->GetVertexBuffers().empty());

    GetGraphicsCapabilities().gles.useDynamicGeometryMapping = true;
    m_Device->ReleaseDynamicVBO();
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
}

TEST_F(GLESDynamicOnMesa, AnImmediateCubeColoursTheCentreAndLeavesTheCorner)
{
    Start();
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    GpuProgramCreateOutput output;
    output.shaderName = "Vorla/ImmediateTest";
    GpuProgram* program = m_Device->CreateGpuProgram(4, kGreenProgram, std::strlen(kGreenProgram), &output);
    ASSERT_NE(nullptr, program);
    ASSERT_TRUE(program->IsSupported());
    Matrix4x4f identity;
    identity.SetIdentity();
    m_Device->SetViewMatrix(identity);
    m_Device->SetWorldMatrix(identity);
    m_Device->SetProjectionMatrix(identity);
    dynamic_array<uint8_t> values(kMemLabelDynamicArray);
    output.parameters->PrepareValues(nullptr, nullptr, &m_Device->GetBuiltinParamValues(), values);
    GpuProgram* programs[kShaderStageCount] = {program};
    GfxStageParameters parameters[kShaderStageCount];
    parameters[kShaderStageVertex].parameters = output.parameters;
    const uint8_t* packed[kShaderStageCount] = {values.data()};
    m_Device->SetShadersThreadable(programs, parameters, packed);

    const float centre[3] = {0, 0, 0};
    m_Device->DrawImmediateShape(0, 0, centre, 0.5f);
    const std::vector<uint8_t> pixels = ReadAll();
    const uint8_t* middle = &pixels[(32 * 64 + 32) * 4];
    const uint8_t* corner = &pixels[0];
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(middle, middle + 4));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255, 255}), std::vector<uint8_t>(corner, corner + 4));
    m_Device->DestroyGpuProgram(program);
    VorlaDelete(output.parameters, kMemLabelShader);
}

} // namespace
