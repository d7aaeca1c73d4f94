// Internal records of the job queue: job groups and job nodes. Fields that a thread
// holding a stale handle may read while the record is being reused are atomic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicTaggedWord.h"

class JobQueue;
struct JobGroup;

// A job: the function, its user data and the owning group in the payload, and the index
// word (bit 31 set: called with the index in bits 0-30). A waiter node has the same shape
// with a function that signals the semaphore in its user data. A group's own first node
// lives inside the group (m_InGroup set): its group is found from its address, and its
// group word holds the group's queue instead.
struct JobNode : AtomicNode
{
    enum : uint32_t
    {
        kIndexedBit = 0x80000000u,
    };

    uint32_t m_IndexWord;
    uint32_t m_InGroup; // set once when the record is made, never changed

    void Set(void* function, void* userData, JobGroup* group, uint32_t indexWord)
    {
        SetData(0, function);
        SetData(1, userData);
        if (m_InGroup == 0)
            SetData(2, group);
        m_IndexWord = indexWord;
    }
    void* GetFunction() const { return GetData(0); }
    void* GetUserData() const { return GetData(1); }
    inline JobGroup* GetGroup() const;
};

// A group's life: created with an even tag T (not started), T + 1 while running, and
// T + 2 (its fence) once complete, which is where its next life starts.
//
// The first line holds all that a one-job group without dependency or combine step uses
// (its head, count, type and its job), so that scheduling, running and waiting on such a
// job move one line between the cores, and a backlog of them takes one line per job. The
// second line is read only where the type's flags say it holds something.
struct alignas(64) JobGroup
{
    enum : int32_t
    {
        kQueuedBit = INT32_MIN, // referenced by a queue of the job queue
        kCountMask = 0x7FFFFFFF,
    };
    // m_Type: the schedule type in the low byte, and what the second line holds.
    enum : int32_t
    {
        kScheduleTypeMask = 0xFF,
        kHasCombine = 0x100,    // m_Combine, m_CombineUserData
        kHasDependency = 0x200, // m_DependencyGroup, m_DependencyFence
        kManyJobs = 0x400,      // m_LastNode (else the last node is the first)
    };

    // Before the start: the group's own job nodes; while running: what waits for it.
    AtomicTaggedWord m_Head;
    // Jobs not yet finished, the combine job included; plus kQueuedBit.
    int32_t m_Count;
    int32_t m_Type;
    // The first job node (see JobNode): raw room, so that the group stays a plain record.
    alignas(AtomicNode) unsigned char m_FirstNodeRoom[sizeof(JobNode)];

    JobNode* m_LastNode;
    JobFunction m_Combine;
    void* m_CombineUserData;
    // The node by which the group sits in free pools and queues (payload 0 = group).
    AtomicNode* m_Record;
    JobGroup* m_DependencyGroup;
    int32_t m_DependencyFence;

    int32_t GetType() const { return __atomic_load_n(&m_Type, __ATOMIC_RELAXED); }
    int32_t GetScheduleType() const { return GetType() & kScheduleTypeMask; }
    JobNode* GetFirstNode() { return reinterpret_cast<JobNode*>(m_FirstNodeRoom); }
    const JobNode* GetFirstNode() const { return reinterpret_cast<const JobNode*>(m_FirstNodeRoom); }
    JobQueue* GetQueue() const { return static_cast<JobQueue*>(GetFirstNode()->GetData(2)); }
    void SetQueue(JobQueue* queue) { GetFirstNode()->SetData(2, queue); }
    // Null when the group has none.
    JobGroup* GetDependencyGroup() const { return (GetType() & kHasDependency) != 0 ? m_DependencyGroup : nullptr; }
    int32_t GetDependencyFence() const { return (GetType() & kHasDependency) != 0 ? m_DependencyFence : 0; }
    JobNode* GetLastNode() { return (GetType() & kManyJobs) != 0 ? m_LastNode : GetFirstNode(); }
};

static_assert(sizeof(JobNode) == 40, "job nodes are 40 bytes");
static_assert(offsetof(JobGroup, m_FirstNodeRoom) + sizeof(JobNode) == 64, "a group's first job fills its first line");
static_assert(sizeof(JobGroup) == 128, "job groups are two lines");

// A group's block: the group with its first job node.
constexpr size_t kJobGroupBlockSize = sizeof(JobGroup);

inline JobGroup* JobNode::GetGroup() const
{
    if (m_InGroup != 0)
        return reinterpret_cast<JobGroup*>(reinterpret_cast<uintptr_t>(this) - offsetof(JobGroup, m_FirstNodeRoom));
    return static_cast<JobGroup*>(GetData(2));
}

inline JobNode* GetFirstJobNode(JobGroup* group)
{
    return group->GetFirstNode();
}
