#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceDrawingState.h"
#include "Runtime/GfxDevice/GfxDeviceEvents.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurfaceOwners.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/settings/PlayerSettings.h"

GfxDevice* g_GfxDevice = nullptr;

namespace {
GfxDevice* s_RealGfxDevice = nullptr;
// Set by the render thread and the main thread in turn (context hand-over), read by both.
std::atomic<std::thread::id> s_RealGfxDeviceOwner;
int s_GfxThreadingMode = 0;
std::atomic<int32_t> s_TextureIDCounter{10};
std::atomic<int32_t> s_ComputeBufferIDCounter{0};

const uint32_t kDirtyWorldView = 1;
const uint32_t kDirtyWorldViewProj = 2;
const uint32_t kDirtyProjection = 4;

uint32_t DefaultBufferVertexCount(uint32_t v)
{
    uint32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

GfxDevice::GfxDevice()
    : m_MatrixDirty(0), m_InsideFrame(false), m_Recording(false), m_StateByte(false), m_StateBlock{-1, 0, 0, 0},
      m_DefaultVertexBuffers{nullptr, nullptr}, m_DefaultVertexBufferCounts{0, 0}, m_GlobalDepthBias(0.0f),
      m_GlobalSlopeDepthBias(0.0f), m_DeviceStateValue2(0), m_InvertProjection(false), m_UserFrontFaceFlip(false),
      m_ForcedCullMode(-1), m_Renderer(kGfxRendererNull), m_DeviceStateValue(0), m_StateWord(0),
      m_BackBufferColor(nullptr), m_BackBufferDepth(nullptr), m_DynamicVBO(nullptr), m_GlobalStencilBits(0),
      m_CurrentCubeFace(-1), m_StereoMode(0), m_HasPresentedFrame(false),
      m_Immediate(VorlaNew<ImmediateModeState>(kMemLabelGfxDevice)),
      m_GeometryBatch(VorlaNew<GeometryBatchState>(kMemLabelGfxDevice)),
      m_GeometryJobs(VorlaNew<GeometryJobState>(kMemLabelGfxDevice))
{
    m_WorldViewMatrix.SetIdentity();
    for (int i = 0; i < kShaderStageCount; ++i)
        m_StageParameters[i] = &m_StageParameterRecords[i];
    for (GfxBufferListNode*& head : m_BufferLists)
        head = VorlaNew<GfxBufferListNode>(kMemLabelGfxDevice);
}

GfxDevice::~GfxDevice()
{
    SyncAllGeometryJobs();
    ReleaseDynamicVBO();
    DestroyDrawingServices();
    // The back-buffer records are plain copies made by SetBackBufferColorDepthSurface.
    if (m_BackBufferColor != nullptr)
        VORLA_FREE(kMemLabelGfxDevice, m_BackBufferColor);
    if (m_BackBufferDepth != nullptr)
        VORLA_FREE(kMemLabelGfxDevice, m_BackBufferDepth);
    for (GfxBufferListNode*& head : m_BufferLists) {
        while (head->IsInList())
            head->next->RemoveFromList();
        VorlaDelete(head, kMemLabelGfxDevice);
        head = nullptr;
    }
}

VertexBuffer* GfxDevice::GetDefaultVertexBuffer(int which, int minimumVertices, uint32_t* stride)
{
    if (stride != nullptr)
        *stride = 8;
    if (which < 0 || which > 1)
        return nullptr;
    if (m_DefaultVertexBuffers[which] == nullptr) {
        m_DefaultVertexBuffers[which] = CreateVertexBuffer();
        if (m_DefaultVertexBuffers[which] == nullptr)
            return nullptr;
    }
    const uint32_t needed = static_cast<uint32_t>(minimumVertices > 1 ? minimumVertices : 1);
    if (m_DefaultVertexBufferCounts[which] < needed) {
        const uint32_t count = DefaultBufferVertexCount(needed);
        const uint32_t first = which == 0 ? 0xFFFFFFFFu : 0x00FF0000u;
        const uint32_t second = which == 0 ? 0u : 0x000000FFu;
        uint32_t* words = static_cast<uint32_t*>(VORLA_MALLOC(kMemLabelTempAlloc, count * 8));
        for (uint32_t i = 0; i < count; ++i) {
            words[i * 2] = first;
            words[i * 2 + 1] = second;
        }
        UpdateBuffer(m_DefaultVertexBuffers[which], 0, 0, count * 8, words, 0);
        VORLA_FREE(kMemLabelTempAlloc, words);
        m_DefaultVertexBufferCounts[which] = count;
    }
    return m_DefaultVertexBuffers[which];
}

DynamicVBO* GfxDevice::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = CreateDynamicVBO();
    return m_DynamicVBO;
}

void GfxDevice::ReleaseDynamicVBO()
{
    // Its buffers go through DeleteBuffer: back-ends release it in their own destructor,
    // while their buffer operations still run.
    if (m_DynamicVBO != nullptr)
        VorlaDelete(m_DynamicVBO, kMemLabelGfxDevice);
    m_DynamicVBO = nullptr;
}

void GfxDevice::DestroyDrawingServices()
{
    VorlaDelete(m_Immediate, kMemLabelGfxDevice);
    VorlaDelete(m_GeometryBatch, kMemLabelGfxDevice);
    VorlaDelete(m_GeometryJobs, kMemLabelGfxDevice);
    m_Immediate = nullptr;
    m_GeometryBatch = nullptr;
    m_GeometryJobs = nullptr;
}

void GfxDevice::RegisterBuffer(GfxBuffer* buffer)
{
    GfxBufferListNode* head = m_BufferLists[buffer->GetKind() == kGfxBufferKindIndex ? 1 : 0];
    if (head->next == buffer)
        return;
    if (buffer->IsInList())
        buffer->RemoveFromList();
    buffer->InsertAfter(head);
}

void GfxDevice::UnregisterBuffer(GfxBuffer* buffer)
{
    if (buffer->IsInList())
        buffer->RemoveFromList();
}

int GfxDevice::CountRegisteredBuffers(GfxBufferKind kind) const
{
    const GfxBufferListNode* head = m_BufferLists[kind == kGfxBufferKindIndex ? 1 : 0];
    int count = 0;
    for (const GfxBufferListNode* node = head->next; node != head; node = node->next)
        ++count;
    return count;
}

RenderSurfaceHandle GfxDevice::CreateRenderSurfaceAlias(TextureID newTextureID, RenderSurfaceHandle source)
{
    RenderSurface* copy = AllocRenderSurface(source->colorSurface != 0);
    CopyRenderSurfaceDesc(copy, source);
    const TextureID old = copy->textureID;
    copy->textureID = newTextureID;
    AliasRenderSurface(copy, old);
    return copy;
}

void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    // Every texture object but procedural ones goes up again.
    if (flags & 4)
        GfxDeviceEvents::TextureReload().Invoke();
    if (flags & 2)
        ErrorString("Cannot reload shaders on this platform");
    // Render textures give their surfaces back (they are made again on their next use);
    // the back buffer becomes the target first.
    if (flags & 1)
        GfxDeviceEvents::RenderTextureRelease().Invoke();
}

void GfxDevice::FlipRectVertically(RectInt& rect, int targetHeight)
{
    const int a = targetHeight - rect.y - rect.height;
    const int b = targetHeight - rect.y;
    const int newY = std::max(0, std::min(a, b));
    const int newHeight = std::max(0, std::max(a, b) - newY);
    rect.y = newY;
    rect.height = newHeight;
}

void GfxDevice::CleanupSharedResources()
{
    // The immediate-mode buffers; the record itself lives as long as the device.
    for (GfxBuffer** buffer : {reinterpret_cast<GfxBuffer**>(&m_Immediate->vertexBuffer),
                               reinterpret_cast<GfxBuffer**>(&m_Immediate->quadIndexBuffer)}) {
        if (*buffer != nullptr)
            DeleteBuffer(*buffer);
        *buffer = nullptr;
    }
    m_Immediate->write = nullptr;
    for (int i = 0; i < 2; ++i) {
        if (m_DefaultVertexBuffers[i] != nullptr) {
            DeleteBuffer(m_DefaultVertexBuffers[i]);
            m_DefaultVertexBuffers[i] = nullptr;
            m_DefaultVertexBufferCounts[i] = 0;
        }
    }
}

void GfxDevice::InvalidateState()
{
    m_UserFrontFaceFlip = false;
    m_ForcedCullMode = -1;
    m_Immediate->ResetCurrentVertex();
}

void GfxDevice::BeforePluginEvent()
{
    InvalidateState();
}

void GfxDevice::AfterPluginEvent()
{
    InvalidateState();
}

int GfxDevice::GetContextLevel() const
{
    return 0;
}

void GfxDevice::SetCapsOverrideValue(int value)
{
    GetGraphicsCapabilities().deviceValue0 = value;
}

void GfxDevice::SetDeviceStateValue(int value)
{
    m_DeviceStateValue = value;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    m_InvertProjection = invert;
    m_BuiltinParamValues.AccessVectorParam(kShaderVecProjectionParams).x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.AccessMatrixParam(kShaderMatProj);
    projection.Get(1, 1) = -projection.Get(1, 1);
    projection.Get(1, 3) = -projection.Get(1, 3);
    UpdateViewProjectionMatrix();
}

void GfxDevice::BlendBarrier() {}

void GfxDevice::SetDeviceStateValue2(int value)
{
    m_DeviceStateValue2 = value;
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& world, uint32_t transformType)
{
    SetWorldMatrix(world);
    SetNegativeScaleFlip((transformType & 4) != 0);
}

VORLA_DRAW_PATH void GfxDevice::SetWorldMatrix(const Matrix4x4f& world)
{
    m_WorldMatrix = world;
    m_MatrixDirty |= kDirtyWorldView;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& view)
{
    m_MatrixDirty |= kDirtyWorldView | kDirtyWorldViewProj;
    m_BuiltinParamValues.SetMatrixParam(kShaderMatView, view);
    Matrix4x4f inverse;
    view.Invert(inverse);
    m_BuiltinParamValues.SetMatrixParam(kShaderMatInvView, inverse);
    m_WorldMatrix.SetIdentity();
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& projection)
{
    m_ProjectionMatrix = projection;
    Matrix4x4f& device = m_BuiltinParamValues.AccessMatrixParam(kShaderMatProj);
    device = projection;
    const GfxDevice* real = GetUnderlyingGfxDevicePtr();
    if (real == nullptr)
        real = this;
    real->CalculateDeviceProjectionMatrix(device, GetGraphicsCapabilities().usesOpenGLTextureCoords,
                                          m_InvertProjection);
    m_MatrixDirty |= kDirtyProjection;
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatViewProj, m_BuiltinParamValues.GetMatrixParam(kShaderMatProj) *
                                                                m_BuiltinParamValues.GetMatrixParam(kShaderMatView));
}

VORLA_DRAW_PATH const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_MatrixDirty & (kDirtyWorldView | kDirtyWorldViewProj)) {
        MultiplyMatrices4x4(m_BuiltinParamValues.GetMatrixParam(kShaderMatView), m_WorldMatrix, m_WorldViewMatrix);
        m_MatrixDirty &= ~(kDirtyWorldView | kDirtyWorldViewProj);
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() const
{
    return m_WorldMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView);
}

const Matrix4x4f& GfxDevice::GetProjectionMatrix() const
{
    return m_ProjectionMatrix;
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj);
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY) const
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY) {
        for (int c = 0; c < 4; ++c)
            m.Get(1, c) = -m.Get(1, c);
    }
    // Clip depth -w..w becomes 0..w.
    for (int c = 0; c < 4; ++c)
        m.Get(2, c) = 0.5f * m.Get(2, c) + 0.5f * m.Get(3, c);
}

void GfxDevice::SetShadersFromPass(const ThreadSharedObject& sharedValues)
{
    // The shared values of a pass are its pass state.
    SetShaders(reinterpret_cast<const ShaderPassState&>(sharedValues));
}

void GfxDevice::SetRendererProperties(const ShaderPassState& pass, const ShaderPropertySheet& rendererSheet)
{
    ShaderPassState values(kMemLabelTempAlloc);
    values.keywords = pass.keywords;
    values.properties = rendererSheet;
    values.applyStencilState = pass.applyStencilState;
    SetShaders(values);
}

GpuProgram* GfxDevice::CreateGpuProgram(int programType, const void* data, size_t size, void* output)
{
    // Every device creates its programs through the program factory, which fills the
    // caller's output; a request without one makes no program.
    if (output == nullptr)
        return nullptr;
    return ::CreateGpuProgram(programType, static_cast<const char*>(data), size,
                              *static_cast<GpuProgramCreateOutput*>(output));
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    DeleteGpuProgram(program);
}

void GfxDevice::UpdateConstantBuffer(int32_t, uint32_t, const void*) {}
IndexBuffer* GfxDevice::CreateIndexBuffer()
{
    return nullptr;
}
VertexBuffer* GfxDevice::CreateVertexBuffer()
{
    return nullptr;
}
void GfxDevice::UpdateBuffer(GfxBuffer*, int, int, size_t, const void*, uint32_t) {}
void* GfxDevice::BeginBufferWrite(GfxBuffer*, size_t, size_t)
{
    return nullptr;
}
void GfxDevice::EndBufferWrite(GfxBuffer*, size_t) {}
void GfxDevice::DeleteBuffer(GfxBuffer*) {}
VertexDeclaration* GfxDevice::GetVertexDeclaration(const VertexChannelsInfo&)
{
    return nullptr;
}
void GfxDevice::DrawBuffers(GfxBuffer*, const VertexStreamSource*, int, const DrawBuffersRange*, int,
                            VertexDeclaration*, const ChannelAssigns&)
{
}
void GfxDevice::ExecuteAsyncJobs()
{
    for (JobGroupHandle& job : m_GeometryJobs->asyncJobs) {
        if (!job.IsEmpty())
            WaitForJobGroup(job);
    }
    m_GeometryJobs->asyncJobs.clear();
    // With graphics jobs, vertex declarations made on job threads wait for this point.
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    if (settings != nullptr && settings->m_GraphicsJobs)
        MergePendingVertexDeclarations();
}

void GfxDevice::QueueAsyncJob(const JobGroupHandle& job)
{
    m_GeometryJobs->asyncJobs.push_back(job);
}

int GfxDevice::CountQueuedAsyncJobs() const
{
    return static_cast<int>(m_GeometryJobs->asyncJobs.size());
}

void GfxDevice::AddSetPassCallStat()
{
    ++m_Stats.counters.setPassCalls;
}

// Shared data handed to the device is released where the device runs; the last
// reference frees it.
static void ReleaseSharedReference(ThreadSharedObject* data)
{
    if (data != nullptr)
        data->Release();
}

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data)
{
    ReleaseSharedReference(data);
}
void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data)
{
    ReleaseSharedReference(data);
}
void GfxDevice::ReleaseAsyncCommandHeader(ThreadSharedObject* data)
{
    ReleaseSharedReference(data);
}
GPUSkinPoseBuffer* GfxDevice::CreateGPUSkinPoseBuffer()
{
    return nullptr;
}
void GfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer*) {}
void GfxDevice::UpdateSkinPoseBuffer(GPUSkinPoseBuffer*, const Matrix4x4f*, int) {}
void GfxDevice::SkinOnGPU(const VertexStreamSource&, GfxBuffer*, GPUSkinPoseBuffer*, GfxBuffer*, int, int, uint32_t,
                          bool)
{
}

RenderSurfaceHandle GfxDevice::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, int dimension, int colorFormat, uint32_t createFlags)
{
    RenderSurface* surface = AllocRenderSurface(true);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = depth;
    surface->dimension = dimension;
    surface->flags = static_cast<int32_t>(createFlags);
    surface->backBuffer = 0;
    if (!CreateColorSurfacePlatform(surface, colorFormat))
        surface->flags |= kSurfaceCreateNeverUsed;
    return surface;
}

RenderSurfaceHandle GfxDevice::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        int dimension, int depthFormat, uint32_t createFlags)
{
    RenderSurface* surface = AllocRenderSurface(false);
    surface->textureID = texture;
    surface->width = width;
    surface->height = height;
    surface->samples = samples;
    surface->depth = 1;
    surface->dimension = dimension;
    surface->flags = static_cast<int32_t>(createFlags);
    if (!CreateDepthSurfacePlatform(surface, depthFormat))
        surface->flags |= kSurfaceCreateNeverUsed;
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().ExecuteAsyncJobs();
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

void GfxDevice::ResolveDepthIntoTexture(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::IgnoreNextUnresolveOnActiveTargets() {}
void GfxDevice::IgnoreNextUnresolveOnSurface(RenderSurfaceHandle) {}

int GfxDevice::GetCurrentTargetWidth() const
{
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int GfxDevice::GetCurrentTargetHeight() const
{
    RenderSurfaceHandle surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

RenderSurfaceHandle GfxDevice::GetBackBufferColorSurface()
{
    return m_BackBufferColor;
}

RenderSurfaceHandle GfxDevice::GetBackBufferDepthSurface()
{
    return m_BackBufferDepth;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (color != nullptr) {
        if (m_BackBufferColor == nullptr)
            m_BackBufferColor = AllocRenderSurface(true);
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr) {
        if (m_BackBufferDepth == nullptr)
            m_BackBufferDepth = AllocRenderSurface(false);
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurface* GfxDevice::AllocRenderSurface(bool color)
{
    const size_t size = RenderSurfaceStructSize(color);
    RenderSurface* surface = static_cast<RenderSurface*>(VORLA_MALLOC_ALIGNED(kMemLabelGfxDevice, size, 16));
    std::memset(static_cast<void*>(surface), 0, size);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::DeallocRenderSurface(RenderSurface* surface)
{
    VORLA_FREE(kMemLabelGfxDevice, surface);
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const
{
    std::memcpy(static_cast<void*>(destination), source, RenderSurfaceStructSize(source->colorSurface != 0));
}

void GfxDevice::AliasRenderSurface(RenderSurface*, TextureID) {}

bool GfxDevice::IsRenderTargetSizeSupported(int width, int height, int, int) const
{
    const int maximum = GetGraphicsCapabilities().maxRenderTextureSize;
    return width <= maximum && height <= maximum;
}

TextureID GfxDevice::AllocateTextureID()
{
    return s_TextureIDCounter.fetch_add(1) + 1;
}

void GfxDevice::FreeTextureID(TextureID) {}

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int)
{
    // The map holds the native object for ids without a back-end record; a back-end that
    // keeps records replaces the record's native object in its own override.
    void* existing = TextureHandleMap::Lookup(texture);
    if (existing != nullptr)
        TextureHandleMap::Erase(texture);
    TextureHandleMap::Insert(texture, reinterpret_cast<void*>(nativeTexture));
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    TextureHandleMap::Erase(texture);
}

void GfxDevice::UploadTexture2DArray(TextureID, const uint8_t*, size_t, int, int, int, int, int, uint32_t, int) {}
void GfxDevice::CopyTexture(TextureID, TextureID) {}
void GfxDevice::CopyTextureElement(TextureID, int, int, int, TextureID, int, int, int) {}
void GfxDevice::CopyTextureRegion(TextureID, int, int, int, int, int, int, int, TextureID, int, int, int, int, int) {}

void GfxDevice::CreateSparseTexture(TextureID, int, int, int, int, int, int tileSize[2])
{
    tileSize[0] = 1;
    tileSize[1] = 1;
}

void GfxDevice::UploadSparseTextureTile(TextureID, int, int, int, const uint8_t*, size_t, int) {}
void GfxDevice::MergePendingVertexDeclarations() {}

void GfxDevice::PresentFrameForDisplay(const void*)
{
    PresentFrame();
}

void GfxDevice::BeginDynamicVBOFrame(uint32_t frameIndex)
{
    if (DynamicVBO* vbo = GetDynamicVBO())
        vbo->NewFrame(frameIndex & 0xFFFF);
}

bool GfxDevice::HandleInvalidState()
{
    return true;
}

void GfxDevice::ForwardToRealDevice() {}
void GfxDevice::Flush() {}
uint32_t GfxDevice::InsertCPUFence()
{
    return 0;
}
uint32_t GfxDevice::GetNextCPUFence()
{
    return 0;
}
void GfxDevice::WaitOnCPUFence(uint32_t) {}
void GfxDevice::BindContextToThread() {}
void GfxDevice::UnbindContextFromThread() {}
void GfxDevice::ReservedNoOperation() {}
void GfxDevice::ActivateGraphicsContext(uint64_t) {}

void GfxDevice::ResetFrameStats()
{
    m_Stats.ResetFrameStats();
}

void GfxDevice::BeginFrameStats()
{
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats()
{
    m_Stats.EndFrameStats();
}

void GfxDevice::SaveFrameStats()
{
    m_SavedStats.CopyCountersFrom(m_Stats);
}

void GfxDevice::RestoreFrameStats()
{
    m_Stats.CopyCountersFrom(m_SavedStats);
}

void GfxDevice::SynchronizeStats() {}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
}

void GfxDevice::SetTextureName(TextureID, const char*) {}
void GfxDevice::SetRenderSurfaceName(RenderSurfaceHandle, const char*) {}
void GfxDevice::SetBufferName(GfxBuffer*, const char*) {}
void GfxDevice::SetGpuProgramName(GpuProgram*, const char*) {}
void GfxDevice::SignalRenderThread() {}
int GfxDevice::GetDefaultRTFormat() const
{
    return 0;
}
int GfxDevice::GetDefaultHDRRTFormat() const
{
    return 2;
}
void* GfxDevice::GetNativeDevicePointer()
{
    return nullptr;
}
intptr_t GfxDevice::GetNativeTexturePointer(TextureID)
{
    return 0;
}
RenderSurface* GfxDevice::GetRealRenderSurface(RenderSurfaceHandle surface)
{
    return surface;
}

void GfxDevice::InsertPluginEventCallback(GfxPluginRenderEvent callback, int eventID)
{
    if (callback == nullptr)
        return;
    BeforePluginEvent();
    callback(eventID);
    AfterPluginEvent();
}

ComputeBufferID GfxDevice::AllocateComputeBufferID()
{
    return s_ComputeBufferIDCounter.fetch_add(1) + 1;
}

void GfxDevice::FreeComputeBufferID(ComputeBufferID) {}
void GfxDevice::SetComputeBufferData(ComputeBufferID, const void*, size_t) {}
void GfxDevice::GetComputeBufferData(ComputeBufferID, void*, size_t) {}
void GfxDevice::SetComputeBufferCounterValue(ComputeBufferID, uint32_t) {}
void GfxDevice::CopyComputeBufferCount(ComputeBufferID, ComputeBufferID, uint32_t) {}
void GfxDevice::SetRandomWriteTargetTexture(int, TextureID) {}
void GfxDevice::SetRandomWriteTargetBuffer(int, ComputeBufferID) {}
void GfxDevice::ClearRandomWriteTargets() {}
bool GfxDevice::HasActiveRandomWriteTarget() const
{
    return false;
}
ComputeProgramHandle GfxDevice::CreateComputeProgram(const uint8_t*, size_t)
{
    return nullptr;
}
void GfxDevice::DestroyComputeProgram(ComputeProgramHandle&) {}
void GfxDevice::ResolveComputeProgramResources(ComputeProgramHandle, ComputeKernelDesc*, ComputeConstantBufferDescs*,
                                               ComputeProgramResources*, bool)
{
}
void GfxDevice::CreateComputeConstantBuffers(int, const uint32_t*, ConstantBufferHandle*) {}
void GfxDevice::DestroyComputeConstantBuffers(int, ConstantBufferHandle*) {}
void GfxDevice::CreateComputeBuffer(ComputeBufferID, size_t, size_t, uint32_t) {}
void GfxDevice::DestroyComputeBuffer(ComputeBufferID) {}
void GfxDevice::SetComputeUniform(ComputeProgramHandle, const void*, size_t, const void*) {}
void GfxDevice::UpdateComputeConstantBuffers(int, ConstantBufferHandle*, uint32_t, size_t, const uint8_t*,
                                             const uint32_t*, const uint32_t*, const int*)
{
}
void GfxDevice::UpdateComputeResources(int, const void*, int, const void*, int, const void*) {}
void GfxDevice::SetComputeProgram(ComputeProgramHandle) {}
void GfxDevice::DispatchComputeProgram(ComputeProgramHandle, int, int, int) {}
void GfxDevice::DispatchComputeProgramIndirect(ComputeProgramHandle, ComputeBufferID, uint32_t) {}
void GfxDevice::DrawProcedural(GfxPrimitiveType, int, int) {}
void GfxDevice::DrawProceduralIndirect(GfxPrimitiveType, ComputeBufferID, uint32_t) {}
void GfxDevice::SetStereoTarget(int) {}
void GfxDevice::SetRenderModeValue(int, float) {}
void GfxDevice::PassToOptionalModule(uint32_t, uint32_t) {}
bool GfxDevice::DeviceQueryTrue()
{
    return true;
}
uint64_t GfxDevice::GetDeviceCacheKey()
{
    return 0;
}
bool GfxDevice::DeviceQueryFalse()
{
    return false;
}
bool GfxDevice::SetActiveDisplay(int)
{
    return false;
}
// Streamed texture data reaches every device through the one upload manager.
void GfxDevice::ProcessAsyncResourceUploads(int timeSliceMS, int ringSizeMB, TextureID untilTexture)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManagerPtr())
        manager->ProcessUploads(*this, timeSliceMS, ringSizeMB, untilTexture);
}

void GfxDevice::SyncAsyncResourceUpload(TextureID texture, uint64_t request, uint64_t ticket, int ringSizeMB)
{
    if (AsyncUploadManager* manager = GetAsyncUploadManagerPtr())
        manager->SyncUpload(*this, texture, reinterpret_cast<AsyncUploadRequest*>(request),
                            static_cast<uint32_t>(ticket), ringSizeMB);
}
bool GfxDevice::ShouldExecuteAsyncJobsAtRender() const
{
    return false;
}

void GfxDevice::SetGlobalStencilBits(uint32_t bits)
{
    m_GlobalStencilBits = bits;
}

int GfxDevice::GetFramePresentMode() const
{
    return 0;
}

void GfxDevice::GetFrameStats(GfxDeviceStats& destination) const
{
    destination.CopyCountersFrom(m_Stats);
}

void GfxDevice::SetDisplayBackBuffer(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    SetBackBufferColorDepthSurface(color, depth);
}

void GfxDevice::CopyRenderSurfaceContents(RenderSurfaceHandle, RenderSurfaceHandle) {}
void GfxDevice::ResetActiveSurfaceFlags() {}
void GfxDevice::ResetSurfaceFlags(RenderSurfaceHandle) {}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    m_WorldMatrix = other.m_WorldMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldViewMatrix = other.m_WorldViewMatrix;
    m_MatrixDirty = other.m_MatrixDirty;
    m_BuiltinParamValues = other.m_BuiltinParamValues;
    m_InsideFrame = other.m_InsideFrame;
    std::memcpy(m_StateBlock, other.m_StateBlock, sizeof(m_StateBlock));
    m_InvertProjection = other.m_InvertProjection;
    m_UserFrontFaceFlip = other.m_UserFrontFaceFlip;
    m_ForcedCullMode = other.m_ForcedCullMode;
    m_GlobalDepthBias = other.m_GlobalDepthBias;
    m_GlobalSlopeDepthBias = other.m_GlobalSlopeDepthBias;
}

void GfxDevice::ExecuteAsyncCommands(int count, GfxAsyncCommandFunction function,
                                     GfxDeviceAsyncCommand::ArgScratch** scratch, const void* userData,
                                     JobGroupHandle fence)
{
    if (!fence.IsEmpty())
        WaitForJobGroup(fence);
    if (function == nullptr || scratch == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        GfxDeviceAsyncCommand::ArgScratch* command = scratch[i];
        if (command == nullptr)
            continue;
        command->device = this;
        function(command, userData);
        command->Release();
    }
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const*, const GfxStageParameters*, const uint8_t* const*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

void GfxThreadableDevice::SetThreadOwnership(bool) {}

void SetGfxDevice(GfxDevice* device)
{
    // The formats' declarations are the old device's.
    if (device != g_GfxDevice)
        VertexFormat::ClearAllDeclarationCaches();
    g_GfxDevice = device;
}

void DestroyGfxDevice()
{
    if (g_GfxDevice == nullptr)
        return;
    VorlaDelete(g_GfxDevice, kMemLabelGfxDevice);
    g_GfxDevice = nullptr;
    VertexFormat::ClearAllDeclarationCaches();
    ClearGraphicsCapsStrings();
    DestroyTextureHandleMap();
    DestroyRenderSurfaceOwnerRegistry();
}

GfxDevice& GetUnderlyingGfxDevice()
{
    return *GetUnderlyingGfxDevicePtr();
}

GfxDevice* GetUnderlyingGfxDevicePtr()
{
    return s_RealGfxDevice != nullptr ? s_RealGfxDevice : g_GfxDevice;
}

void SetUnderlyingGfxDevice(GfxDevice* device)
{
    if (device != s_RealGfxDevice)
        VertexFormat::ClearAllDeclarationCaches();
    s_RealGfxDevice = device;
    s_RealGfxDeviceOwner.store(std::this_thread::get_id(), std::memory_order_release);
}

void SetGfxDeviceOwnerThread()
{
    s_RealGfxDeviceOwner.store(std::this_thread::get_id(), std::memory_order_release);
}

bool IsGfxDeviceOwnerThread()
{
    return s_RealGfxDevice == nullptr ||
           s_RealGfxDeviceOwner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void DestroyUnderlyingGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    VorlaDelete(s_RealGfxDevice, kMemLabelGfxDevice);
    s_RealGfxDevice = nullptr;
    VertexFormat::ClearAllDeclarationCaches();
}

void SetGfxThreadingMode(int mode)
{
    s_GfxThreadingMode = mode;
}

int GetGfxThreadingMode()
{
    return s_GfxThreadingMode;
}

void SyncGfxDeviceAsyncJobs()
{
    if (g_GfxDevice != nullptr)
        g_GfxDevice->ExecuteAsyncJobs();
}

void DrawProceduralChecked(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (instanceCount > 1 && !GetGraphicsCapabilities().hasInstancing) {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawProcedural(topology, vertexCount, instanceCount);
    GfxDeviceStats::DrawStats& draw = device.AccessFrameStats().counters.draw;
    const int32_t count = vertexCount * instanceCount;
    ++draw.batches;
    ++draw.calls;
    draw.triangles += count;
    draw.trianglesSecond += count;
    draw.vertices += count;
}

void DrawProceduralIndirectChecked(GfxPrimitiveType topology, ComputeBufferID arguments, uint32_t offset)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    if (!caps.hasInstancing || !caps.hasComputeShaders) {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (arguments == 0) {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DrawProceduralIndirect(topology, arguments, offset);
    GfxDeviceStats::DrawStats& draw = device.AccessFrameStats().counters.draw;
    ++draw.batches;
    ++draw.calls;
    ++draw.triangles;
    ++draw.trianglesSecond;
    ++draw.vertices;
}

void ResetGfxDeviceIDCountersForTests()
{
    s_TextureIDCounter = 10;
    s_ComputeBufferIDCounter = 0;
}
