// A second job queue, apart from the main job system, whose workers take long-running
// background work, and the list of continuations that background work hands back to
// the main thread, run once per frame by the player loop. The object is created on
// first use (GetBackgroundJobQueue) and destroyed by the shut-down callbacks; its
// worker pool lives from Initialize (engine start-up) to Cleanup (engine clean-up).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/threads/Mutex.h"

class JobQueue;

class BackgroundJobQueue
{
public:
    typedef void (*MainThreadFunction)(void* userData);

    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // Creates the worker pool (one worker per processor); false, creating nothing,
    // when it exists.
    bool Initialize();
    // Stops the workers (they finish the queued work first) and frees the pool.
    void Cleanup();
    bool IsInitialized() const;

    // Queues function(userData) on a background worker, from any thread. False, and
    // nothing runs, while the pool does not exist. A job that must report back queues
    // a main-thread continuation.
    bool ScheduleJob(JobFunction function, void* userData);

    // Queues function(userData) to run on the main thread at the next
    // ExecuteMainThreadJobs, from any thread.
    void QueueMainThreadJob(MainThreadFunction function, void* userData);
    // Main thread, once per frame: runs the continuations queued so far, in order and
    // outside the lock; those queued meanwhile wait for the next call. Does nothing
    // before Initialize.
    void ExecuteMainThreadJobs();

private:
    struct MainThreadJob
    {
        MainThreadFunction function;
        void* userData;
    };

    JobQueue* m_Queue;
    dynamic_array<MainThreadJob> m_MainThreadJobs;
    // Guards m_Queue, m_Initialized and the continuation list.
    mutable Mutex m_Mutex;
    bool m_Initialized;
};

// The engine's background job queue, created on first use.
BackgroundJobQueue& GetBackgroundJobQueue();
