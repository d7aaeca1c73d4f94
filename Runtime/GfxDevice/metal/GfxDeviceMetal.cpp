#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>

#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/SubProgramDeletion.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/settings/ScreenManager.h"

namespace {
const char* const kMetalClassNames[15] = {
    "MTLDepthStencilDescriptor",
    "MTLStencilDescriptor",
    "MTLRenderPipelineDescriptor",
    "MTLRenderPipelineColorAttachmentDescriptor",
    "MTLRenderPassDescriptor",
    "MTLRenderPassAttachmentDescriptor",
    "MTLRenderPassColorAttachmentDescriptor",
    "MTLRenderPassDepthAttachmentDescriptor",
    "MTLRenderPassStencilAttachmentDescriptor",
    "MTLSamplerDescriptor",
    "MTLVertexDescriptor",
    "MTLVertexAttributeDescriptor",
    "MTLVertexBufferLayoutDescriptor",
    "MTLTextureDescriptor",
    "MTLCompileOptions",
};

bool SameTarget(const RenderTargetSetup& a, const RenderTargetSetup& b)
{
    return std::memcmp(a.color, b.color, sizeof(a.color)) == 0 && a.depth == b.depth && a.colorCount == b.colorCount &&
           a.mipLevel == b.mipLevel && a.cubemapFace == b.cubemapFace && a.depthSlice == b.depthSlice;
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}

void InitBackBufferRecord(RenderSurfaceMetal& surface, bool color)
{
    std::memset(static_cast<void*>(&surface), 0, color ? sizeof(RenderSurfaceMetal) : sizeof(RenderSurfaceMetalDepth));
    surface.samples = 1;
    surface.depth = 1;
    surface.dimension = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.backBuffer = 1;
}

uint32_t MetalLoadAction(uint8_t action)
{
    return action == 2 ? MTLLoadActionDontCare : action == 1 ? MTLLoadActionClear : MTLLoadActionLoad;
}

GfxDeviceMetal* s_CurrentDevice = nullptr;
} // namespace

MetalBackendState& GetMetalBackendState()
{
    static MetalBackendState s_State;
    return s_State;
}

void MetalRunInAutoreleasePool(void (*function)(void*), void* argument)
{
    MTLAutoreleasePoolPush();
    function(argument);
    MTLAutoreleasePoolPop();
}

// --- creation and capabilities --------------------------------------------------------

namespace {
void FillMetalCapabilities(const MTLDevice& device)
{
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.ResetToDefaults();
    PrintfConsole("Initializing Metal device caps: %s\n", device.GetName().c_str());
    caps.rendererString = EngineString(device.GetName().c_str());
    caps.vendorString = EngineString("Apple");
    caps.versionString = EngineString("Metal");
    caps.driverVersionString = EngineString("Metal");
    caps.fixedVersionString = EngineString("Metal");
    caps.shaderCapsLevel = 30;
    caps.activeTier = 1;
    caps.requiredVertexChannels = 134;
    caps.videoMemoryMB = static_cast<float>(NextPowerOfTwo(GetPhysicalMemoryMB()) / 4);
    caps.maxAnisotropy = 16;
    caps.hasAnisoFilter = true;
    caps.maxTextureUnits = caps.maxTextureImageUnitsVS = caps.maxTextureImageUnitsCombined = 16;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 4096;
    caps.maxTextureArraySlices = 2048;
    caps.maxRenderTargets = 4;
    caps.hasMipLevelBias = caps.hasMipMaxLevel = true;
    caps.hasMultiSample = true;
    caps.hasMultiSampleResolvedContinue = true;
    caps.hasMultiSampleDepthResolve = device.SupportsFeatureSet(4);
    caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
    caps.hasTimerQuery = false;
    caps.hasMipMappedRenderTextures = true;
    for (int format = 9; format <= 12; ++format)
        caps.textureFormatSupported[format] = false;
    for (int format = 14; format <= 20; ++format)
        caps.textureFormatSupported[format] = true;
    for (int format : {30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.textureFormatSupported[format] = true;
    const bool astc = device.SupportsFeatureSet(1);
    for (int format = 48; format <= 59; ++format)
        caps.textureFormatSupported[format] = astc;
    for (int format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 22})
        caps.renderTextureFormatSupported[format] = true;
    int32_t sampleMask = 0;
    for (int count : {2, 4, 8}) {
        if (!device.RespondsToSupportsTextureSampleCount() || device.SupportsTextureSampleCount(count))
            sampleMask |= 1 << count;
    }
    for (int i = 0; i < kRenderTextureFormatCount; ++i)
        caps.sampleCountMasks[i] = caps.sampleCountMasksSRGB[i] = sampleMask;
    for (int32_t& mask : caps.depthSampleCountMasks)
        mask = sampleMask;
    caps.has3DTextures = caps.has2DArrayTextures = true;
    caps.npotSupport = caps.npotRenderTextureSupport = 2;
    caps.hasLinearColorSpace = true;
    caps.canClearPartialViewport = false;
    caps.clearsLimitedToViewport = false;
    caps.hasDepthCubeTextures = caps.hasDepthRenderTextures = caps.hasPackedDepthStencilRenderTextures = true;
    // The deferred loops: the G-buffer's targets and a depth buffer the shaders may read.
    caps.deferredRequirementA = caps.hasReadableDepthBuffer = true;
    caps.hasHalfFloatVertices = true;
    caps.vertexInputsFrom12 = true;
    caps.hasFrontToBackSortOnRequest = true;
    caps.wantsFullClearWithSkybox = true;
    caps.hasGPUSkinning = false;
    caps.isDesktopGL = false;
    caps.isES2Class = false;
}
} // namespace

GfxDevice* CreateMetalGfxDevice()
{
    MTLBundle* bundle = ShellGetMetalBundle();
    const MTLClass* classes[15];
    for (int i = 0; i < 15; ++i)
        classes[i] = bundle->ClassNamed(kMetalClassNames[i]);
    ShellInitMainDisplayRendering();
    ScreenManager* screen = GetScreenManagerPtr();
    PrintfConsole("Init: screen size %ux%u\n", screen != nullptr ? unsigned(screen->GetWidth()) : 0u,
                  screen != nullptr ? unsigned(screen->GetHeight()) : 0u);
    MTLDevice* device = ShellGetMetalDevice();
    if (device == nullptr)
        return nullptr;
    FillMetalCapabilities(*device);
    // Allocated and freed under the device's label (kMemLabelGfxDevice) alike.
    return VorlaNew<GfxDeviceMetal>(kMemLabelGfxDevice, device, classes);
}

GfxDeviceMetal::GfxDeviceMetal(MTLDevice* device, const MTLClass* const classes[15]) : m_Device(device)
{
    m_Device->Retain();
    std::copy(classes, classes + 15, m_Classes);
    std::memset(m_BoundTextures, 0, sizeof(m_BoundTextures));
    InitBackBufferRecord(m_BackColor, true);
    InitBackBufferRecord(m_BackDepth, false);
    m_BackBufferColor = &m_BackColor;
    m_BackBufferDepth = &m_BackDepth;
    m_Active = {};
    m_Active.color[0] = &m_BackColor;
    m_Active.depth = &m_BackDepth;
    m_Active.colorCount = 1;
    m_Active.cubemapFace = -1;
    m_Ring.Advance(*m_Device, true);
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_GlobalDepthBias = m_GlobalSlopeDepthBias = 0.0f;
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DefaultAttributeBuffer = NewMetalBufferChecked(*m_Device, ones, sizeof(ones));
    s_CurrentDevice = this;
    SendDeviceEvent(this, m_Renderer, kGfxDeviceEventInitialize);
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    SendDeviceEvent(this, m_Renderer, kGfxDeviceEventShutdown);
    ReleaseClearShader();
    ReleaseFinalBlitResources();
    CleanupSharedResources();
    ReleaseDynamicVBO();
    m_VertexDeclarations.ClearVertexDeclarations();
    m_Ring.ReleaseAll();
    if (m_DefaultAttributeBuffer != nullptr)
        m_DefaultAttributeBuffer->Release();
    m_DefaultAttributeBuffer = nullptr;
    for (auto& entry : m_Pipelines) {
        if (entry.second != nullptr)
            entry.second->Release();
    }
    m_Pipelines.clear();
    for (auto& entry : m_DepthStencils) {
        if (entry.second != nullptr)
            entry.second->Release();
    }
    m_DepthStencils.clear();
    EndEncoder();
    if (m_CommandBuffer != nullptr)
        m_CommandBuffer->Release();
    m_CommandBuffer = nullptr;
    ReleaseCommandBufferQueue();
    for (auto& entry : m_Samplers)
        entry.second->Release();
    m_Samplers.clear();
    ReleaseSurfaceTextures(m_BackColor);
    ReleaseSurfaceTextures(m_BackDepth);
    // The base must not free the device's own back-buffer records.
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
    if (s_CurrentDevice == this)
        s_CurrentDevice = nullptr;
    m_Device->Release();
}

// --- state ----------------------------------------------------------------------------

void GfxDeviceMetal::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
    m_TexturesDirty = true;
    // Every binding is made again at the next SetTexture.
    std::memset(m_BoundTextures, 0, sizeof(m_BoundTextures));
    for (int k = 0; k < 4; ++k) {
        m_StreamBuffers[k] = nullptr;
        m_StreamOffsets[k] = 0;
    }
    m_CurrentPipeline = nullptr;
    m_StencilRef = -1;
}

void GfxDeviceMetal::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    GfxDevice::SetInvertProjectionMatrix(invert);
    m_MatrixDirty = ~0u;
    m_RasterDirty = true;
    m_DepthStencilDirty = true;
}

void GfxDeviceMetal::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
}

bool GfxDeviceMetal::GetSRGBWrite()
{
    return m_SRGBWrite;
}

bool GfxDeviceMetal::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceMetal::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    m_RasterDirty = true;
}

void GfxDeviceMetal::DestroySubProgram(ShaderDesc::SubProgram* subProgram)
{
    // A direct device: nothing queued can still use the variant.
    ShaderDesc::DeleteSubProgramNow(*this, subProgram);
}

void GfxDeviceMetal::ReloadResources() {}

bool GfxDeviceMetal::IsThreadable() const
{
    return true;
}

bool GfxDeviceMetal::IsValidState()
{
    return true;
}

void GfxDeviceMetal::FinishRendering() {}

void* GfxDeviceMetal::GetNativeDevicePointer()
{
    return m_Device;
}

bool GfxDeviceMetal::SetActiveDisplay(int)
{
    return true;
}

int GfxDeviceMetal::GetFramePresentMode() const
{
    return 1;
}

// --- viewport and scissor -------------------------------------------------------------

RectInt GfxDeviceMetal::FlipForBackBuffer(const RectInt& rect) const
{
    RectInt result = rect;
    const RenderSurface* color = m_Active.color[0];
    if (color != nullptr && color->backBuffer)
        FlipRectVertically(result, color->height);
    return result;
}

void GfxDeviceMetal::ApplyViewportAndScissor()
{
    if (m_Encoder == nullptr)
        return;
    m_Encoder->SetViewport(MTLViewport{double(m_Viewport.x), double(m_Viewport.y), double(m_Viewport.width),
                                       double(m_Viewport.height), 0.0, 1.0});
    m_Encoder->SetScissorRect(MTLScissorRect{m_Scissor.x, m_Scissor.y, m_Scissor.width, m_Scissor.height});
}

void GfxDeviceMetal::SetViewport(const RectInt& rect)
{
    m_UserViewport = rect;
    m_Viewport = FlipForBackBuffer(rect);
    if (m_RenderPassOpen)
        ApplyViewportAndScissor();
}

RectInt GfxDeviceMetal::GetViewport() const
{
    return m_UserViewport;
}

void GfxDeviceMetal::SetScissorRect(const RectInt& rect)
{
    m_UserScissor = rect;
    m_Scissor = FlipForBackBuffer(rect);
    if (m_RenderPassOpen)
        ApplyViewportAndScissor();
}

void GfxDeviceMetal::DisableScissor()
{
    const RenderSurface* color = m_Active.color[0];
    m_Scissor = RectInt{0, 0, color != nullptr ? color->width : 0, color != nullptr ? color->height : 0};
    m_UserScissor = m_Scissor;
    if (m_RenderPassOpen)
        ApplyViewportAndScissor();
}

bool GfxDeviceMetal::IsScissorEnabled() const
{
    return false;
}

RectInt GfxDeviceMetal::GetScissorRect() const
{
    return m_UserScissor;
}

// --- frames ---------------------------------------------------------------------------

void GfxDeviceMetal::MakeCommandBuffer()
{
    MTLCommandQueue* queue = ShellGetMetalCommandQueue();
    if (m_CommandBuffer != nullptr || queue == nullptr)
        return;
    m_CommandBuffer = queue->CommandBuffer();
    m_CommandBuffer->Retain();
    m_CommandBuffer->Enqueue();
    queue->Retain();
    m_CommandBufferQueue = queue;
}

void GfxDeviceMetal::ReleaseCommandBufferQueue()
{
    if (m_CommandBufferQueue != nullptr)
        m_CommandBufferQueue->Release();
    m_CommandBufferQueue = nullptr;
}

void GfxDeviceMetal::Commit(bool wait)
{
    MTLCommandBuffer* buffer = m_CommandBuffer;
    if (buffer == nullptr)
        return;
    m_CommandBuffer = nullptr;
    const uint32_t frame = GetMetalBackendState().frameCounter.load();
    buffer->AddCompletedHandler(
        [frame](MTLCommandBuffer*) { GetMetalBackendState().completedFrameCounter.store(frame); });
    buffer->Commit();
    if (wait)
        buffer->WaitUntilCompleted();
    buffer->Release();
    ReleaseCommandBufferQueue();
}

void GfxDeviceMetal::TrimAndCommit(bool wait)
{
    m_Ring.Trim();
    Commit(wait);
}

void GfxDeviceMetal::CommitAndRenew(bool wait)
{
    EndEncoder();
    TrimAndCommit(wait);
    MakeCommandBuffer();
}

void GfxDeviceMetal::BeginFrame()
{
    const uint32_t frame = GetMetalBackendState().frameCounter.load();
    if (m_BackBufferFrame != int64_t(frame)) {
        MetalShellStartFrameRendering();
        if (RenderSurfaceHandle color = ShellGetMainDisplayColorSurface())
            CopyRenderSurfaceDesc(&m_BackColor, GetRealRenderSurface(color));
        if (RenderSurfaceHandle depth = ShellGetMainDisplayDepthSurface())
            CopyRenderSurfaceDesc(&m_BackDepth, GetRealRenderSurface(depth));
        m_BackBufferFrame = frame;
    }
    m_InsideFrame = true;
    MakeCommandBuffer();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

void GfxDeviceMetal::PresentFrame()
{
    EndRenderPass();
    VorlaFrameStats stats = {};
    const GfxDeviceStats::Counters& counters = m_Stats.counters;
    stats.values[7] = uint64_t(counters.totals[0]);
    stats.values[8] = uint64_t(counters.totals[1]);
    stats.drawCalls = counters.draw.calls;
    stats.value10 = uint64_t(counters.totals[2]);
    stats.ranges = counters.draw.batches;
    stats.primitives = counters.draw.triangles;
    stats.vertices = counters.draw.vertices;
    stats.value11 = uint64_t(counters.dynamicBatchTime);
    ShellCallbackPresent(&stats);
    InvalidateState();
    MetalShellEndFrameRendering();
    TrimAndCommit(false);

    // The next frame: a new command buffer on the back buffer, cleared when first drawn.
    GetMetalBackendState().frameCounter.fetch_add(1, std::memory_order_seq_cst);
    MakeCommandBuffer();
    GetUnderlyingGfxDevice().SetBackBufferColorDepthSurface(ShellGetMainDisplayColorSurface(),
                                                            ShellGetMainDisplayDepthSurface());
    m_BackColor.backendByte = 1;
    m_BackDepth.backendByte = 1;
    if (GetGraphicsCapabilities().hasMultiSampleDepthResolve) {
        m_BackColor.deviceFlags &= ~kMetalSurfaceResolvedFlag;
        m_BackDepth.deviceFlags &= ~kMetalSurfaceResolvedFlag;
    }
    // Binds from the surfaces: their pending actions go into the setup and are reset.
    RenderTargetSetup setup = {};
    setup.color[0] = &m_BackColor;
    setup.depth = &m_BackDepth;
    setup.colorCount = 1;
    setup.cubemapFace = -1;
    setup.colorLoadAction[0] = m_BackColor.backendByte;
    setup.colorStoreAction[0] = m_BackColor.clientByte;
    setup.depthLoadAction = m_BackDepth.backendByte;
    setup.depthStoreAction = m_BackDepth.clientByte;
    m_BackColor.backendByte = m_BackColor.clientByte = 0;
    m_BackDepth.backendByte = m_BackDepth.clientByte = 0;
    SetRenderTargets(setup);
    m_Ring.Advance(*m_Device, true);
}

// --- render targets and passes --------------------------------------------------------

void GfxDeviceMetal::SetRenderTargets(const RenderTargetSetup& setup)
{
    if (SameTarget(setup, m_Active)) {
        // The open encoder is kept; a pass not yet opened takes the new actions, so that
        // the clear asked for after present is not lost.
        if (!m_RenderPassOpen) {
            std::memcpy(m_Active.colorLoadAction, setup.colorLoadAction, sizeof(setup.colorLoadAction));
            std::memcpy(m_Active.colorStoreAction, setup.colorStoreAction, sizeof(setup.colorStoreAction));
            m_Active.depthLoadAction = setup.depthLoadAction;
            m_Active.depthStoreAction = setup.depthStoreAction;
            m_Active.flags = setup.flags;
        }
        return;
    }
    ++m_Stats.counters.renderTargetChanges;
    InvalidateState();
    if (GetGraphicsCapabilities().hasMultiSampleResolvedContinue) {
        for (int i = 0; i < std::min(m_Active.colorCount, kMaxColorRenderTargets); ++i) {
            RenderSurfaceMetal* old = static_cast<RenderSurfaceMetal*>(m_Active.color[i]);
            if (old != nullptr && old->samples >= 2 && (i >= setup.colorCount || setup.color[i] != old))
                old->deviceFlags &= ~kMetalSurfaceResolvedFlag;
        }
        RenderSurfaceMetal* oldDepth = static_cast<RenderSurfaceMetal*>(m_Active.depth);
        if (oldDepth != nullptr && oldDepth->samples >= 2 && setup.depth != oldDepth)
            oldDepth->deviceFlags &= ~kMetalSurfaceResolvedFlag;
    }
    EndRenderPass();
    m_Active = setup;
    const RenderSurface* color = m_Active.color[0];
    const int mip = std::clamp(m_Active.mipLevel, 0, 30);
    const RectInt full{0, 0, color != nullptr ? color->width >> mip : 0, color != nullptr ? color->height >> mip : 0};
    m_Viewport = m_Scissor = m_UserViewport = m_UserScissor = full;
}

void GfxDeviceMetal::OpenRenderPass(uint32_t clearFlags, const ColorRGBA& clearColor, float clearDepth,
                                    uint32_t clearStencil)
{
    if (m_RenderPassOpen)
        return;
    MakeCommandBuffer();
    if (m_CommandBuffer == nullptr)
        return;
    RenderSurfaceMetal* color0 = static_cast<RenderSurfaceMetal*>(m_Active.color[0]);
    int slice;
    if (color0 != nullptr && (color0->dimension == 3 || color0->dimension == 5))
        slice = std::max(m_Active.depthSlice, 0);
    else
        slice = std::clamp(m_Active.cubemapFace, 0, 5);
    MTLRenderPassDescriptor* pass = new MTLRenderPassDescriptor();
    auto place = [slice](MTLRenderPassAttachmentDescriptor& a, MTLTexture* texture) {
        a.texture.Reset(texture);
        if (texture->GetTextureType() == MTLTextureType3D)
            a.depthPlane = slice;
        else
            a.slice = slice;
    };
    const int count = std::clamp(m_Active.colorCount, 0, kMaxColorRenderTargets);
    for (int i = 0; i < count; ++i) {
        RenderSurfaceMetal* surface = static_cast<RenderSurfaceMetal*>(m_Active.color[i]);
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        MTLRenderPassColorAttachmentDescriptor* a = new MTLRenderPassColorAttachmentDescriptor();
        MTLTexture* texture = surface->texture;
        MTLTexture* resolveTarget = nullptr;
        if (surface->samples >= 2 && surface->secondTexture != nullptr) {
            if (surface->deviceFlags & kMetalSurfaceResolvedFlag)
                texture = surface->secondTexture;
            else
                resolveTarget = surface->secondTexture;
        }
        place(*a, texture);
        a->clearColor = MTLClearColor{clearColor.r, clearColor.g, clearColor.b, clearColor.a};
        a->level = m_Active.mipLevel;
        a->loadAction =
            (clearFlags & kGfxClearColor) ? MTLLoadActionClear : MetalLoadAction(m_Active.colorLoadAction[i]);
        if (resolveTarget != nullptr) {
            a->storeAction = MTLStoreActionMultisampleResolve;
            a->resolveTexture.Reset(resolveTarget);
        } else {
            a->storeAction = m_Active.colorStoreAction[i] == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        }
        pass->colorAttachments[i] = MTLRef<MTLRenderPassColorAttachmentDescriptor>::Adopt(a);
    }

    RenderSurfaceMetalDepth* depth = static_cast<RenderSurfaceMetalDepth*>(m_Active.depth);
    const bool canResolveDepth = GetGraphicsCapabilities().hasMultiSampleDepthResolve;
    if (depth != nullptr) {
        const bool resolved = (depth->deviceFlags & kMetalSurfaceResolvedFlag) != 0;
        if (depth->samples >= 2 && resolved && depth->resolvedDepth == nullptr)
            MakeResolvedDepthTextures(*depth);
        if (depth->samples >= 2)
            m_Active.depthStoreAction = 1;
        MTLTexture* depthTexture = resolved && depth->resolvedDepth != nullptr ? depth->resolvedDepth : depth->texture;
        if (depthTexture != nullptr) {
            MTLRenderPassDepthAttachmentDescriptor* a = new MTLRenderPassDepthAttachmentDescriptor();
            place(*a, depthTexture);
            a->clearDepth = clearDepth;
            a->loadAction =
                (clearFlags & kGfxClearDepth) ? MTLLoadActionClear : MetalLoadAction(m_Active.depthLoadAction);
            a->storeAction = m_Active.depthStoreAction == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
            if (depth->resolvedDepth != nullptr && !resolved && canResolveDepth) {
                a->storeAction = MTLStoreActionMultisampleResolve;
                a->resolveTexture.Reset(depth->resolvedDepth);
            }
            pass->depthAttachment = MTLRef<MTLRenderPassDepthAttachmentDescriptor>::Adopt(a);
        }
        MTLTexture* stencil =
            resolved && depth->resolvedStencil != nullptr ? depth->resolvedStencil : depth->secondTexture;
        if (stencil != nullptr) {
            MTLRenderPassStencilAttachmentDescriptor* a = new MTLRenderPassStencilAttachmentDescriptor();
            place(*a, stencil);
            a->clearStencil = clearStencil;
            a->loadAction =
                (clearFlags & kGfxClearStencil) ? MTLLoadActionClear : MetalLoadAction(m_Active.depthLoadAction);
            a->storeAction = m_Active.depthStoreAction == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
            if (depth->resolvedStencil != nullptr && resolved && canResolveDepth)
                a->loadAction = MTLLoadActionClear;
            pass->stencilAttachment = MTLRef<MTLRenderPassStencilAttachmentDescriptor>::Adopt(a);
        }
    }

    m_Encoder = m_CommandBuffer->RenderCommandEncoderWithDescriptor(pass);
    if (m_Encoder == nullptr) {
        pass->Release();
        return;
    }
    m_Encoder->Retain();
    m_PassDescriptor = pass;
    m_RenderPassOpen = true;
    ApplyViewportAndScissor();
}

void GfxDeviceMetal::EndEncoder()
{
    if (m_Encoder != nullptr) {
        m_Encoder->EndEncoding();
        m_Encoder->Release();
        m_Encoder = nullptr;
        if (m_PassDescriptor != nullptr)
            m_PassDescriptor->Release();
        m_PassDescriptor = nullptr;
        RenderSurfaceMetal* color0 = static_cast<RenderSurfaceMetal*>(m_Active.color[0]);
        const int32_t mips = kSurfaceCreateMipmap | kSurfaceCreateAutoGenMips;
        if (color0 != nullptr && color0->texture != nullptr && (color0->flags & mips) == mips &&
            m_CommandBuffer != nullptr) {
            MTLBlitCommandEncoder* blit = m_CommandBuffer->BlitCommandEncoder();
            blit->GenerateMipmapsForTexture(color0->texture);
            blit->EndEncoding();
        }
    }
    m_RenderPassOpen = false;
}

void GfxDeviceMetal::EndRenderPass()
{
    EndEncoder();
    // The back buffer is the target again, alone: stale entries would mix old targets
    // into later passes.
    m_Active.color[0] = &m_BackColor;
    for (int i = 1; i < kMaxColorRenderTargets; ++i)
        m_Active.color[i] = nullptr;
    m_Active.colorCount = 1;
    m_Active.depth = &m_BackDepth;
    m_Active.mipLevel = 0;
    m_Viewport = m_Scissor = RectInt{0, 0, m_BackColor.width, m_BackColor.height};
}

void GfxDeviceMetal::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    if (!m_RenderPassOpen) {
        // Through the load actions of a new pass on the whole attachments.
        OpenRenderPass(clearFlags, color, depth, stencil);
        return;
    }
    if (EnsureClearShader()) {
        DrawClearQuad(clearFlags, color, stencil);
        return;
    }
    // Without the clear shader the pass restarts on the same targets, clearing through
    // load actions and keeping what is not cleared.
    EndEncoder();
    std::memset(m_Active.colorLoadAction, 0, sizeof(m_Active.colorLoadAction));
    m_Active.depthLoadAction = 0;
    OpenRenderPass(clearFlags, color, depth, stencil);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_Active.color[index] : nullptr;
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface() const
{
    return m_Active.depth;
}

int GfxDeviceMetal::GetActiveRenderTargetCount() const
{
    return m_Active.colorCount;
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle surface)
{
    if (surface != nullptr)
        surface->backendByte = 2;
}

void GfxDeviceMetal::ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask)
{
    if (surface == nullptr)
        return;
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(GetRealRenderSurface(surface));
    metal->deviceFlags = (metal->deviceFlags & keepMask) | setBits;
}

void GfxDeviceMetal::CopyRenderSurfaceContents(RenderSurfaceHandle, RenderSurfaceHandle destination)
{
    EndEncoder();
    RenderSurfaceMetal* source = static_cast<RenderSurfaceMetal*>(m_Active.depth);
    RenderSurfaceMetal* target = static_cast<RenderSurfaceMetal*>(destination);
    MakeCommandBuffer();
    if (source == nullptr || target == nullptr || source->texture == nullptr || target->texture == nullptr ||
        m_CommandBuffer == nullptr)
        return;
    MTLBlitCommandEncoder* blit = m_CommandBuffer->BlitCommandEncoder();
    blit->CopyFromTexture(source->texture, 0, 0, MTLOrigin{}, MTLSize{source->width, source->height, 1},
                          target->texture, 0, 0, MTLOrigin{});
    blit->EndEncoding();
}
