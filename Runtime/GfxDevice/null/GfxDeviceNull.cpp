#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <cstring>

#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/SubProgramDeletion.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
template <class Base> class MemoryBuffer : public Base
{
public:
    std::vector<uint8_t> data;
};

template <class Base> std::vector<uint8_t>* AccessData(GfxBuffer* buffer)
{
    return &static_cast<MemoryBuffer<Base>*>(buffer)->data;
}

std::vector<uint8_t>* BufferData(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return nullptr;
    return buffer->GetKind() == kGfxBufferKindIndex ? AccessData<IndexBuffer>(buffer)
                                                    : AccessData<VertexBuffer>(buffer);
}

RenderSurface MakeBackBufferRecord(bool color)
{
    RenderSurface surface = {};
    surface.width = 64;
    surface.height = 64;
    surface.depth = 1;
    surface.samples = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    return surface;
}
} // namespace

GfxDeviceNull::GfxDeviceNull()
{
    m_Renderer = kGfxRendererNull;
    RenderSurface color = MakeBackBufferRecord(true);
    RenderSurface depth = MakeBackBufferRecord(false);
    SetBackBufferColorDepthSurface(&color, &depth);
    m_ActiveTargets = {};
    m_ActiveTargets.color[0] = m_BackBufferColor;
    m_ActiveTargets.depth = m_BackBufferDepth;
    m_ActiveTargets.colorCount = 1;
    m_ActiveTargets.cubemapFace = -1;
    m_Viewport = RectInt{0, 0, 64, 64};
}

GfxDeviceNull::~GfxDeviceNull()
{
    // Both release buffers through this device's DeleteBuffer.
    ReleaseDynamicVBO();
    CleanupSharedResources();
}

void GfxDeviceNull::Clear(uint32_t, const ColorRGBA&, float, uint32_t) {}

void GfxDeviceNull::SetBlendState(const DeviceBlendState*) {}
void GfxDeviceNull::SetRasterState(const DeviceRasterState*) {}
void GfxDeviceNull::SetDepthState(const DeviceDepthState*) {}
void GfxDeviceNull::SetStencilState(const DeviceStencilState*, int) {}

void GfxDeviceNull::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool GfxDeviceNull::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceNull::SetFrontFaceFlip(bool flip)
{
    m_UserFrontFaceFlip = flip;
}

void GfxDeviceNull::SetForcedCullMode(int cullMode)
{
    m_ForcedCullMode = cullMode;
}

void GfxDeviceNull::SetWireframe(bool wire)
{
    m_Wireframe = wire;
}

bool GfxDeviceNull::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceNull::SetNegativeScaleFlip(bool) {}

void GfxDeviceNull::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
}

RectInt GfxDeviceNull::GetViewport() const
{
    return m_Viewport;
}

void GfxDeviceNull::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorEnabled = true;
}

void GfxDeviceNull::DisableScissor()
{
    m_ScissorEnabled = false;
}

bool GfxDeviceNull::IsScissorEnabled() const
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceNull::GetScissorRect() const
{
    return m_Scissor;
}

void GfxDeviceNull::SetTexture(ShaderStage, int, const GfxTextureBinding*) {}
void GfxDeviceNull::SetTextureParams(TextureID, int, int, int, int, float, bool, int, int) {}
void GfxDeviceNull::SetShaders(const ShaderPassState&) {}

bool GfxDeviceNull::IsShaderStageActive(ShaderStage) const
{
    return false;
}

void GfxDeviceNull::DestroySubProgram(ShaderDesc::SubProgram* subProgram)
{
    ShaderDesc::DeleteSubProgramNow(*this, subProgram);
}

IndexBuffer* GfxDeviceNull::CreateIndexBuffer()
{
    IndexBuffer* buffer = VorlaNew<MemoryBuffer<IndexBuffer>>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

VertexBuffer* GfxDeviceNull::CreateVertexBuffer()
{
    VertexBuffer* buffer = VorlaNew<MemoryBuffer<VertexBuffer>>(kMemLabelGfxDevice);
    RegisterBuffer(buffer);
    return buffer;
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data, uint32_t)
{
    std::vector<uint8_t>* bytes = BufferData(buffer);
    if (bytes == nullptr)
        return;
    bytes->assign(size, 0);
    if (data != nullptr && size != 0)
        std::memcpy(bytes->data(), data, size);
    buffer->SetDescription(mode, label, size);
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    std::vector<uint8_t>* bytes = BufferData(buffer);
    if (bytes == nullptr)
        return nullptr;
    if (bytes->size() < offset + size) {
        bytes->resize(offset + size);
        buffer->SetDescription(buffer->GetUsageMode(), buffer->GetLabel(), bytes->size());
    }
    return bytes->data() + offset;
}

void GfxDeviceNull::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    UnregisterBuffer(buffer);
    if (buffer->GetKind() == kGfxBufferKindIndex)
        VorlaDelete(static_cast<MemoryBuffer<IndexBuffer>*>(buffer), kMemLabelGfxDevice);
    else
        VorlaDelete(static_cast<MemoryBuffer<VertexBuffer>*>(buffer), kMemLabelGfxDevice);
}

const std::vector<uint8_t>* GfxDeviceNull::GetBufferData(const GfxBuffer* buffer)
{
    return BufferData(const_cast<GfxBuffer*>(buffer));
}

void GfxDeviceNull::SetRenderTargets(const RenderTargetSetup& setup)
{
    m_ActiveTargets = setup;
    m_CurrentCubeFace = setup.cubemapFace;
}

void GfxDeviceNull::ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) {}

void GfxDeviceNull::DiscardContents(RenderSurfaceHandle surface)
{
    if (surface != nullptr)
        surface->backendByte = 2;
}

RenderSurfaceHandle GfxDeviceNull::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= m_ActiveTargets.colorCount || index >= kMaxColorRenderTargets)
        return nullptr;
    return m_ActiveTargets.color[index];
}

RenderSurfaceHandle GfxDeviceNull::GetActiveRenderDepthSurface() const
{
    return m_ActiveTargets.depth;
}

int GfxDeviceNull::GetActiveRenderTargetCount() const
{
    return m_ActiveTargets.colorCount;
}

size_t GfxDeviceNull::RenderSurfaceStructSize(bool) const
{
    return sizeof(RenderSurface);
}

bool GfxDeviceNull::CreateColorSurfacePlatform(RenderSurface*, int)
{
    return true;
}

bool GfxDeviceNull::CreateDepthSurfacePlatform(RenderSurface*, int)
{
    return true;
}

void GfxDeviceNull::DestroyRenderSurfacePlatform(RenderSurface*) {}

void GfxDeviceNull::ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask)
{
    if (surface != nullptr)
        surface->flags = (surface->flags & keepMask) | setBits;
}

void GfxDeviceNull::UploadTexture2D(TextureID, int, const uint8_t*, size_t, int, int, int, int, uint32_t, int, int) {}
void GfxDeviceNull::UploadTextureSubData2D(TextureID, const uint8_t*, size_t, int, int, int, int, int, int, int) {}
void GfxDeviceNull::UploadTextureCube(TextureID, const uint8_t*, size_t, size_t, int, int, int, uint32_t, int) {}
void GfxDeviceNull::UploadTexture3D(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t) {}
void GfxDeviceNull::DeleteTexture(TextureID) {}

bool GfxDeviceNull::IsThreadable() const
{
    return true;
}

void GfxDeviceNull::BeginFrame()
{
    m_InsideFrame = true;
}

void GfxDeviceNull::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceNull::PresentFrame()
{
    m_HasPresentedFrame = true;
}

bool GfxDeviceNull::IsValidState()
{
    return true;
}

void GfxDeviceNull::FinishRendering() {}

bool GfxDeviceNull::ReadbackImage(int, int, int, int, uint8_t*)
{
    return false;
}

bool GfxDeviceNull::ReadbackTexture(ImageView&, int, int, int, int, int, int)
{
    return false;
}

void GfxDeviceNull::GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) {}
void GfxDeviceNull::UploadConstantBuffers() {}

void GfxDeviceNull::ReloadResources()
{
    ReloadGraphicsResources(5);
}

DynamicVBO* GfxDeviceNull::CreateDynamicVBO()
{
    // One memory buffer per chunk, so headless draws keep their written geometry.
    return VorlaNew<GenericDynamicVBO>(kMemLabelGfxDevice, *this, GenericDynamicVBO::kModeBufferPerChunk, 0u, 0u);
}

void GfxDeviceNull::SetShadersThreadable(GpuProgram* const*, const GfxStageParameters*, const uint8_t* const*) {}
