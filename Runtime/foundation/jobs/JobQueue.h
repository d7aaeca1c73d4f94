// A lock-free queue of job groups run by a pool of named worker threads. Groups are
// one job, a list of different jobs, or one function over N indices with an optional
// combine step after all of them; a group may depend on another group's handle. A
// thread that waits on a handle helps: it runs ready jobs meanwhile, and only the main
// thread ever sleeps in a wait. Groups, their queue records and job nodes are recycled
// through process-wide lock-free pools, so the steady state allocates nothing.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"

class AtomicStack;
class AtomicQueue;
class Semaphore;
class Thread;
struct AtomicNode;
struct JobNode;

class JobQueue
{
public:
    enum QuitMode : int32_t
    {
        kQuitRun = 0,
        kQuitNow = 1,
        kQuitWhenIdle = 2,
    };
    enum
    {
        kMaxWorkers = 128,
        kWorkerTempMemorySize = 0x40000,
    };

    // -1 workers: processor count - 1; clamped to 0-128 and 0 becomes 1. The names must
    // outlive the queue. Each worker gets a temporary allocator of workerTempMemorySize bytes.
    JobQueue(const char* name, const char* threadName, int32_t workerCount,
             uint32_t workerTempMemorySize = kWorkerTempMemorySize);
    // Shuts down (quit at once); work left queued is finished on the calling thread.
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Each waits for what `handle` still holds first, then fills it.
    void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData, const JobGroupHandle& dependency,
                     int32_t flags);
    void ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                            JobFunction combine, const JobGroupHandle& dependency, int32_t flags);
    // Nothing (an empty handle) for count 0.
    void ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count,
                          const JobGroupHandle& dependency, int32_t flags);

    // Waits, helping, until the handle is complete; does not clear it.
    void WaitForJobFence(const JobGroupHandle& handle);
    static bool IsJobGroupDone(const JobGroupHandle& handle);

    // Runs one ready job or starts one deferred group; true if it did.
    bool ExecuteOneJob();
    // Runs one main-thread group; true if there was one.
    bool RunMainThreadJobGroup();

    void Shutdown(QuitMode mode);
    void SetWorkerPriority(int32_t priority);
    // How many of its single jobs the deque's owner leaves queued before it runs each new
    // one itself as it schedules it (kOwnerBacklog by default); 0 or less: never, every
    // job is queued for whichever thread takes it first. Set while the queue is idle.
    void SetCallerRunsBound(int32_t jobs) { m_CallerRunsBound = jobs > 0 ? jobs : INT32_MAX; }
    int32_t GetCallerRunsBound() const { return m_CallerRunsBound; }
    int32_t GetWorkerCount() const { return m_WorkerCount; }
    const char* GetName() const { return m_Name; }
    // The always-complete fence: a dependency on it means none.
    JobGroupHandle GetNoDependencyHandle() const { return m_NoDependency; }

private:
    friend class JobBatchCollector;
    friend struct JobQueueAccess;

    // A count capped at the worker count; a negative count is the number of sleeping
    // workers. They sleep on a word of wake tokens (a futex), so that one call wakes as
    // many of them as there is work for, all at once.
    struct WakeSemaphore
    {
        int32_t m_Count;
        int32_t m_Maximum;
        uint32_t m_Tokens;
        void Signal(int32_t count);
        void Wait();
    };

    // The ready jobs: one LIFO stack per worker and one for every other thread, each on
    // its own cache line. A worker pushes and pops its own stack first and takes from
    // the others when it is empty; other threads spread their pushes over the workers'
    // stacks, so that a single producer and the workers do not all fight over one word.
    struct ReadyStacks;
    // The stack the calling thread pushes to next: its own for a worker, else the
    // workers' stacks in turn.
    AtomicStack& NextPushStack();
    // Whether the calling thread owns the queue's deque: the main thread takes it on its
    // first look, and from then on pushes its ready jobs there without a locked
    // operation, pops them back while it waits, and the workers steal from it. Past
    // kOwnerBacklog of them it runs each new single job itself as it schedules it.
    bool OwnsDeque();
    void PushReady(AtomicNode* first, AtomicNode* last);
    // Deals a group's fresh list of count jobs out over all stacks, starting at the
    // calling thread's own.
    void SpreadReady(AtomicNode* first, int32_t count);
    // patient: a worker looking for work, which leaves a lone job on another worker's
    // stack to its owner for a moment before taking it.
    AtomicNode* PopReady(bool patient = false);
    bool ExecuteOneJob(bool patient);
    static constexpr int kStealDelaySpins = 16;
    bool HasReadyJobs() const;
    // Jobs scheduled and not yet started (main-thread groups excluded), kept per slot.
    void AddPending(int32_t amount);
    int32_t CountPending() const;

    static void* WorkerLoop(void* queue);
    // An idle worker's short wait for work before it sleeps; true when some came.
    bool SpinForWork() const;
    static constexpr int kIdleSpinsPerLook = 16;
    // The ready jobs that the deque's owner may have queued before it runs one of them
    // itself while scheduling: more than a burst piles up while idle workers wake and take
    // their first batches, and few enough that their groups' lines (64 bytes each) stay in
    // the owner's second-level cache. Not more for more workers: what piles up past a
    // burst is mostly what the workers step back from (jobs too short to be worth taking),
    // which the owner writes once and reads back from further out the larger the bound.
    static constexpr int kOwnerBacklog = 4096;
    bool IsRealDependency(const JobGroupHandle& dependency, int32_t flags) const;
    // A group of jobCount nodes (first in firstNode) whose list is not yet published.
    JobGroup* CreateGroup(int32_t jobCount, bool hasCombine, const JobGroupHandle& dependency, int32_t flags,
                          JobNode*& firstNode);
    // Publishes a not-started group's filled list (marking it queued unless immediate).
    JobGroupHandle PublishGroup(JobGroup* group, JobNode* first);
    JobGroupHandle KickGroup(JobGroup* group, JobNode* first, int32_t jobCount);
    void ChainAfterDependency(AtomicNode* first, AtomicNode* last, JobGroup* dependency, int32_t fence);
    void StartGroup(JobGroup* group);
    void StartDeferredGroup(AtomicNode* record);
    void RunJobNode(JobNode* node, int32_t countChange);
    void CompleteGroup(JobGroup* group);
    void Wake(int32_t jobCount);

    // Read on every push and pop, and seldom written.
    ReadyStacks* m_Ready;
    const void* m_DequeOwner; // the owner's token (null: none yet)
    int32_t m_CallerRunsBound;
    int32_t m_StartedWorkers;
    AtomicQueue* m_DeferredQueue;
    AtomicQueue* m_MainThreadQueue;
    JobGroupHandle m_NoDependency;
    int32_t m_WorkerCount;
    Thread* m_Workers;
    int32_t m_QuitMode;
    const char* m_Name;
    const char* m_ThreadName;
    // Changed by workers going to sleep and waking: lines of their own, so that they do
    // not take the fields above away from the other threads.
    alignas(64) WakeSemaphore m_Wake;
    alignas(64) int32_t m_AwakeWorkers;
    alignas(64) char m_EndOfCounters[1];
};
