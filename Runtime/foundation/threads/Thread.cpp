#include "Runtime/foundation/threads/Thread.h"

#include <sched.h>

#include <cstring>

#include "Platform/system/PlatformThread.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
// The engine Thread the calling thread runs, set by the thread itself on entry.
thread_local const Thread* t_CurrentThread = nullptr;

// Gives the calling thread its stack allocator for the temporary label, and takes it
// away again at thread exit.
void InitializeThreadMemory(uint64_t size)
{
    GetMemoryManager().ThreadInitialize(static_cast<size_t>(size));
}
void CleanupThreadMemory()
{
    GetMemoryManager().ThreadCleanup();
}
} // namespace

Thread::Thread()
    : m_Thread(), m_HasThread(false), m_CreationPriority(0), m_ProcessorMask(-1), m_UserData(nullptr),
      m_EntryPoint(nullptr), m_Running(false), m_QuitRequested(false), m_Priority(kNormalPriority),
      m_TempMemorySize(kDefaultTempMemorySize), m_Name(nullptr)
{
}

Thread::~Thread() {}

int Thread::MapPriority(int32_t priority, int created, int minimum, int maximum)
{
    switch (priority) {
    case kHighPriority:
        return maximum;
    case kNormalPriority:
        return created;
    case kBelowNormalPriority:
        return minimum + (created - minimum) / 2;
    default:
        return minimum;
    }
}

void Thread::Run(EntryFunction entry, void* userData, size_t stackSize, int32_t processorMask)
{
    if (m_HasThread) {
        ErrorFormat("Thread '%s' is already running", m_Name != nullptr ? m_Name : "");
        return;
    }
    m_QuitRequested.store(false);
    m_UserData = userData;
    m_EntryPoint = entry;
    m_Running.store(true);
    m_ProcessorMask = processorMask;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stackSize != 0) {
        int error = pthread_attr_setstacksize(&attr, stackSize);
        if (error != 0)
            ErrorFormat("Thread '%s': stack size %zu refused: %s", m_Name != nullptr ? m_Name : "", stackSize,
                        strerror(error));
    }
    int error = pthread_create(&m_Thread, &attr, &Thread::ThreadEntry, this);
    pthread_attr_destroy(&attr);
    if (error != 0) {
        ErrorFormat("Failed to create thread '%s': %s", m_Name != nullptr ? m_Name : "", strerror(error));
        m_Running.store(false);
        return;
    }
    m_HasThread = true;

    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) == 0)
        m_CreationPriority = param.sched_priority;
    if (m_Priority != kNormalPriority)
        ApplyPriority();
}

void Thread::ApplyPriority()
{
    int policy;
    sched_param param;
    if (pthread_getschedparam(m_Thread, &policy, &param) != 0)
        return;
    int wanted =
        MapPriority(m_Priority, m_CreationPriority, sched_get_priority_min(policy), sched_get_priority_max(policy));
    if (wanted != param.sched_priority) {
        param.sched_priority = wanted;
        pthread_setschedparam(m_Thread, policy, &param);
    }
}

void Thread::SetPriority(int32_t priority)
{
    m_Priority = priority;
    if (m_HasThread && IsRunning())
        ApplyPriority();
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

bool Thread::IsCurrentThread() const
{
    return t_CurrentThread == this;
}

void Thread::WaitForExit(int32_t flags)
{
    if (IsRunning() && (flags & kThreadWaitSignalQuit) != 0)
        SignalQuit();
    if (IsCurrentThread()) {
        // Joining would deadlock; the thread stays as it is.
        ReportLogMessageFormat(kLogModeError, 0, __LINE__, "***Thread '%s' tried to join itself!***",
                               m_Name != nullptr ? m_Name : "");
        return;
    }
    if (m_HasThread) {
        int error = pthread_join(m_Thread, nullptr);
        if (error != 0)
            ReportLogMessageFormat(kLogModeError, 0, __LINE__, "Error joining threads: %d", error);
    }
    m_Thread = pthread_t();
    m_HasThread = false;
    m_Running.store(false);
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* self = static_cast<Thread*>(argument);
    t_CurrentThread = self;
    InitializeThreadMemory(self->m_TempMemorySize);
    // The processor mask has no effect on this platform.
    if (self->m_Name != nullptr)
        PlatformSetCurrentThreadName(self->m_Name);
    void* result = self->m_EntryPoint(self->m_UserData);
    self->m_Running.store(false, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    CleanupThreadMemory();
    t_CurrentThread = nullptr;
    return result;
}
