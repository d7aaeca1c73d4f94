// Scheduling many groups at once: a collector of single jobs that hands them to the
// deferred queue in one step, and a fence over many for-each groups.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"

class JobQueue;
struct AtomicNode;

class JobBatchCollector
{
public:
    enum : int32_t
    {
        kUnlimited = -1,
        kWorkerCount = -2, // the worker count, at least 1
    };

    // flags: kJobScheduleNoDependency or 0. Uses the main job queue unless one is given.
    explicit JobBatchCollector(int32_t flags = 0, int32_t maximumPerKick = kUnlimited, JobQueue* queue = nullptr);
    // Kicks what is left.
    ~JobBatchCollector();
    JobBatchCollector(const JobBatchCollector&) = delete;
    JobBatchCollector& operator=(const JobBatchCollector&) = delete;

    // A one-job group, collected without starting it; the handle is filled at once.
    // A null dependency means none.
    void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData,
                     const JobGroupHandle& dependency = JobGroupHandle());
    // Hands every collected group to the deferred queue and wakes workers.
    void Kick();

private:
    JobQueue* m_Queue;
    int32_t m_Flags;
    int32_t m_MaximumPerKick;
    int32_t m_Collected;
    AtomicNode* m_FirstRecord;
    AtomicNode* m_LastRecord;
};

// A fence over many groups, allocated on the temporary job label: a header {capacity,
// recorded count, kicked flag} and the recorded handles.
class JobBatch
{
public:
    // Waits for what the slot held, then makes room for `capacity` handles.
    static JobBatch* Create(JobGroupHandle& slot, int32_t capacity);
    // Schedules like ScheduleJobForEach and records the new handle.
    static void ScheduleForEach(JobBatch* batch, JobForEachFunction function, void* userData, int32_t count,
                                const JobGroupHandle& dependency, JobFunction combine, int32_t flags);
    // Schedules one job, after the first recorded handle, that waits for every recorded
    // handle and frees the batch; the slot then holds that job's handle.
    static void Kick(JobBatch* batch, JobGroupHandle& slot, int32_t flags);

    int32_t GetCapacity() const { return m_Capacity; }
    int32_t GetCount() const { return m_Count; }
    bool IsKicked() const { return m_Kicked != 0; }
    const JobGroupHandle& GetHandle(int32_t index) const { return Handles()[index]; }

private:
    static void WaitAndFree(void* batch);
    JobGroupHandle* Handles() { return reinterpret_cast<JobGroupHandle*>(this + 1); }
    const JobGroupHandle* Handles() const { return reinterpret_cast<const JobGroupHandle*>(this + 1); }

    int32_t m_Capacity;
    int32_t m_Count;
    int32_t m_Kicked;
    int32_t m_Padding;
};

static_assert(sizeof(JobBatch) == 16, "the batch header is 16 bytes");
static_assert(sizeof(JobGroupHandle) == 16, "handles are 16 bytes");
