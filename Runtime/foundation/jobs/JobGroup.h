// Internal records of the job queue: job groups and job nodes. Fields that a thread
// holding a stale handle may read while the record is being reused are atomic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicTaggedWord.h"

class JobQueue;
struct JobNode;

// A group's life: created with an even tag T (not started), T + 1 while running, and
// T + 2 (its fence) once complete, which is where its next life starts.
struct alignas(16) JobGroup
{
    enum : int32_t
    {
        kQueuedBit = INT32_MIN, // referenced by a queue of the job queue
        kCountMask = 0x7FFFFFFF,
    };

    // Before the start: the group's own job nodes; while running: what waits for it.
    AtomicTaggedWord m_Head;
    // Jobs not yet finished, the combine job included; plus kQueuedBit.
    int32_t m_Count;
    JobNode* m_LastNode;
    JobFunction m_Combine;
    void* m_CombineUserData;
    // The node by which the group sits in free pools and queues (payload 0 = group).
    AtomicNode* m_Record;
    JobGroup* m_DependencyGroup; // null: none
    int32_t m_DependencyFence;
    int32_t m_ScheduleType;
    JobQueue* m_Queue;

    int32_t GetScheduleType() const { return __atomic_load_n(&m_ScheduleType, __ATOMIC_RELAXED); }
    JobQueue* GetQueue() const { return __atomic_load_n(&m_Queue, __ATOMIC_RELAXED); }
};

// A job: the function, its user data and the owning group in the payload, and the index
// word (bit 31 set: called with the index in bits 0-30). A waiter node has the same shape
// with a function that signals the semaphore in its user data.
struct JobNode : AtomicNode
{
    enum : uint32_t
    {
        kIndexedBit = 0x80000000u,
    };

    uint32_t m_IndexWord;

    void Set(void* function, void* userData, JobGroup* group, uint32_t indexWord)
    {
        SetData(0, function);
        SetData(1, userData);
        SetData(2, group);
        m_IndexWord = indexWord;
    }
    void* GetFunction() const { return GetData(0); }
    void* GetUserData() const { return GetData(1); }
    JobGroup* GetGroup() const { return static_cast<JobGroup*>(GetData(2)); }
};

static_assert(sizeof(JobGroup) == 80, "job groups are 80 bytes");
static_assert(sizeof(JobNode) == 40, "job nodes are 40 bytes");

// A group's block holds its first job node right after the group, in the room that its
// alignment leaves on the group's second line: a one-job group then fills one record
// rather than two, and the node comes and goes with the group, not through the node
// pool. The node is the group's for its whole life and is never pooled on its own.
constexpr size_t kJobGroupBlockSize = 128;
static_assert(sizeof(JobGroup) + sizeof(JobNode) <= kJobGroupBlockSize, "the first node fits the group's block");

inline JobNode* GetFirstJobNode(JobGroup* group)
{
    return reinterpret_cast<JobNode*>(reinterpret_cast<char*>(group) + sizeof(JobGroup));
}
