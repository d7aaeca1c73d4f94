#include "Runtime/shaders/variants/ShaderWarmup.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

namespace {
// Position, normal, colour, the first two texture coordinates and the tangent.
StaticVertexFormat s_WarmupFormat(159);
const uint32_t kWarmupVertexCount = 3;
} // namespace

ShaderWarmupContext::ShaderWarmupContext(GfxDevice& device) : m_Device(device)
{
    if (!m_Device.IsInsideFrame()) {
        m_Device.BeginFrame();
        m_BeganFrame = true;
    }
    if (!m_Device.IsValidState())
        return;
    m_StartTime = TimeSinceStartup();
    // The null device draws nothing: no triangle, nothing warmed.
    if (m_Device.GetRenderer() == kGfxRendererNull)
        return;
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    if (vbo == nullptr || !vbo->GetChunk(kVertexStride, kWarmupVertexCount, 0, kPrimitiveTriangleStrip, m_Chunk))
        return;
    std::memset(m_Chunk.vertexData, 0, kVertexStride * kWarmupVertexCount);
    vbo->ReleaseChunk(m_Chunk, kWarmupVertexCount, 0);
    m_Matrices.emplace(m_Device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, m_Device);
    ResetPassState();
    m_Ready = true;
}

ShaderWarmupContext::~ShaderWarmupContext()
{
    m_Matrices.reset();
    if (m_BeganFrame)
        m_Device.EndFrame();
}

void ShaderWarmupContext::ResetPassState()
{
    if (ShaderPassState* global = GetGlobalShaderPassStatePtr())
        m_PassState.CopyFrom(*global);
}

bool ShaderWarmupContext::DrawVariant(Shader& shader, ShaderDesc::Pass& pass, const ShaderKeywordSet& keywords)
{
    const ShaderDesc::RuntimeShader* runtime = shader.GetRuntimeShader();
    m_PassState.keywords = keywords;
    const ChannelAssigns* channels = pass.ApplyPass(0, runtime != nullptr ? runtime->defaultProperties : nullptr,
                                                    m_PassState, &shader, 0, nullptr, nullptr);
    if (channels == nullptr)
        return false;
    VertexFormat* format = s_WarmupFormat.Get();
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(channels->channelMask) : nullptr;
    if (DynamicVBO* vbo = m_Device.GetDynamicVBO())
        vbo->DrawChunk(m_Chunk, *channels, 159u, declaration);
    return true;
}

double ShaderWarmupContext::GetElapsedSince(double start) const
{
    return TimeSinceStartup() - start;
}
