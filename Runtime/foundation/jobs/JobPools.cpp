#include "Runtime/foundation/jobs/JobPools.h"

#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"

namespace {
// Guards the pool lifetime (queue creation and destruction), not the pools themselves.
Mutex s_PoolLifetimeMutex;
int s_PoolUsers = 0;
// Free group records. Each heads a run of free groups, its own group first, linked
// through the groups (JobGroup::m_CombineUserData, unused while a group is free), so
// that taking a run reads one record and the groups that will be written anyway.
AtomicStack* s_FreeGroupRecords = nullptr;
AtomicStack* s_FreeJobNodes = nullptr;

JobGroup* NextFreeGroup(const JobGroup* group)
{
    return static_cast<JobGroup*>(group->m_CombineUserData);
}

void FreeGroupRun(JobGroup* group)
{
    while (group != nullptr) {
        JobGroup* next = NextFreeGroup(group);
        LabelledFree(group->m_Record, kMemLabelThread);
        LabelledFree(group, kMemLabelThread);
        group = next;
    }
}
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
    while (AtomicNode* record = s_FreeGroupRecords->Pop())
        FreeGroupRun(static_cast<JobGroup*>(record->GetData(0)));
    while (AtomicNode* node = s_FreeJobNodes->Pop())
        LabelledFree(node, kMemLabelThread);
    DestroyAtomicStack(s_FreeGroupRecords);
    DestroyAtomicStack(s_FreeJobNodes);
    s_FreeGroupRecords = nullptr;
    s_FreeJobNodes = nullptr;
}

namespace {
// Each thread keeps a few free groups and nodes of its own in front of the shared pools,
// and moves them in runs: a thread that schedules takes a whole run with one swap, and
// a worker that finishes jobs gives back a run with one swap, instead of every group
// and node passing through the shared stacks one by one. Taking one asks for the next
// one's lines, which another core most likely wrote last, so that they are here by the
// time they are filled.
constexpr int kCacheLimit = 64;

// Entries linked through Link (read and written by the caches only).
template <typename Entry, typename Traits> struct PoolCache
{
    Entry* first = nullptr;
    int count = 0;

    Entry* Take()
    {
        // A run taken from the shared pool is not counted: the count bounds only what
        // this thread gives, which is what makes a cache grow.
        if (first == nullptr) {
            first = Traits::TakeRun();
            count = 0;
        }
        Entry* entry = first;
        if (entry != nullptr) {
            // Two ahead: the next one was asked for by the previous take and is most
            // likely here, so its link can be read without waiting.
            first = Traits::Next(entry);
            if (first != nullptr) {
                if (Entry* second = Traits::Next(first))
                    Traits::Prefetch(second);
            }
            if (count > 0)
                --count;
        }
        return entry;
    }
    void Give(Entry* entry)
    {
        Traits::SetNext(entry, first);
        first = entry;
        if (++count < kCacheLimit)
            return;
        // Keep half, give the rest back as one run.
        Entry* last = first;
        for (int i = 1; i < kCacheLimit / 2; ++i)
            last = Traits::Next(last);
        Entry* run = Traits::Next(last);
        Traits::SetNext(last, nullptr);
        Traits::GiveRun(run);
        count = kCacheLimit / 2;
    }
    // At thread exit and pool release: everything back to the shared pool, or freed
    // when the pools are gone.
    void Flush()
    {
        if (first != nullptr)
            Traits::GiveRun(first);
        first = nullptr;
        count = 0;
    }
};

struct GroupTraits
{
    static JobGroup* Next(const JobGroup* group) { return NextFreeGroup(group); }
    static void SetNext(JobGroup* group, JobGroup* next) { group->m_CombineUserData = next; }
    static void Prefetch(const JobGroup* group)
    {
        // The second line holds the group's first job node, filled with the group.
        PrefetchForWrite(group);
        PrefetchForWrite(reinterpret_cast<const char*>(group) + sizeof(JobGroup));
    }
    static JobGroup* TakeRun()
    {
        AtomicNode* record = s_FreeGroupRecords->Pop();
        return record != nullptr ? static_cast<JobGroup*>(record->GetData(0)) : nullptr;
    }
    static void GiveRun(JobGroup* run)
    {
        if (s_FreeGroupRecords != nullptr)
            s_FreeGroupRecords->Push(run->m_Record);
        else
            FreeGroupRun(run);
    }
};

struct NodeTraits
{
    static JobNode* Next(const JobNode* node) { return static_cast<JobNode*>(node->Next()); }
    static void SetNext(JobNode* node, JobNode* next) { node->SetNext(next); }
    static void Prefetch(const JobNode* node) { PrefetchForWrite(node); }
    static JobNode* TakeRun() { return static_cast<JobNode*>(s_FreeJobNodes->PopAll()); }
    static void GiveRun(JobNode* run)
    {
        if (s_FreeJobNodes != nullptr) {
            AtomicNode* last = run;
            while (last->Next() != nullptr)
                last = last->Next();
            s_FreeJobNodes->PushAll(run, last);
            return;
        }
        while (run != nullptr) {
            JobNode* next = Next(run);
            LabelledFree(run, kMemLabelThread);
            run = next;
        }
    }
};

struct ThreadPoolCaches
{
    PoolCache<JobGroup, GroupTraits> groups;
    PoolCache<JobNode, NodeTraits> nodes;
    ~ThreadPoolCaches() { FlushAll(); }
    void FlushAll()
    {
        MutexAutoLock lock(s_PoolLifetimeMutex);
        groups.Flush();
        nodes.Flush();
    }
};

thread_local ThreadPoolCaches t_Caches;
} // namespace

void FlushThreadJobPoolCache()
{
    t_Caches.FlushAll();
}

JobGroup* PopFreeGroup()
{
    return t_Caches.groups.Take();
}

void PushFreeGroup(JobGroup* group)
{
    t_Caches.groups.Give(group);
}

JobNode* TakeFreeJobNode()
{
    if (JobNode* node = t_Caches.nodes.Take())
        return node;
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
    t_Caches.nodes.Give(node);
}
