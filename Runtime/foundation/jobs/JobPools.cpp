#include "Runtime/foundation/jobs/JobPools.h"

#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"

namespace {
// Guards the pool lifetime (queue creation and destruction), not the pools themselves.
Mutex s_PoolLifetimeMutex;
int s_PoolUsers = 0;
AtomicStack* s_FreeGroupRecords = nullptr;
AtomicStack* s_FreeJobNodes = nullptr;
} // namespace

void AcquireJobPools()
{
    MutexAutoLock lock(s_PoolLifetimeMutex);
    if (s_PoolUsers++ == 0) {
        s_FreeGroupRecords = CreateAtomicStack();
        s_FreeJobNodes = CreateAtomicStack();
    }
}

void FlushThreadJobPoolCache();

void ReleaseJobPools()
{
    FlushThreadJobPoolCache();
    MutexAutoLock lock(s_PoolLifetimeMutex);
    if (s_PoolUsers == 0 || --s_PoolUsers != 0)
        return;
    // Only now: a queue still running could be reading a pooled node's link.
    while (AtomicNode* record = s_FreeGroupRecords->Pop()) {
        LabelledFree(record->GetData(0), kMemLabelThread);
        LabelledFree(record, kMemLabelThread);
    }
    while (AtomicNode* node = s_FreeJobNodes->Pop())
        LabelledFree(node, kMemLabelThread);
    DestroyAtomicStack(s_FreeGroupRecords);
    DestroyAtomicStack(s_FreeJobNodes);
    s_FreeGroupRecords = nullptr;
    s_FreeJobNodes = nullptr;
}

namespace {
// Each thread keeps a few free records and nodes of its own in front of the shared pools,
// and moves them in runs: a thread that schedules takes a whole run with one swap, and
// a worker that finishes jobs gives back a run with one swap, instead of every record
// and node passing through the shared stacks one by one.
constexpr int kCacheLimit = 64;

struct PoolCache
{
    AtomicNode* first = nullptr;
    int count = 0;

    AtomicNode* Take(AtomicStack* shared)
    {
        // A run taken from the shared pool is not counted: the count bounds only what
        // this thread gives, which is what makes a cache grow.
        if (first == nullptr) {
            first = shared->PopAll();
            count = 0;
        }
        AtomicNode* node = first;
        if (node != nullptr) {
            first = node->Next();
            if (count > 0)
                --count;
        }
        return node;
    }
    void Give(AtomicStack* shared, AtomicNode* node)
    {
        node->SetNext(first);
        first = node;
        if (++count < kCacheLimit)
            return;
        // Keep half, give the rest back as one run.
        AtomicNode* last = first;
        for (int i = 1; i < kCacheLimit / 2; ++i)
            last = last->Next();
        AtomicNode* run = last->Next();
        last->SetNext(nullptr);
        AtomicNode* runLast = run;
        while (runLast->Next() != nullptr)
            runLast = runLast->Next();
        shared->PushAll(run, runLast);
        count = kCacheLimit / 2;
    }
    // At thread exit and pool release: everything back to the shared pool, or freed
    // when the pools are gone.
    void Flush(AtomicStack* shared, bool records)
    {
        while (AtomicNode* node = first) {
            first = node->Next();
            if (shared != nullptr)
                shared->Push(node);
            else {
                if (records)
                    LabelledFree(node->GetData(0), kMemLabelThread);
                LabelledFree(node, kMemLabelThread);
            }
        }
        count = 0;
    }
};

struct ThreadPoolCaches
{
    PoolCache records;
    PoolCache nodes;
    ~ThreadPoolCaches() { FlushAll(); }
    void FlushAll()
    {
        MutexAutoLock lock(s_PoolLifetimeMutex);
        records.Flush(s_FreeGroupRecords, true);
        nodes.Flush(s_FreeJobNodes, false);
    }
};

thread_local ThreadPoolCaches t_Caches;
} // namespace

void FlushThreadJobPoolCache()
{
    t_Caches.FlushAll();
}

AtomicNode* PopFreeGroupRecord()
{
    return t_Caches.records.Take(s_FreeGroupRecords);
}

void PushFreeGroupRecord(AtomicNode* record)
{
    t_Caches.records.Give(s_FreeGroupRecords, record);
}

JobNode* TakeFreeJobNode()
{
    if (AtomicNode* node = t_Caches.nodes.Take(s_FreeJobNodes))
        return static_cast<JobNode*>(node);
    // Each on a cache line of its own: the scheduling thread fills one node while a
    // worker runs its neighbour.
    JobNode* node =
        static_cast<JobNode*>(LabelledMalloc(sizeof(JobNode), kMemLabelThread, kJobRecordAlignment, "", __LINE__));
    node->m_Next = nullptr;
    node->Set(nullptr, nullptr, nullptr, 0);
    return node;
}

void PushFreeJobNode(JobNode* node)
{
    t_Caches.nodes.Give(s_FreeJobNodes, node);
}
