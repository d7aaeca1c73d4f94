#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxCommandReader.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/Thread.h"

namespace {
const char* const kWorkerThreadName = "VorlaGfxDeviceWorker";

// The pool of secondary streams; it has its own lock.
struct SecondaryStreamPool
{
    Mutex mutex;
    dynamic_array<ThreadCommandStream*> active{kMemLabelTempJobAlloc};
    dynamic_array<ThreadCommandStream*> returned{kMemLabelTempJobAlloc};
};
SecondaryStreamPool& GetSecondaryStreamPool()
{
    static SecondaryStreamPool s_Pool;
    return s_Pool;
}
} // namespace

void AddActiveSecondaryStream(ThreadCommandStream* stream)
{
    SecondaryStreamPool& pool = GetSecondaryStreamPool();
    MutexAutoLock lock(pool.mutex);
    pool.active.push_back(stream);
}

void ReturnSecondaryStream(ThreadCommandStream* stream)
{
    if (CurrentThreadIsMainThread())
        return;
    SecondaryStreamPool& pool = GetSecondaryStreamPool();
    MutexAutoLock lock(pool.mutex);
    for (ThreadCommandStream** it = pool.active.begin(); it != pool.active.end(); ++it) {
        if (*it == stream) {
            pool.returned.push_back(stream);
            pool.active.erase(it);
            return;
        }
    }
}

GfxDeviceWorker::GfxDeviceWorker(int maxDepth, ThreadCommandStream* mainStream)
    : m_CurrentStream(mainStream), m_MainStream(mainStream), m_MaxDepth(maxDepth)
{
    for (Semaphore*& semaphore : m_Semaphores)
        semaphore = VorlaNew<Semaphore>(kMemLabelGfxThread);
    if (maxDepth > 0) {
        m_PlaybackStreams = static_cast<ThreadCommandStream*>(
            LabelledMalloc(sizeof(ThreadCommandStream) * maxDepth, kMemLabelGfxThread, 64, "", __LINE__));
        for (int i = 0; i < maxDepth; ++i)
            new (m_PlaybackStreams + i) ThreadCommandStream();
        m_DisplayListStack = static_cast<ThreadedDisplayList**>(
            LabelledMalloc(sizeof(ThreadedDisplayList*) * maxDepth, kMemLabelGfxThread, 8, "", __LINE__));
        for (int i = 0; i < maxDepth; ++i)
            m_DisplayListStack[i] = nullptr;
    }
    m_ProgramRequests = CreateAtomicQueue(kMemLabelThread);
    Signal(kStartSemaphore);
}

GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr) {
        m_Thread->WaitForExit(kThreadWaitSignalQuit);
        VorlaDelete(m_Thread, kMemLabelGfxThread);
        m_Thread = nullptr;
    }
    SetGfxDeviceOwnerThread();
    if (m_RealDevice != nullptr) {
        if (GetUnderlyingGfxDevicePtr() == m_RealDevice)
            DestroyUnderlyingGfxDevice();
        else
            VorlaDelete(m_RealDevice, kMemLabelGfxDevice);
        m_RealDevice = nullptr;
    }
    if (m_PlaybackStreams != nullptr) {
        // Lists still being replayed (the quit came inside one) lose their replay's reference.
        for (int i = 0; i < m_PlaybackDepth; ++i)
            m_DisplayListStack[i]->Release();
        for (int i = 0; i < m_MaxDepth; ++i)
            m_PlaybackStreams[i].~ThreadCommandStream();
        LabelledFree(m_PlaybackStreams, kMemLabelGfxThread);
        LabelledFree(m_DisplayListStack, kMemLabelGfxThread);
    }
    // Requests nobody served: their callers are gone with the client.
    while (AtomicNode* node = m_ProgramRequests->Dequeue())
        LabelledFree(node, kMemLabelThread);
    DestroyAtomicQueue(m_ProgramRequests, kMemLabelThread);
    for (Semaphore* semaphore : m_Semaphores)
        VorlaDelete(semaphore, kMemLabelGfxThread);
}

GfxDevice* GfxDeviceWorker::Startup(int rendererCode, bool threaded, bool passOnFlag)
{
    GfxDevice* device = CreateDirectGfxDevice(rendererCode, passOnFlag);
    if (device == nullptr)
        return nullptr;
    return StartupWithDevice(device, threaded);
}

GfxDevice* GfxDeviceWorker::StartupWithDevice(GfxDevice* device, bool threaded)
{
    m_RealDevice = device;
    SetUnderlyingGfxDevice(device);
    if (!threaded)
        return device;
    m_Thread = VorlaNew<Thread>(kMemLabelGfxThread);
    m_Thread->SetName(kWorkerThreadName);
    m_Thread->SetTempMemorySize(kThreadTempMemorySize);
    device->UnbindContextFromThread();
    m_Thread->Run(&GfxDeviceWorker::ThreadMain, this, 0, GetThreadProcessor());
    m_Thread->SetPriority(GetThreadPriority());
    return device;
}

void* GfxDeviceWorker::ThreadMain(void* data)
{
    GfxDeviceWorker* worker = static_cast<GfxDeviceWorker*>(data);
    worker->m_RealDevice->BindContextToThread();
    SetGfxDeviceOwnerThread();
    if (worker->m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(worker->m_RealDevice)->SetThreadOwnership(true);
    worker->RunLoop();
    return nullptr;
}

void GfxDeviceWorker::StopAfterUnknownCommand()
{
    // Without the record layout of the id no later byte of the stream can be read: going
    // on would run argument bytes as commands.
    char text[192];
    std::snprintf(text, sizeof(text),
                  "Gfx command not handled: %d (Last command: %d); the command stream cannot continue\n",
                  static_cast<int>(m_UnknownCommand), static_cast<int>(m_LastCommand));
    ReportLogMessage(text, 0, "", __LINE__, kLogModeError | kLogModeFatal, 0, 0, 0);
    std::fputs(text, stderr);
    std::fflush(nullptr);
    std::abort();
}

void GfxDeviceWorker::ReportUnhandledCommand(uint32_t lastCommand, uint32_t command, ThreadCommandStream&)
{
    char text[128];
    std::snprintf(text, sizeof(text), "Gfx command not handled: %d (Last command: %d)", static_cast<int>(command),
                  static_cast<int>(lastCommand));
    ReportLogMessage(text, 0, "", __LINE__, kLogModeError, 0, 0, 0);
}

const void* GfxDeviceWorker::ReadDataBlock(GfxCommandReader& reader, size_t size, bool byPointer)
{
    if (byPointer) {
        const void* data = reader.ReadValue<const void*>();
        reader.Release();
        return data;
    }
    if (size > reader.GetStream().GetHalfSize() && !IsReplayingDisplayList()) {
        m_Scratch.resize_uninitialized(size);
        reader.ReadStreamed(m_Scratch.data(), size);
        return m_Scratch.data();
    }
    reader.Release();
    return reader.ReadBytes(size);
}

void GfxDeviceWorker::Signal(SemaphoreIndex index)
{
    m_Semaphores[index]->Signal();
}

void GfxDeviceWorker::WaitForReply()
{
    m_Semaphores[kReplySemaphore]->WaitForSignal();
}

void GfxDeviceWorker::WaitForSemaphore(int index)
{
    if (index >= 0 && index <= kFenceSemaphore)
        m_Semaphores[index]->WaitForSignal();
}

void GfxDeviceWorker::WaitForFence(uint32_t fence)
{
    // A fence is usually close behind: a spin saves the sleep and the wake-up. Each test is
    // followed by a yield hint, as the stream's reader spins: without it the spin tested a
    // line in its own cache and ended after about 2 us, before the render thread's usual
    // tail of a frame, so most waits slept, and a wake-up across cores of a virtual
    // machine took some 10 us more. A signal left unconsumed by the spin only makes a later
    // wait test once more.
    for (int spins = 0; spins < kFenceSpinCount; ++spins) {
        if (static_cast<int32_t>(fence - GetCompletedFence()) <= 0)
            return;
        ProcessorYield();
    }
    while (static_cast<int32_t>(fence - GetCompletedFence()) > 0)
        m_Semaphores[kFenceSemaphore]->WaitForSignal();
}

void GfxDeviceWorker::CopyFrameStats(GfxDeviceStats& destination)
{
    MutexAutoLock lock(m_StatsMutex);
    destination.CopyCountersFrom(m_Stats);
}

void GfxDeviceWorker::QueueProgramRequest(GfxProgramRequest* request)
{
    AtomicNode* node = static_cast<AtomicNode*>(LabelledMalloc(sizeof(AtomicNode), kMemLabelThread, 8, "", __LINE__));
    node->SetNext(nullptr);
    node->SetData(0, request);
    m_ProgramRequests->Enqueue(node);
}

bool GfxDeviceWorker::ProcessProgramRequests(GfxDevice& device)
{
    bool served = false;
    while (AtomicNode* node = m_ProgramRequests->Dequeue()) {
        served = true;
        GfxProgramRequest* request = static_cast<GfxProgramRequest*>(node->GetData(0));
        *request->result = device.CreateGpuProgram(request->programType, request->source.data(), request->source.size(),
                                                   request->extra);
        request->semaphore->Signal();
        LabelledFree(node, kMemLabelThread);
    }
    return served;
}

void GfxDeviceWorker::DynamicVBORelease(GfxCommandReader& reader, GfxDevice& device)
{
    const GfxCmdDynamicVBORelease record = reader.ReadValue<GfxCmdDynamicVBORelease>();
    DynamicVBOChunkHandle handle = record.handle;
    DynamicVBO* vbo = nullptr;
    bool obtained = false;
    if (device.IsValidState()) {
        vbo = device.GetDynamicVBO();
        obtained = vbo != nullptr && vbo->GetChunk(record.stride, record.vertexCount, record.indexCount,
                                                   static_cast<GfxPrimitiveType>(record.renderMode), handle);
    }
    if (!obtained) {
        handle.vertexData = nullptr;
        handle.indexData = nullptr;
    }
    // With no chunk to fill the bytes are read and dropped, so the stream stays whole.
    if (record.vertexCount != 0)
        reader.ReadStreamed(handle.vertexData, static_cast<size_t>(record.vertexCount) * record.stride);
    if (record.indexCount != 0)
        reader.ReadStreamed(handle.indexData, static_cast<size_t>(record.indexCount) * 2);
    if (obtained)
        vbo->ReleaseChunk(handle, record.vertexCount, record.indexCount);
    reader.Release();
}

void GfxDeviceWorker::DynamicVBODraw(GfxCommandReader& reader, GfxDevice& device)
{
    const GfxCmdDynamicVBODraw* record = reader.ReadInPlace<GfxCmdDynamicVBODraw>();
    const uint32_t rangeCount = record != nullptr ? record->rangeCount : 0;
    const DynamicVBOChunkRange* ranges = reader.ReadArray<DynamicVBOChunkRange>(rangeCount);
    if (record != nullptr && device.IsValidState()) {
        if (DynamicVBO* vbo = device.GetDynamicVBO())
            vbo->DrawChunk(record->handle, record->channels, record->availableChannels,
                           ResolveRealDeclaration(record->declaration, device), ranges, static_cast<int>(rangeCount));
    }
    reader.Release();
}
