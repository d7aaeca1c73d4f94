// The render-thread side of the threaded device: owns the real device, reads the client's
// command stream on the thread "VorlaGfxDeviceWorker" and makes each call on the real
// device, answering synchronous commands through semaphores. The statistics mutex is its
// one lock; everything else travels through the stream's publishes and the semaphores.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Mutex.h"

class AtomicQueue;
class GfxDevice;
class GpuProgram;
class Semaphore;
class Thread;
class ThreadCommandStream;
class VertexDeclaration;
class GfxCommandReader;
struct GfxCmdDrawBuffers;
struct GfxCmdVertexStream;
class ThreadedDisplayList;

// A GPU program creation asked from any thread, served on the render thread by
// kGfxCmd_CreateGpuPrograms. The caller owns it (and the source copy) and waits on its
// semaphore.
struct GfxProgramRequest
{
    int32_t programType = 0;
    dynamic_array<uint8_t> source{kMemLabelTempJobAlloc};
    void* extra = nullptr;
    GpuProgram** result = nullptr;
    Semaphore* semaphore = nullptr;
};

class GfxDeviceWorker
{
public:
    enum SemaphoreIndex
    {
        kFrameSemaphore = 0,
        kStartSemaphore = 1,
        kFenceSemaphore = 2,
        kUnusedSemaphore = 3,
        kReplySemaphore = 4,
        kSemaphoreCount = 5,
    };
    static constexpr int kCommandsPerRelease = 128;
    static constexpr int kFenceSpinCount = 10000;
    // How far ahead of each command the worker prefetches the stream.
    static constexpr uint32_t kPrefetchDistance = 512;
    static constexpr uint64_t kThreadTempMemorySize = 0x40000;
    // Around every command (true before, false after); the Metal back-end installs its
    // autorelease pool here. Null: nothing.
    typedef void (*CommandScope)(bool enter);

    GfxDeviceWorker(int maxDepth, ThreadCommandStream* mainStream);
    // The client sends kGfxCmd_Quit and waits for its reply first; then the render thread
    // is joined and the real device destroyed.
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // Makes the real device (CreateDirectGfxDevice) and starts with it; null when none.
    GfxDevice* Startup(int rendererCode, bool threaded, bool passOnFlag);
    // Registers the device as the real device behind the client, owned by the calling
    // thread; when threaded, the main thread gives the context up and the render thread
    // starts. Returns the device.
    GfxDevice* StartupWithDevice(GfxDevice* device, bool threaded);
    static void* ThreadMain(void* worker);

    virtual void ReportUnhandledCommand(uint32_t lastCommand, uint32_t command, ThreadCommandStream& stream);
    virtual int32_t GetThreadProcessor() const { return -1; }
    virtual int32_t GetThreadPriority() const { return 2; }
    // Reads and runs commands until the quit command.
    virtual void RunLoop();

    // Reads one command and runs it on the real device. False for an unknown or reserved
    // id: nothing after it in that stream can be read (RunLoop stops the process).
    bool RunCommand(ThreadCommandStream& stream);
    // Runs up to count commands as the run loop does, the frequent ones straight from the
    // readable bytes; fewer when one is unknown (as RunCommand, nothing after it is read).
    // Returns how many ran.
    int RunCommands(ThreadCommandStream& stream, int count);
    // The same on the stream the worker reads now (the main stream or a list being replayed).
    bool RunCurrentCommand() { return RunCommand(*m_CurrentStream); }
    const void* ReadDataBlock(GfxCommandReader& reader, size_t size, bool byPointer);

    void WaitForReply();
    void WaitForSemaphore(int index);
    // Waits until the worker passed the fence (fence numbers compare as a signed difference).
    void WaitForFence(uint32_t fence);
    // The fence after this one; 0 is skipped when the count wraps (client and worker).
    static uint32_t NextFenceNumber(uint32_t fence) { return fence + 1 == 0 ? 1 : fence + 1; }
    void CopyFrameStats(GfxDeviceStats& destination);
    // Replays a list on the calling thread until it ended (a client without a render
    // thread); the list gets a reference for the replay.
    void CallDisplayListDirect(ThreadedDisplayList* list);
    int GetPlaybackDepth() const { return m_PlaybackDepth; }
    // Client side: hands a request to the render thread (the queue node is the worker's).
    void QueueProgramRequest(GfxProgramRequest* request);
    // True when it served a request.
    bool ProcessProgramRequests(GfxDevice& device);

    void SetCommandScope(CommandScope scope) { m_CommandScope = scope; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    uint32_t GetLastCommand() const { return m_LastCommand; }
    uint32_t GetLastPresentedFrame() const { return __atomic_load_n(&m_LastPresentedFrame, __ATOMIC_ACQUIRE); }
    uint32_t GetCompletedFence() const { return __atomic_load_n(&m_CompletedFence, __ATOMIC_ACQUIRE); }
    bool IsContextHeld() const { return m_ContextHeld; }
    bool IsReplayingDisplayList() const { return m_PlaybackDepth > 0; }
    bool IsThreaded() const { return m_Thread != nullptr; }

private:
    void Signal(SemaphoreIndex index);
    void Execute(uint32_t id, GfxCommandReader& reader, GfxDevice& device);
    // The commands most of a frame is made of (state changes, transforms, textures, draws).
    enum FrequentResult
    {
        kFrequentRan,
        kFrequentOther,       // another id: nothing read beyond it
        kFrequentNotReadable, // a value lies past what the reader may read: not run
    };
    template <class Reader> FrequentResult DecodeFrequent(uint32_t id, Reader& reader, GfxDevice& device);
    // Runs up to budget frequent commands that lie wholly in what the stream has made
    // readable already, reading them with a cursor; stops before any other command and
    // before one that is not wholly readable. Returns how many it ran.
    int RunFrequentCommands(ThreadCommandStream& stream, int budget);
    // RunCommand's body, shared with the run loop.
    bool ReadAndRunCommand(ThreadCommandStream& stream);
    // Stops the process after an unknown command on the main stream.
    [[noreturn]] void StopAfterUnknownCommand();
    void FinishUpload(GfxCommandReader& reader);
    void WriteBufferStaged(GfxCommandReader& reader, GfxDevice& device);
    void DrawBuffers(const GfxCmdDrawBuffers& record, const GfxCmdVertexStream* streams, const DrawBuffersRange* ranges,
                     GfxDevice& device);
    void DynamicVBORelease(GfxCommandReader& reader, GfxDevice& device);
    void DynamicVBODraw(GfxCommandReader& reader, GfxDevice& device);
    // The commands of display lists, geometry jobs, skinning, immediate mode, statistics,
    // plug-ins, compute and the remaining device operations; false for an id it lacks.
    bool ExecuteAuxiliary(uint32_t id, GfxCommandReader& reader, GfxDevice& device);
    void CallDisplayList(GfxCommandReader& reader);
    void EndDisplayList();
    // After an unknown id or a read past the end of a list: that list's replay ends and
    // the stream that called it goes on. False when no list is being replayed.
    bool AbandonDisplayList();
    void ScheduleGeometryJobs(GfxCommandReader& reader, GfxDevice& device, bool dynamicVBO);
    void EndGeometryJob(uint32_t index, GfxDevice& device);
    void ComputeConstantBuffers(uint32_t id, GfxCommandReader& reader, GfxDevice& device);
    void UpdateComputeConstantBufferData(GfxCommandReader& reader, GfxDevice& device);
    void SetComputeResources(GfxCommandReader& reader, GfxDevice& device);

    dynamic_array<uint8_t> m_Scratch{kMemLabelDynamicArray};
    Semaphore* m_Semaphores[kSemaphoreCount];
    Mutex m_StatsMutex;
    GfxDeviceStats m_Stats; // guarded by m_StatsMutex
    uint32_t m_LastCommand = 0;
    uint32_t m_UnknownCommand = 0;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    ThreadCommandStream* m_CurrentStream;
    ThreadCommandStream* m_MainStream;
    ThreadCommandStream* m_PlaybackStreams = nullptr;
    ThreadedDisplayList** m_DisplayListStack = nullptr;
    int m_PlaybackDepth = 0;
    int m_MaxDepth;
    uint32_t m_CompletedFence = 0;
    uint32_t m_LastPresentedFrame = 0;
    bool m_ContextHeld = true;
    bool m_Quit = false;
    bool m_StoppedByCommand = false;
    AtomicQueue* m_ProgramRequests;
    CommandScope m_CommandScope = nullptr;
    dynamic_array<VertexStreamSource> m_StreamScratch{kMemLabelGfxThread};
    dynamic_array<GeometryJobInstruction> m_JobScratch{kMemLabelGfxThread};
    // The real device's fence of each client job index; kNoJobFence when none.
    static constexpr uint64_t kNoJobFence = ~0ull;
    dynamic_array<uint64_t> m_JobFences{kMemLabelGfxThread};
};

// Hands a secondary stream back to the pool (nothing on the main thread).
void ReturnSecondaryStream(ThreadCommandStream* stream);
// Puts a stream into the pool's active list (a producer of secondary streams).
void AddActiveSecondaryStream(ThreadCommandStream* stream);
