// The client's life cycle and the operations around the stream: creation, the context
// hand-over, frames, fences, statistics and display-list recording.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstdio>
#include <new>

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/settings/PlayerSettings.h"

namespace {
ThreadedVertexDeclarationCache* s_DeclarationCache = nullptr;

// The worker whose requests the render thread serves while it waits for commands.
std::atomic<GfxDeviceWorker*> s_ServingWorker{nullptr};
bool ServeProgramRequests()
{
    GfxDeviceWorker* worker = s_ServingWorker.load(std::memory_order_acquire);
    return worker != nullptr && worker->GetRealDevice() != nullptr &&
           worker->ProcessProgramRequests(*worker->GetRealDevice());
}
} // namespace

// ---------------------------------------------------------------------------------------
// The shared vertex declaration cache.

ThreadedVertexDeclarationCache::~ThreadedVertexDeclarationCache() = default;

VertexDeclaration* ThreadedVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsInfo& layout)
{
    ThreadedVertexDeclaration* declaration = VorlaNew<ThreadedVertexDeclaration>(kMemLabelGfxThread);
    declaration->channels = layout;
    return declaration;
}

void ThreadedVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    VorlaDelete(static_cast<ThreadedVertexDeclaration*>(declaration), kMemLabelGfxThread);
}

ThreadedVertexDeclarationCache* AcquireThreadedVertexDeclarationCache()
{
    if (s_DeclarationCache == nullptr)
        s_DeclarationCache = VorlaNew<ThreadedVertexDeclarationCache>(kMemLabelGfxDevice);
    else
        __atomic_add_fetch(&s_DeclarationCache->m_RefCount, 1, __ATOMIC_SEQ_CST);
    return s_DeclarationCache;
}

void ReleaseThreadedVertexDeclarationCache()
{
    if (s_DeclarationCache == nullptr)
        return;
    if (__atomic_sub_fetch(&s_DeclarationCache->m_RefCount, 1, __ATOMIC_SEQ_CST) != 0)
        return;
    s_DeclarationCache->ClearVertexDeclarations();
    VorlaDelete(s_DeclarationCache, kMemLabelGfxDevice);
    s_DeclarationCache = nullptr;
}

ThreadedVertexDeclarationCache* GetThreadedVertexDeclarationCache()
{
    return s_DeclarationCache;
}

// ---------------------------------------------------------------------------------------
// Recording contexts.

DisplayListContext::DisplayListContext()
{
    void* memory = VORLA_MALLOC_ALIGNED(kMemLabelGfxThread, sizeof(ThreadCommandStream), 64);
    stream = new (memory) ThreadCommandStream();
}

DisplayListContext::~DisplayListContext()
{
    stream->~ThreadCommandStream();
    VORLA_FREE(kMemLabelGfxThread, stream);
}

void DisplayListContext::Reset()
{
    stream->ResetWriting();
    for (dynamic_array<DisplayListPatch>& list : patches)
        list.clear();
    ClearFlags();
}

void DisplayListContext::ClearFlags()
{
    notReusable = false;
    shadersSet = false;
    std::memset(stageActive, 0, sizeof(stageActive));
    stateValue2 = 0;
}

// ---------------------------------------------------------------------------------------
// Creation and destruction.

GfxDevice* CreateClientGfxDevice(int rendererCode, uint32_t flags)
{
    if (flags & kGfxCreateDirect)
        return CreateDirectGfxDevice(rendererCode, (flags & kGfxCreatePassOn) != 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    char text[64];
    std::snprintf(text, sizeof(text), "GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    LogString(text);
    SetGfxThreadingMode(threaded ? 1 : 2);
    GfxDeviceClient* client = new GfxDeviceClient(threaded, flags);
    if ((flags & kGfxCreateNoRealDevice) || client->GetWorker() == nullptr)
        return client;
    GfxDevice* real = client->GetWorker()->Startup(rendererCode, (flags & 0x11) == 1, (flags & kGfxCreatePassOn) != 0);
    if (real == nullptr) {
        SetGfxThreadingMode(0);
        delete client;
        return nullptr;
    }
    client->FinishStartup(real);
    return client;
}

void GfxDeviceClient::FinishStartup(GfxDevice* real)
{
    // The device's answers are read while this thread holds it: the render thread may be
    // using it already. Handing the context over needs the device in place.
    m_RealDevice = real;
    BindContextToThread();
    AttachRealDevice(real);
    // Handing the context back leaves the render thread owning the device.
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->SetThreadOwnership(false);
    UnbindContextFromThread();
}

void* GfxDeviceClient::operator new(size_t size)
{
    return VORLA_MALLOC_ALIGNED(kMemLabelGfxDevice, size, 32);
}

void GfxDeviceClient::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelGfxDevice);
}

GfxDeviceClient::GfxDeviceClient(bool threaded, uint32_t flags, uint32_t streamSize)
    : m_Flags(flags), m_Threaded(threaded), m_Serialize(threaded)
{
    InitCommandQueues(streamSize);
    ResetMirroredMatrices();
    m_StateBlock[0] = -1;
    m_StateBlock[1] = 0;
    if (flags & kGfxCreateNoRealDevice) {
        m_Renderer = kGfxRendererNull;
        m_DeviceStateValue = 1;
    }
    if (!(flags & (kGfxCreateNoRealDevice | kGfxCreateDontInstall)))
        m_Worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, m_Contexts[0].stream);
    for (int color = 1; color >= 0; --color) {
        void* memory = VORLA_MALLOC_ALIGNED(kMemLabelGfxDevice, sizeof(ClientDeviceRenderSurface), 16);
        ClientDeviceRenderSurface* surface = new (memory) ClientDeviceRenderSurface();
        std::memset(static_cast<RenderSurface*>(surface), 0, sizeof(RenderSurface));
        surface->samples = 1;
        surface->dimension = 2;
        surface->backBuffer = 1;
        surface->colorSurface = static_cast<uint8_t>(color);
        (color ? m_BackBufferColor : m_BackBufferDepth) = surface;
    }
    AcquireThreadedVertexDeclarationCache();
    SetSerialize(m_Serialize);
}

void GfxDeviceClient::ResetMirroredMatrices()
{
    m_WorldMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldViewMatrix.SetIdentity();
    for (BuiltinShaderMatrixParam m : {kShaderMatView, kShaderMatProj, kShaderMatViewProj})
        m_BuiltinParamValues.AccessMatrixParam(m).SetIdentity();
    m_MatrixDirty = 7;
}

void GfxDeviceClient::InitCommandQueues(uint32_t streamSize)
{
    if (m_Threaded) {
        m_Contexts[0].stream->CreateStream(ThreadCommandStream::kModeThreadedRing, streamSize);
        m_Contexts[0].stream->SetReaderPollCallback(&ServeProgramRequests);
    }
    m_Contexts[1].stream->CreateStream(ThreadCommandStream::kModeGrowable, 0);
    SelectContext(0);
}

void GfxDeviceClient::SelectContext(int index)
{
    m_CurrentContext = &m_Contexts[index];
    m_CurrentStream = m_CurrentContext->stream;
    m_Writer.SetStream(m_CurrentStream);
    m_Writer.SetRecording(index == 1);
}

void GfxDeviceClient::SetSerialize(bool serialize)
{
    m_Serialize = serialize;
    m_Writer.SetStreaming(serialize);
    InstallDisplayListCallContext();
}

void GfxDeviceClient::InstallDisplayListCallContext()
{
    DisplayListCallContext context;
    context.writer = m_Serialize ? &m_Writer : nullptr;
    context.worker = m_Worker;
    context.client = this;
    context.builtins = &m_BuiltinParamValues;
    context.activeStages = m_CurrentContext->stageActive;
    SetDisplayListCallContext(context);
}

void GfxDeviceClient::AttachRealDevice(GfxDevice* device)
{
    m_RealDevice = device;
    m_Renderer = device->GetRenderer();
    m_DeviceStateValue = device->GetDeviceStateValue();
    m_StateWord = device->GetStateWord();
    m_DeviceCacheKey = static_cast<uint32_t>(device->GetDeviceCacheKey());
    ClientSurface(m_BackBufferColor)->SetReal(device->GetBackBufferColorSurface());
    ClientSurface(m_BackBufferDepth)->SetReal(device->GetBackBufferDepthSurface());
    if (m_Worker != nullptr && m_Worker->IsThreaded())
        s_ServingWorker.store(m_Worker, std::memory_order_release);
}

GfxDeviceClient::~GfxDeviceClient()
{
    if (s_DeclarationCache != nullptr)
        s_DeclarationCache->MergePendingVertexDeclarations();
    ReleaseThreadedVertexDeclarationCache();
    // The base destructor would reach only its own buffer operations: the dynamic vertex
    // buffer and the default buffers go while the client's still record.
    SyncAllGeometryJobs();
    ReleaseDynamicVBO();
    if (m_Threaded && m_RealDevice != nullptr && m_Worker != nullptr) {
        SelectContext(0);
        m_Serialize = true;
        Command(kGfxCmd_Quit);
        if (!(m_Flags & kGfxCreateDontInstall))
            SubmitAndWait();
        else
            SubmitAll();
    }
    if (m_Worker != nullptr && s_ServingWorker.load(std::memory_order_acquire) == m_Worker)
        s_ServingWorker.store(nullptr, std::memory_order_release);
    if (GetDisplayListCallContext().client == this)
        SetDisplayListCallContext(DisplayListCallContext());
    for (DisplayListContext& context : m_Contexts)
        context.stream->ReleaseBuffer();
    m_CurrentStream = nullptr;
    m_Writer.SetStream(nullptr);
    if (m_Worker != nullptr)
        VorlaDelete(m_Worker, kMemLabelGfxThread);
    m_Worker = nullptr;
    m_RealDevice = nullptr;
}

// ---------------------------------------------------------------------------------------
// Waiting for the worker.

void GfxDeviceClient::RunWorkerInline()
{
    // Every wait for the worker comes through here: the worker sees all of the main
    // stream first, whichever stream the client writes now.
    if (m_Threaded)
        m_Contexts[0].stream->PublishWrites();
    if (m_Worker == nullptr || m_Worker->IsThreaded() || !m_Threaded)
        return;
    ThreadCommandStream& stream = *m_Contexts[0].stream;
    while (m_Worker->IsReplayingDisplayList() || stream.GetReaderOffset() != stream.GetWriterOffset()) {
        if (!m_Worker->RunCurrentCommand())
            break;
    }
    stream.ReleaseReadSpace();
}

void GfxDeviceClient::SubmitAndWait()
{
    SubmitAll();
    if (m_Worker == nullptr || (m_Flags & kGfxCreateDontInstall))
        return;
    RunWorkerInline();
    m_Worker->WaitForReply();
}

void GfxDeviceClient::SignalRenderThread()
{
    m_CurrentStream->WakeReader();
}

// ---------------------------------------------------------------------------------------
// The context hand-over.

void GfxDeviceClient::BindContextToThread()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    if (m_ContextHandOvers++ > 0)
        return;
    ThreadCommandStream* previous = m_CurrentStream;
    m_Writer.SetStream(m_Contexts[0].stream);
    Command(kGfxCmd_UnbindContextFromThread);
    SubmitAndWait();
    m_Writer.SetStream(previous);
    m_RealDevice->BindContextToThread();
    SetGfxDeviceOwnerThread();
    SetSerialize(m_RecordingDepth != 0);
}

void GfxDeviceClient::UnbindContextFromThread()
{
    if (!m_Threaded || m_RealDevice == nullptr)
        return;
    if (m_ContextHandOvers == 0) {
        ErrorString("UnbindContextFromThread without a matching BindContextToThread");
        return;
    }
    if (m_ContextHandOvers-- > 1)
        return;
    m_RealDevice->UnbindContextFromThread();
    SetSerialize(true);
    ThreadCommandStream* previous = m_CurrentStream;
    m_Writer.SetStream(m_Contexts[0].stream);
    Command(kGfxCmd_BindContextToThread);
    SubmitAndWait();
    m_Writer.SetStream(previous);
}

void* GfxDeviceClient::GetNativeDevicePointer()
{
    return m_RealDevice != nullptr && !m_Serialize ? m_RealDevice->GetNativeDevicePointer() : nullptr;
}

intptr_t GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    return m_RealDevice != nullptr && !m_Serialize ? m_RealDevice->GetNativeTexturePointer(texture) : 0;
}

// ---------------------------------------------------------------------------------------
// Frames and presents.

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (m_Serialize) {
        if (m_PresentPending && m_Worker != nullptr) {
            RunWorkerInline();
            m_Worker->WaitForSemaphore(GfxDeviceWorker::kFrameSemaphore);
            ++m_PresentWaits;
        }
        m_PresentPending = false;
        Command(kGfxCmd_BeginFrame);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BeginFrame();
    }
    if (m_RealDevice != nullptr)
        m_DeviceCacheKey = static_cast<uint32_t>(m_RealDevice->GetDeviceCacheKey());
}

void GfxDeviceClient::EndFrame()
{
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_Serialize) {
        Command(kGfxCmd_EndFrame);
        SubmitAll();
    } else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrame();
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    if (settings == nullptr || !settings->m_GraphicsJobs)
        MergePendingVertexDeclarations();
}

void GfxDeviceClient::PresentFrameForDisplay(const void* displayRecord)
{
    SetUsage(m_BackBufferColor, 0);
    SetUsage(m_BackBufferDepth, 0);
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->PresentFrameForDisplay(displayRecord);
        return;
    }
    const bool wasPending = m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    Command(kGfxCmd_PresentFrame);
    GfxCmdPresentFrame record = {};
    record.signal = wasPending ? 0 : 1;
    record.hasRecord = displayRecord != nullptr ? 1 : 0;
    record.frameNumber = m_PresentCount;
    Value(record);
    if (displayRecord != nullptr)
        m_Writer.WriteBytes(displayRecord, kGfxPresentRecordSize);
    SubmitAll();
}

void GfxDeviceClient::MergePendingVertexDeclarations()
{
    if (s_DeclarationCache != nullptr)
        s_DeclarationCache->MergePendingVertexDeclarations();
}

bool GfxDeviceClient::IsValidState()
{
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    SyncAllGeometryJobs();
    const bool wasInFrame = m_InsideFrame;
    if (wasInFrame)
        EndFrame();
    BindContextToThread();
    const bool recovered = m_RealDevice->HandleInvalidState();
    UnbindContextFromThread();
    if (wasInFrame && recovered) {
        BeginFrame();
        return true;
    }
    return recovered;
}

void GfxDeviceClient::Flush()
{
    if (m_Serialize) {
        Command(kGfxCmd_Flush);
        SubmitAll();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->Flush();
    }
}

void GfxDeviceClient::FinishRendering()
{
    if (m_Serialize) {
        Command(kGfxCmd_FinishRendering);
        SubmitAndWait();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->FinishRendering();
    }
}

// ---------------------------------------------------------------------------------------
// CPU fences.

uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_Threaded)
        return 0;
    ThreadCommandStream* previous = m_CurrentStream;
    m_Writer.SetStream(m_Contexts[0].stream);
    Command(kGfxCmd_InsertCPUFence);
    SubmitAll();
    m_Writer.SetStream(previous);
    m_LastCPUFence = GfxDeviceWorker::NextFenceNumber(m_LastCPUFence);
    return m_LastCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    return m_Threaded ? GfxDeviceWorker::NextFenceNumber(m_LastCPUFence) : 0;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    // A fence after the last one inserted was never handed out, with or without a worker.
    if (static_cast<int32_t>(fence - m_LastCPUFence) > 0) {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    if (!m_Threaded || m_Worker == nullptr)
        return;
    RunWorkerInline();
    m_Worker->WaitForFence(fence);
}

// ---------------------------------------------------------------------------------------
// Frame statistics.

void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    if (m_Serialize)
        Command(kGfxCmd_ResetFrameStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    SetUsage(m_BackBufferColor, 0);
    SetUsage(m_BackBufferDepth, 0);
    GfxDevice::BeginFrameStats();
    if (m_Serialize) {
        m_WriterWaitAtFrameStart = m_Contexts[0].stream->GetWriterWaitTime();
        Command(kGfxCmd_BeginFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->BeginFrameStats();
    }
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (m_Serialize) {
        // Waiting for room in the stream is not main-thread work.
        const double waited = m_Contexts[0].stream->GetWriterWaitTime() - m_WriterWaitAtFrameStart;
        m_Stats.frameTime -= static_cast<float>(waited);
        Command(kGfxCmd_EndFrameStats);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->EndFrameStats();
    }
}

void GfxDeviceClient::SaveFrameStats()
{
    GfxDevice::SaveFrameStats();
    if (m_Serialize)
        Command(kGfxCmd_SaveFrameStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SaveFrameStats();
}

void GfxDeviceClient::RestoreFrameStats()
{
    GfxDevice::RestoreFrameStats();
    if (m_Serialize)
        Command(kGfxCmd_RestoreFrameStats);
    else if (m_RealDevice != nullptr)
        m_RealDevice->RestoreFrameStats();
}

void GfxDeviceClient::SynchronizeStats()
{
    if (m_Threaded && m_Worker != nullptr) {
        m_Worker->CopyFrameStats(m_Stats);
        ThreadCommandStream* previous = m_CurrentStream;
        m_Writer.SetStream(m_Contexts[0].stream);
        Command(kGfxCmd_PublishFrameStats);
        m_Writer.SetStream(previous);
    } else if (m_RealDevice != nullptr) {
        m_Stats.CopyCountersFrom(m_RealDevice->GetFrameStats());
    }
}

// ---------------------------------------------------------------------------------------
// Display lists.

bool GfxDeviceClient::BeginRecording()
{
    if (m_RecordingDepth != 0) {
        ErrorString("BeginRecording while a display list is being recorded");
        return false;
    }
    const DisplayListContext& previous = *m_CurrentContext;
    DisplayListContext& recording = m_Contexts[1];
    std::memcpy(recording.stageActive, previous.stageActive, sizeof(recording.stageActive));
    recording.shadersSet = false;
    recording.stateValue2 = 0;
    ++m_RecordingDepth;
    m_Recording = true;
    SelectContext(1);
    SetSerialize(true);
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** out, const ShaderPropertySheet* properties)
{
    if (m_RecordingDepth == 0) {
        ErrorString("EndRecording without a display list being recorded");
        return false;
    }
    Command(kGfxCmd_DisplayListEnd);
    DisplayListContext& context = *m_CurrentContext;
    ThreadCommandStream& stream = *context.stream;
    ThreadedDisplayList* list = new ThreadedDisplayList(stream.GetBuffer(), stream.GetCurrentSize());
    for (int kind = 0; kind < kDisplayListPatchKindCount; ++kind) {
        for (const DisplayListPatch& patch : context.patches[kind])
            list->AddPatch(static_cast<DisplayListPatchKind>(kind), patch);
    }
    list->SetShadersSet(context.shadersSet);
    list->SetActiveStages(context.stageActive);
    list->SetStencilBits(m_GlobalStencilBits);
    const bool reusable = !context.notReusable;
    context.Reset();
    --m_RecordingDepth;
    m_Recording = m_RecordingDepth != 0;
    SelectContext(m_RecordingDepth);
    SetSerialize(m_RecordingDepth != 0 || (m_Threaded && m_ContextHandOvers == 0));
    list->Call(properties);
    if (!reusable) {
        list->Release();
        list = nullptr;
    }
    if (out != nullptr)
        *out = list;
    else if (list != nullptr)
        list->Release();
    return list != nullptr;
}

void GfxDeviceClient::SetActiveShaderStages(const uint8_t stages[kShaderStageCount])
{
    std::memcpy(m_CurrentContext->stageActive, stages, sizeof(m_CurrentContext->stageActive));
}

void GfxDeviceClient::SetGlobalStencilBits(uint32_t bits)
{
    GfxDevice::SetGlobalStencilBits(bits);
}

void GfxDeviceClient::WriteBufferData(const void* data, size_t size, bool passPointer)
{
    m_Writer.WriteDataBlock(data, size, passPointer);
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    return VorlaNew<ThreadedDynamicVBO>(kMemLabelGfxDevice, this, m_Writer);
}
