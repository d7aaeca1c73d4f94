// A fence on a scheduled job group, held by value: the group and the fence tag. The
// handle is complete when the group's tag is neither fence - 2 (not started) nor
// fence - 1 (running); a recycled group has moved on, so an old handle stays complete.
#pragma once

#include <cstdint>

struct JobGroup;

struct JobGroupHandle
{
    JobGroup* m_Group = nullptr; // null: no job
    int32_t m_Fence = 0;

    bool IsEmpty() const { return m_Group == nullptr; }
    void Clear()
    {
        m_Group = nullptr;
        m_Fence = 0;
    }
};

// Job functions: with the user data alone, or with the user data and an index.
typedef void (*JobFunction)(void* userData);
typedef void (*JobForEachFunction)(void* userData, uint32_t index);

// Scheduling flags: the schedule type, plus kJobScheduleNoDependency to ignore the
// dependency handle.
enum JobScheduleFlags : int32_t
{
    kJobScheduleDeferred = 0,  // queued; a worker (or a waiting thread) starts it
    kJobScheduleImmediate = 1, // its jobs are ready at once
    kJobScheduleNoDependency = 2,
    kJobScheduleMainThread = 4, // runs only on the main thread (RunMainThreadJobGroup)
};

// One entry of ScheduleJobArray.
struct JobArrayEntry
{
    JobFunction m_Function;
    void* m_UserData;
};

// One job's share of N items.
struct IndexBlock
{
    int64_t m_StartIndex;
    int64_t m_Count;
    int64_t m_RangeCount;
};
