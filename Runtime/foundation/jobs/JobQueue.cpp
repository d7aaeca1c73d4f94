#include "Runtime/foundation/jobs/JobQueue.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <new>

#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/jobs/JobPools.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/lockfree/ContentionBackoff.h"
#include "Runtime/foundation/lockfree/StealingDeque.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/AtomicOps.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/Thread.h"

namespace {
// Waiter nodes run this with their semaphore as user data.
void SignalWaiter(void* semaphore)
{
    static_cast<Semaphore*>(semaphore)->Signal();
}

// The calling thread's semaphore for sleeping in a wait, created on first need.
thread_local Semaphore* t_WaitSemaphore = nullptr;

Semaphore* GetThreadWaitSemaphore()
{
    if (t_WaitSemaphore == nullptr)
        t_WaitSemaphore = VorlaNew<Semaphore>(kMemLabelThread);
    return t_WaitSemaphore;
}

// A thread that lost a race on a ready stack holds up a job that could run: it steps back
// only briefly.
constexpr int kReadyBackoff = AtomicStack::kShortBackoffPauses;

// The queue whose worker the calling thread is, and its stack's index there.
thread_local const JobQueue* t_WorkerOf = nullptr;
thread_local int32_t t_WorkerSlot = 0;
// Where the calling thread's next push goes when it is not one of the queue's workers.
thread_local uint32_t t_PushCursor = 0;
// Pushes made to the stack at the cursor so far, and how many go there before it moves.
thread_local uint32_t t_PushRunLength = 0;
constexpr uint32_t kPushRunLength = 16;
// Its address stands for the calling thread as the owner of a queue's deque.
thread_local char t_DequeToken = 0;
// Set while the deque's owner runs a job of its backlog from within scheduling.
thread_local bool t_RunningBacklog = false;

// A job taken from the owner's deque that ran this briefly was cheaper for the owner to
// run itself: fetching it and its group from the owner's cache cost the thief more than
// the job, and the owner must fetch the group back afterwards. An idle worker that took
// such a job steps back from the deque for a while, sleeping (and doubling the pause on
// every further short job, up to the limit) rather than spinning on a processor that the
// owner may need; a longer job ends the pause. A lone job is timed against the first
// bound; the first job of a batch against the second, lower one, since the batch's lines
// were asked for together and a job of the batch comes cheaper. A batch of such jobs
// still cost the owner every line it took, and a worker that kept taking them slowed the
// owner's scheduling more than it helped (with one worker, a burst of empty jobs ran at
// half the rate the owner alone reaches); with the workers stepping back, the owner runs
// the jobs past its backlog bound from its cache.
constexpr std::chrono::nanoseconds kShortStolenJob(2000);
constexpr std::chrono::nanoseconds kShortStolenBatchJob(500);
constexpr std::chrono::microseconds kFirstStealPause(20);
constexpr std::chrono::microseconds kLongestStealPause(200);
// Whether the calling worker's last job came from the owner's deque, when it may steal
// from there again, and its current pause.
thread_local int t_StoleFromOwner = 0; // the batch's size, 0 when not from there
thread_local std::chrono::steady_clock::time_point t_OwnerStealsFrom;
thread_local std::chrono::steady_clock::duration t_OwnerStealPause{};

// How long a thread that ran out of work keeps looking before it sleeps: work often
// follows within microseconds (the next job of a producer, the next for-each of a
// frame), and waking a sleeping thread costs tens of microseconds. The first stretch
// only pauses the processor; after it the thread gives up its time slice between looks,
// so that on a machine with more threads than processors the threads that have work
// run. Timed, not counted, since a pause takes from a few to over a hundred cycles
// depending on the processor.
constexpr std::chrono::microseconds kIdlePauseTime(50);
constexpr std::chrono::microseconds kIdleYieldTime(500);

class IdleWait
{
public:
    // Called between looks for work; false once the thread should sleep. The clock starts
    // at the first call: most waits end before it, and reading it costs a little.
    bool Next()
    {
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (!m_Started) {
            m_Start = now;
            m_Started = true;
        }
        const std::chrono::steady_clock::duration elapsed = now - m_Start;
        if (elapsed < kIdlePauseTime)
            return true;
        if (elapsed >= kIdleYieldTime)
            return false;
        ThreadYield();
        return true;
    }

private:
    std::chrono::steady_clock::time_point m_Start;
    bool m_Started = false;
};

bool OwnerStealsPaused()
{
    return t_OwnerStealPause != std::chrono::steady_clock::duration::zero() &&
           std::chrono::steady_clock::now() < t_OwnerStealsFrom;
}

bool IsRunningTag(int32_t tag, int32_t fence)
{
    return tag == fence - 1;
}
bool IsNotStartedTag(int32_t tag, int32_t fence)
{
    return tag == fence - 2;
}
} // namespace

struct JobQueue::ReadyStacks
{
    // The stack and the pending-job count of a slot on lines of their own: the stack is
    // shared with the threads that push to it and steal from it, the count is written
    // only by the slot's threads and read by workers deciding whether to sleep.
    struct alignas(64) Slot
    {
        AtomicStack stack;
        alignas(64) int32_t pending;
        // Slot 0 only: the count of the deque's owner, which no other thread writes.
        int32_t mainPending;
    };
    // The ready jobs of the thread that owns it (see OwnsDeque).
    StealingDeque owned;
    // Slot 0 is for threads that are not workers of the queue, 1..count for the workers.
    alignas(64) int32_t count;
    Slot slots[1];
};

bool JobQueue::OwnsDeque()
{
    const void* owner = __atomic_load_n(&m_DequeOwner, __ATOMIC_RELAXED);
    if (owner == &t_DequeToken)
        return true;
    if (owner != nullptr || !CurrentThreadIsMainThread())
        return false;
    const void* none = nullptr;
    const void* token = &t_DequeToken;
    return __atomic_compare_exchange_n(&m_DequeOwner, &none, token, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
}

AtomicStack& JobQueue::NextPushStack()
{
    if (t_WorkerOf == this)
        return m_Ready->slots[t_WorkerSlot].stack;
    // A short run of pushes goes to one worker's stack before the next one's: while the
    // run lasts the stack's line mostly stays with this thread instead of moving to the
    // stack's owner and back on every job. The first job of a burst still goes out at
    // once, and idle workers take the rest of a run from the stack.
    uint32_t cursor = t_PushCursor;
    if (++t_PushRunLength >= kPushRunLength) {
        t_PushRunLength = 0;
        t_PushCursor = cursor + 1 < static_cast<uint32_t>(m_WorkerCount) ? cursor + 1 : 0;
    }
    return m_Ready->slots[1 + (cursor < static_cast<uint32_t>(m_WorkerCount) ? cursor : 0)].stack;
}

void JobQueue::PushReady(AtomicNode* first, AtomicNode* last)
{
    if (t_WorkerOf != this && OwnsDeque()) {
        for (AtomicNode* node = first;;) {
            // Read before the push: a thief may take the node and reuse it at once.
            AtomicNode* next = node == last ? nullptr : node->Next();
            m_Ready->owned.Push(node);
            if (next == nullptr)
                return;
            node = next;
        }
    }
    NextPushStack().PushAll(first, last, kReadyBackoff);
}

void JobQueue::SpreadReady(AtomicNode* first, int32_t count)
{
    // Job i goes to the stack i places after the calling thread's own, so that the same
    // share of a repeated for-each lands on the same thread each time (its data stays
    // in that core's cache) and nobody has to steal to get started.
    const int32_t slots = m_Ready->count;
    const int32_t own = t_WorkerOf == this ? t_WorkerSlot : 0;
    const int32_t runs = count < slots ? count : slots;
    AtomicNode* firsts[kMaxWorkers + 1];
    AtomicNode* lasts[kMaxWorkers + 1];
    int32_t run = 0;
    AtomicNode* node = first;
    for (int32_t i = 0; node != nullptr; ++i) {
        AtomicNode* next = node->Next();
        if (i < runs)
            firsts[i] = node;
        else
            lasts[run]->SetNext(node);
        lasts[run] = node;
        if (++run == runs)
            run = 0;
        node = next;
    }
    for (int32_t i = 0, slot = own; i < runs; ++i) {
        m_Ready->slots[slot].stack.PushAll(firsts[i], lasts[i], kReadyBackoff);
        if (++slot == slots)
            slot = 0;
    }
}

AtomicNode* JobQueue::PopReady(bool patient)
{
    const int32_t slots = m_Ready->count;
    const bool worker = t_WorkerOf == this;
    const int32_t own = worker ? t_WorkerSlot : 0;
    StealingDeque& deque = m_Ready->owned;
    const bool owner = !worker && OwnsDeque();
    if (owner) {
        if (AtomicNode* node = deque.Pop())
            return node;
    }
    AtomicStack& ownStack = m_Ready->slots[own].stack;
    if (AtomicNode* node = ownStack.Pop(kReadyBackoff))
        return node;
    if (!owner && !(patient && OwnerStealsPaused())) {
        // A lost swap means another thread took one: try again while any are left.
        for (ContentionBackoff backoff(kReadyBackoff); !deque.IsEmpty(); backoff.Pause()) {
            if (!worker) {
                if (AtomicNode* node = deque.Steal())
                    return node;
                continue;
            }
            // A worker takes several of the oldest at once, with one locked operation on
            // the owner's line, runs the first and keeps the rest on its own stack, where
            // it takes them without contention and other idle threads can still find them.
            AtomicNode* batch[StealingDeque::kMaxStealBatch];
            const int taken = deque.StealBatch(batch, StealingDeque::kMaxStealBatch);
            if (taken == 0)
                continue;
            // The nodes were written last by the scheduling thread: their lines (a one-job
            // group's line with it) are asked for all at once, not one after another as
            // each job runs.
            for (int i = 0; i < taken; ++i)
                PrefetchForWrite(batch[i]);
            if (taken > 1) {
                for (int i = 1; i + 1 < taken; ++i)
                    batch[i]->SetNext(batch[i + 1]);
                ownStack.PushAll(batch[1], batch[taken - 1], kReadyBackoff);
            }
            // Timed to see whether the owner would have run it cheaper (see kShortStolenJob).
            t_StoleFromOwner = patient ? taken : 0;
            return batch[0];
        }
    }
    bool waited = false;
    int32_t slot = own;
    for (int32_t i = 1; i < slots; ++i) {
        if (++slot == slots)
            slot = 0;
        AtomicStack& stack = m_Ready->slots[slot].stack;
        AtomicNode* top = stack.m_Top.LoadPointer();
        if (top == nullptr)
            continue;
        if (patient && !waited) {
            // An idle worker gives its own share a moment to arrive before it takes
            // another's: a thread dealing out a group fills the stacks one after another,
            // and a worker that took a job from a stack filled before its own would leave
            // its share to a thread whose cache does not hold its data. A lone job is
            // likewise left a moment to the stack's owner, which takes it when it is
            // awake: every idle worker racing for each job would bounce the stack's line
            // between all of them and the thread that pushes.
            waited = true;
            for (int spin = 0; spin < kStealDelaySpins; ++spin) {
                if (!ownStack.IsEmpty()) {
                    if (AtomicNode* node = ownStack.Pop(kReadyBackoff))
                        return node;
                }
                if (top->Next() == nullptr && stack.IsEmpty())
                    break;
                ProcessorYield();
            }
        }
        if (AtomicNode* node = stack.Pop(kReadyBackoff))
            return node;
    }
    return nullptr;
}

// Pending jobs are counted per slot (jobs scheduled by the slot's threads less jobs
// they started), so that scheduling and running a job write no line that another
// core writes too; the queue's count is the sum.
void JobQueue::AddPending(int32_t amount)
{
    if (t_WorkerOf == this) {
        // Only this worker writes its slot's count.
        int32_t* pending = &m_Ready->slots[t_WorkerSlot].pending;
        __atomic_store_n(pending, __atomic_load_n(pending, __ATOMIC_RELAXED) + amount, __ATOMIC_RELAXED);
    } else if (OwnsDeque()) {
        // The deque's owner (the main thread) schedules most work from outside the
        // workers: without a locked add, its scheduling does not wait for its earlier
        // writes to reach memory.
        int32_t* pending = &m_Ready->slots[0].mainPending;
        __atomic_store_n(pending, __atomic_load_n(pending, __ATOMIC_RELAXED) + amount, __ATOMIC_RELAXED);
    } else
        AtomicAdd(&m_Ready->slots[0].pending, amount);
}

int32_t JobQueue::CountPending() const
{
    uint32_t pending = 0;
    for (int32_t slot = 0; slot < m_Ready->count; ++slot)
        pending += static_cast<uint32_t>(__atomic_load_n(&m_Ready->slots[slot].pending, __ATOMIC_RELAXED)) +
                   static_cast<uint32_t>(__atomic_load_n(&m_Ready->slots[slot].mainPending, __ATOMIC_RELAXED));
    return static_cast<int32_t>(pending);
}

bool JobQueue::HasReadyJobs() const
{
    if (!m_Ready->owned.IsEmpty())
        return true;
    for (int32_t slot = 0; slot < m_Ready->count; ++slot)
        if (!m_Ready->slots[slot].stack.IsEmpty())
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// Wake semaphore: a count capped at the worker count over a word of wake tokens. A
// negative count is the number of sleeping workers.

void JobQueue::WakeSemaphore::Signal(int32_t count)
{
    if (count <= 0)
        return;
    int32_t old = AtomicLoad(&m_Count);
    int32_t raised;
    do {
        if (old >= m_Maximum)
            return;
        int64_t target = static_cast<int64_t>(old) + count;
        raised = target > m_Maximum ? m_Maximum : static_cast<int32_t>(target);
    } while (!__atomic_compare_exchange_n(&m_Count, &old, raised, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    // One token per step of the raise that started below zero, all handed out with one
    // wake: the sleepers start together instead of one after another.
    const int32_t wakes = old < 0 ? (raised < 0 ? raised : 0) - old : 0;
    if (wakes <= 0)
        return;
    __atomic_add_fetch(&m_Tokens, static_cast<uint32_t>(wakes), __ATOMIC_SEQ_CST);
    syscall(SYS_futex, &m_Tokens, FUTEX_WAKE_PRIVATE, wakes, nullptr, nullptr, 0);
}

void JobQueue::WakeSemaphore::Wait()
{
    int32_t old = AtomicLoad(&m_Count);
    do {
        if (old <= -INT32_MAX)
            return;
    } while (!__atomic_compare_exchange_n(&m_Count, &old, old - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST));
    if (old > 0)
        return;
    for (;;) {
        uint32_t tokens = __atomic_load_n(&m_Tokens, __ATOMIC_ACQUIRE);
        while (tokens != 0) {
            if (__atomic_compare_exchange_n(&m_Tokens, &tokens, tokens - 1, true, __ATOMIC_SEQ_CST, __ATOMIC_ACQUIRE))
                return;
        }
        // Returns at once when a token came meanwhile (the word is no longer 0).
        syscall(SYS_futex, &m_Tokens, FUTEX_WAIT_PRIVATE, 0u, nullptr, nullptr, 0);
    }
}

// ---------------------------------------------------------------------------------------

JobQueue::JobQueue(const char* name, const char* threadName, int32_t workerCount, uint32_t workerTempMemorySize)
    : m_Ready(nullptr), m_DequeOwner(nullptr), m_CallerRunsBound(kOwnerBacklog), m_StartedWorkers(0),
      m_DeferredQueue(nullptr), m_MainThreadQueue(nullptr), m_NoDependency(), m_WorkerCount(0), m_Workers(nullptr),
      m_QuitMode(kQuitRun), m_Name(name), m_ThreadName(threadName), m_Wake(), m_AwakeWorkers(0), m_EndOfCounters()
{
    AcquireJobPools();
    if (workerCount == -1) {
        // The processors this process may use (affinity and control-group limit).
        workerCount = GetProcessorCount() - 1;
    }
    if (workerCount < 0)
        workerCount = 0;
    if (workerCount > kMaxWorkers)
        workerCount = kMaxWorkers;
    if (workerCount == 0)
        workerCount = 1;
    m_WorkerCount = workerCount;

    const int32_t slots = workerCount + 1;
    void* readyMemory = LabelledMalloc(sizeof(ReadyStacks) + sizeof(ReadyStacks::Slot) * (slots - 1), kMemLabelThread,
                                       alignof(ReadyStacks), "", __LINE__);
    m_Ready = static_cast<ReadyStacks*>(readyMemory);
    new (&m_Ready->owned) StealingDeque(kMemLabelThread);
    m_Ready->count = slots;
    for (int32_t slot = 0; slot < slots; ++slot) {
        m_Ready->slots[slot].stack.m_Top.Clear();
        m_Ready->slots[slot].pending = 0;
        m_Ready->slots[slot].mainPending = 0;
    }
    m_DeferredQueue = CreateAtomicQueue();
    m_MainThreadQueue = CreateAtomicQueue();

    // The no-dependency group: no jobs and already complete, so its fence is always done.
    JobNode* noJobs = nullptr;
    JobGroup* none = CreateGroup(0, false, JobGroupHandle(), kJobScheduleNoDependency, noJobs);
    uint64_t tag = none->m_Head.LoadTag();
    none->m_Head.Store(nullptr, tag + 2);
    m_NoDependency.m_Group = none;
    m_NoDependency.m_Fence = static_cast<int32_t>(tag + 2);

    m_Wake.m_Count = 0;
    m_Wake.m_Maximum = workerCount;
    m_Wake.m_Tokens = 0;

    m_Workers = static_cast<Thread*>(
        LabelledMalloc(sizeof(Thread) * static_cast<size_t>(workerCount), kMemLabelThread, 16, "", __LINE__));
    for (int32_t i = 0; i < workerCount; ++i) {
        Thread* worker = new (&m_Workers[i]) Thread();
        worker->SetName(threadName);
        worker->SetTempMemorySize(workerTempMemorySize);
        worker->Run(&JobQueue::WorkerLoop, this);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitNow);
}

void JobQueue::Shutdown(QuitMode mode)
{
    if (!AtomicCompareExchange(&m_QuitMode, kQuitRun, mode))
        return;
    for (int32_t i = 0; i < m_WorkerCount; ++i)
        m_Wake.Signal(1);
    for (int32_t i = 0; i < m_WorkerCount; ++i) {
        m_Workers[i].WaitForExit(kThreadWaitSignalQuit);
        m_Workers[i].~Thread();
    }
    LabelledFree(m_Workers, kMemLabelThread);
    m_Workers = nullptr;

    // Workers stop at once; what is still queued is finished here so that no group is
    // left half done and no record is lost.
    while (ExecuteOneJob() || RunMainThreadJobGroup()) {
    }
    PushFreeGroup(m_NoDependency.m_Group);
    m_NoDependency.Clear();

    DestroyAtomicQueue(m_MainThreadQueue);
    DestroyAtomicQueue(m_DeferredQueue);
    m_Ready->owned.~StealingDeque();
    LabelledFree(m_Ready, kMemLabelThread);
    m_MainThreadQueue = m_DeferredQueue = nullptr;
    m_Ready = nullptr;
    ReleaseJobPools();
}

void JobQueue::SetWorkerPriority(int32_t priority)
{
    for (int32_t i = 0; m_Workers != nullptr && i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

void* JobQueue::WorkerLoop(void* userData)
{
    JobQueue* queue = static_cast<JobQueue*>(userData);
    t_WorkerOf = queue;
    t_WorkerSlot = AtomicIncrement(&queue->m_StartedWorkers);
    AtomicIncrement(&queue->m_AwakeWorkers);
    while (AtomicLoad(&queue->m_QuitMode) != kQuitNow) {
        if (queue->ExecuteOneJob(true))
            continue;
        if (AtomicLoad(&queue->m_QuitMode) == kQuitWhenIdle)
            break;
        if (OwnerStealsPaused()) {
            // Sleeps out the pause in one go, then looks for work as any idle worker does:
            // waking to look in between made the sleeper compete for a processor again, and
            // a sleep on the wake semaphore here (at the end of most bursts from one thread)
            // made that thread pay for a wake-up at the start of the next one. What others
            // push meanwhile is taken by the workers that are awake or by the threads that
            // wait for it.
            const std::chrono::steady_clock::duration left = t_OwnerStealsFrom - std::chrono::steady_clock::now();
            ThreadSleep(std::chrono::duration<double>(left).count());
            continue;
        }
        // Work often follows within microseconds (a producer scheduling one job after
        // another): look for it a while before paying for a sleep and a wake-up, and
        // before reading the counts that the scheduling threads write.
        if (queue->SpinForWork())
            continue;
        if (queue->CountPending() < AtomicLoad(&queue->m_AwakeWorkers)) {
            AtomicDecrement(&queue->m_AwakeWorkers);
            queue->m_Wake.Wait();
            AtomicIncrement(&queue->m_AwakeWorkers);
        } else
            ThreadSleep(0);
    }
    AtomicDecrement(&queue->m_AwakeWorkers);
    t_WorkerOf = nullptr;
    return nullptr;
}

bool JobQueue::SpinForWork() const
{
    // The worker's own stack, where scheduling threads put its share, is watched on
    // every turn; the rest only now and then, since every look takes a line that a
    // scheduling thread is about to write.
    const AtomicStack& own = m_Ready->slots[t_WorkerSlot].stack;
    for (IdleWait wait;;) {
        for (int spin = 0; spin < kIdleSpinsPerLook; ++spin) {
            if (!own.IsEmpty())
                return true;
            ProcessorYield();
        }
        if (HasReadyJobs() || !m_DeferredQueue->IsEmpty() || AtomicLoad(&m_QuitMode) != kQuitRun)
            return true;
        if (!wait.Next())
            return false;
    }
}

// ---------------------------------------------------------------------------------------
// Creating and kicking groups

bool JobQueue::IsRealDependency(const JobGroupHandle& dependency, int32_t flags) const
{
    return (flags & kJobScheduleNoDependency) == 0 && dependency.m_Group != nullptr &&
           dependency.m_Group != m_NoDependency.m_Group;
}

JobGroup* JobQueue::CreateGroup(int32_t jobCount, bool hasCombine, const JobGroupHandle& dependency, int32_t flags,
                                JobNode*& firstNode)
{
    JobGroup* group = PopFreeGroup();
    if (group == nullptr) {
        group = static_cast<JobGroup*>(
            LabelledMalloc(kJobGroupBlockSize, kMemLabelThread, kJobRecordAlignment, "", __LINE__));
        JobNode* own = GetFirstJobNode(group);
        own->m_Next = nullptr;
        own->m_InGroup = 1;
        own->Set(nullptr, nullptr, nullptr, 0);
        group->SetQueue(nullptr);
        AtomicNode* record = static_cast<AtomicNode*>(
            LabelledMalloc(sizeof(AtomicNode), kMemLabelThread, kJobRecordAlignment, "", __LINE__));
        record->m_Next = nullptr;
        record->SetData(0, group);
        record->SetData(1, nullptr);
        record->SetData(2, nullptr);
        group->m_Head.Clear();
        group->m_Record = record;
        group->m_Type = -1;
        group->m_LastNode = nullptr;
        group->m_Combine = nullptr;
        group->m_CombineUserData = nullptr;
        group->m_DependencyGroup = nullptr;
        group->m_DependencyFence = 0;
    }
    AtomicNode* leftover;
    uint64_t tag;
    group->m_Head.Load(leftover, tag);
    group->m_Count = jobCount + (hasCombine ? 1 : 0);
    // The second line is written only for what it holds (the type's flags say what), so
    // that a one-job group's scheduling writes one line.
    const bool hasDependency = IsRealDependency(dependency, flags);
    if (hasDependency) {
        group->m_DependencyGroup = dependency.m_Group;
        group->m_DependencyFence = dependency.m_Fence;
    }
    const int32_t type = (flags & ~kJobScheduleNoDependency) | (hasCombine ? JobGroup::kHasCombine : 0) |
                         (hasDependency ? JobGroup::kHasDependency : 0) | (jobCount > 1 ? JobGroup::kManyJobs : 0);
    if (group->GetType() != type)
        __atomic_store_n(&group->m_Type, type, __ATOMIC_RELAXED);
    if (group->GetQueue() != this)
        group->SetQueue(this);

    JobNode* first = nullptr;
    JobNode* last = nullptr;
    // The callers fill every node before the list is published.
    for (int32_t i = 0; i < jobCount; ++i) {
        JobNode* node = i == 0 ? GetFirstJobNode(group) : TakeFreeJobNode();
        node->SetNext(nullptr);
        if (last != nullptr)
            last->SetNext(node);
        else
            first = node;
        last = node;
    }
    if (jobCount > 1)
        group->m_LastNode = last;
    // The list is published by KickGroup once the caller has filled the nodes: a thread
    // holding a stale handle of this record must never find half-made jobs. A completed
    // group's list is already empty, so the word normally needs no write here.
    if (leftover != nullptr)
        group->m_Head.Store(nullptr, tag);
    firstNode = first;
    return group;
}

JobGroupHandle JobQueue::PublishGroup(JobGroup* group, JobNode* first)
{
    uint64_t tag = group->m_Head.LoadTag();
    JobGroupHandle handle;
    handle.m_Group = group;
    handle.m_Fence = static_cast<int32_t>(tag + 2);
    if (group->GetScheduleType() != kJobScheduleImmediate)
        AtomicAdd(&group->m_Count, JobGroup::kQueuedBit);
    group->m_Head.Store(first, tag);
    return handle;
}

JobGroupHandle JobQueue::KickGroup(JobGroup* group, JobNode* first, int32_t jobCount)
{
    int32_t type = group->GetScheduleType();
    if (type == kJobScheduleImmediate) {
        // Running at once: the list goes straight to the ready stack (or after the
        // dependency) and the head keeps what will wait for the group.
        // The list is empty (CreateGroup) and no other thread has the handle yet.
        uint64_t tag = group->m_Head.LoadTag();
        JobGroupHandle handle;
        handle.m_Group = group;
        handle.m_Fence = static_cast<int32_t>(tag + 2);
        if (JobGroup* dependency = group->GetDependencyGroup()) {
            AddPending(jobCount);
            group->m_Head.StoreTagOfEmpty(tag + 1);
            ChainAfterDependency(first, group->GetLastNode(), dependency, group->m_DependencyFence);
        } else if (jobCount > 1) {
            AddPending(jobCount);
            group->m_Head.StoreTagOfEmpty(tag + 1);
            SpreadReady(first, jobCount);
        } else if (t_WorkerOf != this && OwnsDeque()) {
            AddPending(jobCount);
            group->m_Head.StoreTagOfEmpty(tag + 1);
            m_Ready->owned.Push(first);
            if (m_Ready->owned.HoldsMoreThan(m_CallerRunsBound) && !t_RunningBacklog) {
                // More is queued than the workers keep up with: the newest job, whose lines
                // are still in this core's cache, runs here and now. The backlog stays short,
                // so its groups and entries stay in the caches and return to the pools hot,
                // instead of every one of a long burst being written, stolen and recycled
                // from memory. Jobs that this one schedules are only queued (no nesting).
                Wake(jobCount);
                if (AtomicNode* node = m_Ready->owned.Pop()) {
                    t_RunningBacklog = true;
                    RunJobNode(static_cast<JobNode*>(node), 1);
                    t_RunningBacklog = false;
                }
                return handle;
            }
        } else {
            // The stack's line is most likely with the worker that popped it last: ask for
            // it now, so that it comes while the group is marked running.
            AtomicStack& stack = NextPushStack();
            PrefetchForWrite(&stack);
            AddPending(jobCount);
            group->m_Head.StoreTagOfEmpty(tag + 1);
            stack.PushAll(first, first, kReadyBackoff);
        }
        Wake(jobCount);
        return handle;
    }
    JobGroupHandle handle = PublishGroup(group, first);
    if (type == kJobScheduleMainThread) {
        m_MainThreadQueue->Enqueue(group->m_Record);
        return handle;
    }
    AddPending(jobCount);
    m_DeferredQueue->Enqueue(group->m_Record);
    Wake(jobCount);
    return handle;
}

void JobQueue::Wake(int32_t jobCount)
{
    m_Wake.Signal(jobCount < m_WorkerCount ? jobCount : m_WorkerCount);
}

void JobQueue::ChainAfterDependency(AtomicNode* first, AtomicNode* last, JobGroup* dependency, int32_t fence)
{
    while (dependency != nullptr) {
        AtomicNode* pointer;
        uint64_t tag;
        dependency->m_Head.Load(pointer, tag);
        int32_t tag32 = static_cast<int32_t>(tag);
        const bool running = IsRunningTag(tag32, fence);
        const bool notStarted = IsNotStartedTag(tag32, fence);
        if (!running && !notStarted)
            break;
        if (running || dependency->GetScheduleType() == kJobScheduleMainThread) {
            // Released when the dependency completes. A main-thread group is never started
            // here: the run waits in its list in front of its own job, which only the main
            // thread takes out. A failure means the word changed meanwhile: look again.
            if (dependency->m_Head.PushRunIfTag(first, last, tag))
                return;
            continue;
        }
        // Start the dependency here: its jobs become the list to place, after its own
        // dependency, and ours wait in its now-empty list.
        AtomicNode* jobs = dependency->m_Head.TakeIfEqual(pointer, tag);
        if (jobs == nullptr)
            continue;
        // Its jobs are in our hands, so it cannot complete before ours are in its list;
        // should the push fail all the same, ours are free to run.
        if (!dependency->m_Head.PushRunIfTag(first, last, tag + 1)) {
            PushReady(first, last);
            Wake(1);
        }
        first = jobs;
        last = dependency->GetLastNode();
        JobGroup* next = dependency->GetDependencyGroup();
        fence = dependency->GetDependencyFence();
        dependency = next;
    }
    PushReady(first, last);
}

// Takes a not-started group's jobs (tag + 1) and places them: after the dependency, or
// all but the first on the ready stack and the first run here.
void JobQueue::StartGroup(JobGroup* group)
{
    if (group->GetScheduleType() == kJobScheduleMainThread)
        return;
    AtomicNode* pointer;
    uint64_t tag;
    group->m_Head.Load(pointer, tag);
    if (pointer == nullptr || (tag & 1) != 0)
        return;
    AtomicNode* jobs = group->m_Head.TakeIfEqual(pointer, tag);
    if (jobs == nullptr)
        return;
    if (JobGroup* dependency = group->GetDependencyGroup()) {
        ChainAfterDependency(jobs, group->GetLastNode(), dependency, group->m_DependencyFence);
        return;
    }
    AtomicNode* rest = jobs->Next();
    if (rest != nullptr) {
        PushReady(rest, group->GetLastNode());
        Wake(1);
    }
    RunJobNode(static_cast<JobNode*>(jobs), 1);
}

void JobQueue::StartDeferredGroup(AtomicNode* record)
{
    // The queue hands out a different node than it was given: it becomes the record.
    JobGroup* group = static_cast<JobGroup*>(record->GetData(0));
    group->m_Record = record;
    StartGroup(group);
    int32_t count = __atomic_and_fetch(&group->m_Count, JobGroup::kCountMask, __ATOMIC_SEQ_CST);
    if (count == 0) {
        // The completing thread may not have set the fence yet.
        while ((group->m_Head.LoadTag() & 1) != 0)
            ProcessorYield();
        PushFreeGroup(group);
    }
}

// ---------------------------------------------------------------------------------------
// Running and completing

void JobQueue::RunJobNode(JobNode* node, int32_t countChange)
{
    JobGroup* group = node->GetGroup();
    // The group's own first node goes with the group, which may be recycled below.
    const bool pooledNode = node->m_InGroup == 0;
    void* function = node->GetFunction();
    void* userData = node->GetUserData();
    uint32_t indexWord = node->m_IndexWord;
    // Read before the count drops: afterwards the group may already be recycled.
    const int32_t type = group->GetType();
    JobFunction combine = nullptr;
    void* combineUserData = nullptr;
    if ((type & JobGroup::kHasCombine) != 0) {
        combine = group->m_Combine;
        combineUserData = group->m_CombineUserData;
    }

    if ((type & JobGroup::kScheduleTypeMask) != kJobScheduleMainThread)
        AddPending(-1);
    if ((type & JobGroup::kHasDependency) != 0) {
        JobGroupHandle dependency;
        dependency.m_Group = group->m_DependencyGroup;
        dependency.m_Fence = group->m_DependencyFence;
        WaitForJobFence(dependency);
    }
    if ((indexWord & JobNode::kIndexedBit) != 0)
        reinterpret_cast<JobForEachFunction>(function)(userData, indexWord & ~JobNode::kIndexedBit);
    else
        reinterpret_cast<JobFunction>(function)(userData);

    // The group's last outstanding job (no other job, combine step or queue reference
    // left) is the only thread that still changes the count: it needs no locked add,
    // which would wait for this thread's earlier writes. The load acquires what the
    // other jobs' adds released, and completion publishes it all with this job's writes
    // through the swap of the group's head.
    int32_t count = __atomic_load_n(&group->m_Count, __ATOMIC_ACQUIRE);
    if (count == countChange) {
        count = 0;
        __atomic_store_n(&group->m_Count, 0, __ATOMIC_RELAXED);
    } else
        count = AtomicAdd(&group->m_Count, -countChange);
    if (combine != nullptr && (count & JobGroup::kCountMask) == 1) {
        combine(combineUserData);
        count = AtomicAdd(&group->m_Count, -1);
    }
    if ((count & JobGroup::kCountMask) == 0) {
        CompleteGroup(group);
        if (count == 0)
            PushFreeGroup(group);
    }
    if (pooledNode)
        PushFreeJobNode(node);
}

void JobQueue::CompleteGroup(JobGroup* group)
{
    // Running groups are at T + 1, main-thread groups keep T: both complete at T + 2.
    uint64_t fence = (group->m_Head.LoadTag() + 2) & ~static_cast<uint64_t>(1);
    AtomicNode* waiting = group->m_Head.ExchangeList(fence);
    // From here on the group may be recycled by a queue that still referenced it.
    int32_t released = 0;
    while (waiting != nullptr) {
        JobNode* node = static_cast<JobNode*>(waiting);
        waiting = waiting->Next();
        if (node->GetFunction() == reinterpret_cast<void*>(&SignalWaiter)) {
            Semaphore* semaphore = static_cast<Semaphore*>(node->GetUserData());
            PushFreeJobNode(node);
            semaphore->Signal();
            continue;
        }
        JobQueue* queue = node->GetGroup()->GetQueue();
        queue->PushReady(node, node);
        if (queue == this)
            ++released;
        else
            queue->Wake(1);
    }
    Wake(released);
}

// ---------------------------------------------------------------------------------------
// Scheduling

void JobQueue::ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData,
                           const JobGroupHandle& dependency, int32_t flags)
{
    if (!handle.IsEmpty()) {
        WaitForJobFence(handle);
        handle.Clear();
    }
    JobNode* first;
    JobGroup* group = CreateGroup(1, false, dependency, flags, first);
    first->Set(reinterpret_cast<void*>(function), userData, group, 0);
    handle = KickGroup(group, first, 1);
}

void JobQueue::ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                                  JobFunction combine, const JobGroupHandle& dependency, int32_t flags)
{
    if (!handle.IsEmpty()) {
        WaitForJobFence(handle);
        handle.Clear();
    }
    if (count <= 0) {
        // No indices: the combine step alone still runs, after the dependency.
        if (combine != nullptr)
            ScheduleJob(handle, combine, userData, dependency, flags);
        return;
    }
    JobNode* first;
    JobGroup* group = CreateGroup(count, combine != nullptr, dependency, flags, first);
    if (combine != nullptr) {
        group->m_Combine = combine;
        group->m_CombineUserData = userData;
    }
    uint32_t index = 0;
    for (AtomicNode* node = first; node != nullptr; node = node->Next(), ++index)
        static_cast<JobNode*>(node)->Set(reinterpret_cast<void*>(function), userData, group,
                                         index | JobNode::kIndexedBit);
    handle = KickGroup(group, first, count);
}

void JobQueue::ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count,
                                const JobGroupHandle& dependency, int32_t flags)
{
    if (!handle.IsEmpty()) {
        WaitForJobFence(handle);
        handle.Clear();
    }
    if (count <= 0)
        return;
    JobNode* first;
    JobGroup* group = CreateGroup(count, false, dependency, flags, first);
    int32_t i = 0;
    for (AtomicNode* node = first; node != nullptr; node = node->Next(), ++i)
        static_cast<JobNode*>(node)->Set(reinterpret_cast<void*>(jobs[i].m_Function), jobs[i].m_UserData, group, 0);
    handle = KickGroup(group, first, count);
}

// ---------------------------------------------------------------------------------------
// Waiting

bool JobQueue::IsJobGroupDone(const JobGroupHandle& handle)
{
    if (handle.m_Group == nullptr)
        return true;
    int32_t tag = static_cast<int32_t>(handle.m_Group->m_Head.LoadTag());
    return !IsRunningTag(tag, handle.m_Fence) && !IsNotStartedTag(tag, handle.m_Fence);
}

void JobQueue::WaitForJobFence(const JobGroupHandle& handle)
{
    // Most handles waited on are complete already.
    if (IsJobGroupDone(handle))
        return;
    JobGroup* group = handle.m_Group;
    const int32_t fence = handle.m_Fence;
    const bool onMainThread = CurrentThreadIsMainThread();
    IdleWait idle;
    int spins = 0;
    for (;;) {
        AtomicNode* pointer;
        uint64_t tag;
        group->m_Head.Load(pointer, tag);
        int32_t tag32 = static_cast<int32_t>(tag);
        bool notStarted = IsNotStartedTag(tag32, fence);
        if (!notStarted && !IsRunningTag(tag32, fence))
            return;

        if (group->GetScheduleType() == kJobScheduleMainThread) {
            // Only the main thread runs these; others help with ready jobs meanwhile.
            if (onMainThread ? !group->GetQueue()->RunMainThreadJobGroup() && !ExecuteOneJob() : !ExecuteOneJob())
                ThreadSleep(0);
            continue;
        }
        if (notStarted) {
            group->GetQueue()->StartGroup(group);
            continue;
        }
        AtomicNode* ready = PopReady();
        if (ready != nullptr) {
            RunJobNode(static_cast<JobNode*>(ready), 1);
            continue;
        }
        if (!onMainThread) {
            ThreadSleep(0);
            continue;
        }
        // The group may wait (directly or through its jobs) for a main-thread group that
        // only this thread can run: run those before sleeping.
        if (group->GetQueue()->RunMainThreadJobGroup())
            continue;
        // The last jobs of a group usually finish within microseconds: watch for that a
        // while before paying for a sleep and a wake-up.
        if (++spins < kIdleSpinsPerLook) {
            ProcessorYield();
            continue;
        }
        spins = 0;
        if (idle.Next())
            continue;
        // The main thread sleeps until the group completes; registering fails cleanly
        // when the group moved on meanwhile.
        Semaphore* semaphore = GetThreadWaitSemaphore();
        JobNode* waiter = TakeFreeJobNode();
        waiter->Set(reinterpret_cast<void*>(&SignalWaiter), semaphore, nullptr, 0);
        if (group->m_Head.PushRunIfTag(waiter, waiter, tag))
            semaphore->WaitForSignal();
        else
            PushFreeJobNode(waiter);
    }
}

// ---------------------------------------------------------------------------------------

bool JobQueue::ExecuteOneJob()
{
    return ExecuteOneJob(false);
}

bool JobQueue::ExecuteOneJob(bool patient)
{
    if (AtomicNode* ready = PopReady(patient)) {
        if (t_StoleFromOwner == 0) {
            RunJobNode(static_cast<JobNode*>(ready), 1);
            return true;
        }
        const std::chrono::nanoseconds shortJob = t_StoleFromOwner == 1 ? kShortStolenJob : kShortStolenBatchJob;
        t_StoleFromOwner = 0;
        const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        RunJobNode(static_cast<JobNode*>(ready), 1);
        const std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now();
        if (end - start < shortJob) {
            // Doubling while short jobs follow each other; after a quiet spell it starts over.
            std::chrono::steady_clock::duration pause = t_OwnerStealPause + t_OwnerStealPause;
            if (pause < kFirstStealPause || end - t_OwnerStealsFrom > t_OwnerStealPause)
                pause = kFirstStealPause;
            if (pause > kLongestStealPause)
                pause = kLongestStealPause;
            t_OwnerStealPause = pause;
            t_OwnerStealsFrom = end + pause;
        } else
            t_OwnerStealPause = std::chrono::steady_clock::duration::zero();
        return true;
    }
    if (AtomicNode* record = m_DeferredQueue->Dequeue()) {
        StartDeferredGroup(record);
        return true;
    }
    return false;
}

bool JobQueue::RunMainThreadJobGroup()
{
    AtomicNode* record = m_MainThreadQueue->Dequeue();
    if (record == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(record->GetData(0));
    group->m_Record = record;
    const uint64_t tag = group->m_Head.LoadTag();
    AtomicNode* list = group->m_Head.ExchangeList(tag);
    // The list holds the group's own jobs behind the runs of dependent groups chained in
    // front of them; those go back to wait for the group's completion.
    AtomicNode* ownFirst = nullptr;
    AtomicNode* ownLast = nullptr;
    AtomicNode* waitingFirst = nullptr;
    AtomicNode* waitingLast = nullptr;
    while (list != nullptr) {
        AtomicNode* next = list->Next();
        list->SetNext(nullptr);
        bool own = static_cast<JobNode*>(list)->GetGroup() == group;
        AtomicNode*& first = own ? ownFirst : waitingFirst;
        AtomicNode*& last = own ? ownLast : waitingLast;
        if (last != nullptr)
            last->SetNext(list);
        else
            first = list;
        last = list;
        list = next;
    }
    // The group cannot complete before its own jobs ran, so the tag still holds; were it
    // to fail, the runs go to the ready stack, where each job still waits for the group.
    if (waitingFirst != nullptr && !group->m_Head.PushRunIfTag(waitingFirst, waitingLast, tag)) {
        PushReady(waitingFirst, waitingLast);
        Wake(1);
    }
    // The first job also drops the queued bit; a main-thread group of several jobs runs
    // them all here.
    int32_t countChange = JobGroup::kQueuedBit + 1;
    while (ownFirst != nullptr) {
        AtomicNode* next = ownFirst->Next();
        RunJobNode(static_cast<JobNode*>(ownFirst), countChange);
        countChange = 1;
        ownFirst = next;
    }
    return true;
}
