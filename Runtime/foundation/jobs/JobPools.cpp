#include "Runtime/foundation/jobs/JobPools.h"

#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"

namespace {
// Guards the pool lifetime (queue creation and destruction), not the pools themselves.
Mutex s_PoolLifetimeMutex;
int s_PoolUsers = 0;
// Free groups move between threads in magazines: a block holding the addresses of
// several free groups (with their records). A thread that takes a magazine reads the
// addresses from a few neighbouring lines instead of following a link through each
// group, which another core wrote last, and can ask for the groups it takes next well
// ahead. Full magazines wait in one stack, emptied ones in another for reuse.
constexpr int kMagazineGroups = 30;
struct alignas(64) GroupMagazine
{
    AtomicNode* m_Next; // the stacks' link
    int32_t m_Count;
    JobGroup* m_Groups[kMagazineGroups];
};
static_assert(sizeof(GroupMagazine) == 256, "a magazine is four lines");

AtomicStack* s_FullGroupMagazines = nullptr;
AtomicStack* s_EmptyGroupMagazines = nullptr;
AtomicStack* s_FreeJobNodes = nullptr;

AtomicNode* AsNode(GroupMagazine* magazine)
{
    return reinterpret_cast<AtomicNode*>(magazine);
}
GroupMagazine* AsMagazine(AtomicNode* node)
{
    return reinterpret_cast<GroupMagazine*>(node);
}

void FreeGroup(JobGroup* group)
{
    LabelledFree(group->m_Record, kMemLabelThread);
    LabelledFree(group, kMemLabelThread);
}

// An emptied magazine for reuse, or a new one.
GroupMagazine* TakeEmptyMagazine()
{
    if (AtomicNode* node = s_EmptyGroupMagazines->Pop())
        return AsMagazine(node);
    GroupMagazine* magazine = static_cast<GroupMagazine*>(
        LabelledMalloc(sizeof(GroupMagazine), kMemLabelThread, alignof(GroupMagazine), "", __LINE__));
    magazine->m_Next = nullptr;
    magazine->m_Count = 0;
    return magazine;
}
} // namespace

void AcquireJobPools()
{
    MutexAutoLock lock(s_PoolLifetimeMutex);
    if (s_PoolUsers++ == 0) {
        s_FullGroupMagazines = CreateAtomicStack();
        s_EmptyGroupMagazines = CreateAtomicStack();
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
    while (AtomicNode* node = s_FullGroupMagazines->Pop()) {
        GroupMagazine* magazine = AsMagazine(node);
        for (int32_t i = 0; i < magazine->m_Count; ++i)
            FreeGroup(magazine->m_Groups[i]);
        LabelledFree(magazine, kMemLabelThread);
    }
    while (AtomicNode* node = s_EmptyGroupMagazines->Pop())
        LabelledFree(node, kMemLabelThread);
    while (AtomicNode* node = s_FreeJobNodes->Pop())
        LabelledFree(node, kMemLabelThread);
    DestroyAtomicStack(s_FullGroupMagazines);
    DestroyAtomicStack(s_EmptyGroupMagazines);
    DestroyAtomicStack(s_FreeJobNodes);
    s_FullGroupMagazines = nullptr;
    s_EmptyGroupMagazines = nullptr;
    s_FreeJobNodes = nullptr;
}

namespace {
// Each thread keeps a few free groups and nodes of its own in front of the shared pools,
// and moves them in bulk (groups in magazines, nodes in linked runs): a thread that
// schedules takes many with one swap, and a worker that finishes jobs gives many back
// with one swap, instead of every group and node passing through the shared stacks one
// by one. Taking one asks for the lines of one taken later, which another core most
// likely wrote last, so that they are here by the time they are filled.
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

// A thread's free groups: an array, most recently given last. Taking one asks for the
// group that will be taken a few takes later, whose address is at hand in the array.
struct GroupCache
{
    static constexpr int kCapacity = 2 * kMagazineGroups + 4;
    static constexpr int kLookahead = 12;
    JobGroup* groups[kCapacity];
    int count = 0;

    static void Prefetch(const JobGroup* group)
    {
        // The first line is written when the group is reused (it holds the first job);
        // the second only for dependencies, combine steps and lists of several jobs.
        PrefetchForWrite(group);
    }
    JobGroup* Take()
    {
        if (count == 0) {
            AtomicNode* node = s_FullGroupMagazines->Pop();
            if (node == nullptr)
                return nullptr;
            GroupMagazine* magazine = AsMagazine(node);
            count = magazine->m_Count;
            for (int i = 0; i < count; ++i)
                groups[i] = magazine->m_Groups[i];
            magazine->m_Count = 0;
            s_EmptyGroupMagazines->Push(node);
            for (int i = 1; i <= kLookahead && i <= count; ++i)
                Prefetch(groups[count - i]);
        }
        JobGroup* group = groups[--count];
        if (count >= kLookahead)
            Prefetch(groups[count - kLookahead]);
        return group;
    }
    void Give(JobGroup* group)
    {
        groups[count++] = group;
        if (count < kCapacity)
            return;
        // The oldest go back to the shared pool in one magazine; the most recent stay.
        GiveMagazine(0, kMagazineGroups);
    }
    // Moves groups [start, start + n) into a magazine for the shared pool, closing the gap.
    void GiveMagazine(int start, int n)
    {
        if (s_FullGroupMagazines == nullptr) {
            for (int i = start; i < start + n; ++i)
                FreeGroup(groups[i]);
        } else {
            GroupMagazine* magazine = TakeEmptyMagazine();
            for (int i = 0; i < n; ++i)
                magazine->m_Groups[i] = groups[start + i];
            magazine->m_Count = n;
            s_FullGroupMagazines->Push(AsNode(magazine));
        }
        for (int i = start + n; i < count; ++i)
            groups[i - n] = groups[i];
        count -= n;
    }
    // At thread exit and pool release: everything back to the shared pool, or freed
    // when the pools are gone.
    void Flush()
    {
        while (count > 0)
            GiveMagazine(0, count < kMagazineGroups ? count : kMagazineGroups);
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
    GroupCache groups;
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
    node->m_InGroup = 0;
    node->Set(nullptr, nullptr, nullptr, 0);
    return node;
}

void PushFreeJobNode(JobNode* node)
{
    t_Caches.nodes.Give(node);
}
