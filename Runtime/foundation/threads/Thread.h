// A named platform thread. Each engine thread owns its per-thread temporary memory
// (the stack allocator behind the temporary label) for its whole life.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

// Thread priorities. 2 keeps the priority the thread was created with; 4 is the
// scheduling policy's maximum, 1 halfway down to the minimum; any other value (3 too)
// is the policy's minimum.
enum ThreadPriority : int32_t
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// Flags of Thread::WaitForExit.
enum ThreadWaitFlags : int32_t
{
    kThreadWaitNone = 0,
    kThreadWaitSignalQuit = 1, // request quit before joining
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    static constexpr uint64_t kDefaultTempMemorySize = 0x10000;

    Thread();
    // Does nothing to a running thread: owners join first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread; stackSize 0 uses the platform's default stack. processorMask
    // -1 means any processor (the mask has no effect on this platform).
    void Run(EntryFunction entry, void* userData, size_t stackSize = 0, int32_t processorMask = -1);
    // kThreadWaitSignalQuit requests quit first; then joins. Joining itself is refused
    // with an error.
    void WaitForExit(int32_t flags = kThreadWaitNone);
    // Sets quit requested with a full memory barrier; the thread's loop polls it.
    void SignalQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_seq_cst); }
    bool IsRunning() const { return m_Running.load(std::memory_order_seq_cst); }

    // Stored, and applied at once while the thread runs.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    // The name must outlive the thread; null leaves it unnamed. Set before Run.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    // Block size of the thread's stack allocator (not the stack size). Set before Run.
    void SetTempMemorySize(uint64_t size) { m_TempMemorySize = size; }
    uint64_t GetTempMemorySize() const { return m_TempMemorySize; }
    int32_t GetProcessorMask() const { return m_ProcessorMask; }
    // Whether the calling thread is this one.
    bool IsCurrentThread() const;

    // The scheduling priority that `priority` maps to, given the priority the thread
    // was created with and the policy's range.
    static int MapPriority(int32_t priority, int created, int minimum, int maximum);

private:
    static void* ThreadEntry(void* self);
    void ApplyPriority();

    pthread_t m_Thread;
    bool m_HasThread;
    int32_t m_CreationPriority;
    int32_t m_ProcessorMask;
    void* m_UserData;
    EntryFunction m_EntryPoint;
    std::atomic<bool> m_Running;
    std::atomic<bool> m_QuitRequested;
    int32_t m_Priority;
    uint64_t m_TempMemorySize;
    const char* m_Name;
};
