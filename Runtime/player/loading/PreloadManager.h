// Runs loading operations: their background parts one at a time, in queue order, on the
// preload thread "VorlaPreload", and their integration on the main thread. The next
// operation's background part starts only once the one before it has completed, so
// loads never see each other's half-integrated objects.
//
// Lock: the queue mutex guards the queue; the operations' states are atomic.
#pragma once

#include <cstddef>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/Thread.h"

class PreloadManagerOperation;

class PreloadManager
{
public:
    // Block size of the preload thread's temporary-memory stack.
    static constexpr uint64_t kPreloadTempMemorySize = 256 * 1024;
    // Main-thread time an integration step may take per frame.
    static constexpr float kIntegrationTimeBudgetMs = 4.0f;

    PreloadManager();
    // Stops the preload thread and releases the operations still queued.
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Takes a reference and wakes the preload thread (started on first use); ignored once
    // stopped for quit.
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once per frame: when the oldest operation's background part is done,
    // integrates it within the time budget; once integrated and allowed to activate, it
    // leaves the queue, completes, becomes done, runs its callback and is released.
    void UpdatePreloading();
    // Main thread: waits for and integrates every queued operation until the queue is
    // empty. A synchronous wait completes operations whose activation is held back too.
    void WaitForAllOperations();

    size_t GetQueueSize();

    // A counted run (a fixed number of frames at the nominal step) repeats frame for frame:
    // each frame then waits for and integrates whole every operation queued before it, in
    // order, instead of taking what the loading thread has finished by then. Main thread.
    void SetFrameLocked(bool locked) { m_FrameLocked = locked; }
    bool IsFrameLocked() const { return m_FrameLocked; }

    // Main thread, at quit, before the objects and the persistent manager go: the
    // background part under way finishes and is integrated (its objects then die with the
    // others instead of leaking half-loaded), the operations not started are released
    // unrun, and the preload thread is joined. Nothing is queued after it.
    void StopForQuit();

private:
    static void* PreloadThreadEntry(void* self);
    // Sets the quit flag and joins the thread (when it was started).
    void StopThread();
    // Releases every queued operation without running it.
    void ReleaseQueue();
    void PreloadThreadLoop();
    // The oldest operation, or null.
    PreloadManagerOperation* PeekOldest();
    // The operations up to and including the first scene load that must complete at the
    // next frame (0 when there is none, or an operation before it waits for its script).
    int32_t CountThroughMustCompleteScene();
    // Removes the oldest operation and finishes it on the main thread.
    void Complete(PreloadManagerOperation* operation);

    Mutex m_QueueMutex;
    dynamic_array<PreloadManagerOperation*> m_Queue;
    bool m_ThreadStarted;
    bool m_Quit;
    bool m_Completing; // an operation left the queue and is being completed
    bool m_FrameLocked = false;
    Thread m_Thread;
    Semaphore m_WakeThread;     // an operation was queued or left the queue, or quit
    Semaphore m_BackgroundDone; // a background part finished
};

// Created on first use; destroyed by the runtime's shut-down callbacks.
PreloadManager& GetPreloadManager();
// Null until first used.
PreloadManager* GetPreloadManagerPtr();
