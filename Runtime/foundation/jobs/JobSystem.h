// The engine's main job queue ("Vorla Job System", workers "Worker Thread") and the
// scheduling entry points over it. Scheduling functions take the handle to fill first;
// when it still holds an earlier group they wait for that group and clear it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"

class JobQueue;

void CreateJobQueue(const char* name, const char* threadName, int32_t workerCount = -1);
void DestroyJobQueue();
// Null outside CreateJobQueue .. DestroyJobQueue.
JobQueue* GetJobQueue();

// Without a main queue the job runs at once on the calling thread and the handle stays
// empty. The main thread runs a single job at once, within ScheduleJob, when more than
// JobQueue::kOwnerBacklog of its jobs already wait for the workers (see
// JobQueue::SetCallerRunsBound).
void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData, int32_t flags);
void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData, const JobGroupHandle& dependency,
                 int32_t flags);
void ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                        JobFunction combine, int32_t flags);
void ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                        JobFunction combine, const JobGroupHandle& dependency, int32_t flags);
void ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count, int32_t flags);
void ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count,
                      const JobGroupHandle& dependency, int32_t flags);

// What ScheduleJob and ScheduleJobForEach would schedule, run on the calling thread at
// once (the indices in order, then the combine step), for work too small to be worth
// waking workers for: the handle's earlier group and the dependency are waited for
// first, and the handle is left empty.
void RunJobHere(JobGroupHandle& handle, JobFunction function, void* userData,
                const JobGroupHandle& dependency = JobGroupHandle());
void RunJobForEachHere(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                       JobFunction combine, const JobGroupHandle& dependency = JobGroupHandle());

// Waits (helping) and clears the handle.
void WaitForJobGroup(JobGroupHandle& handle);
// Waits (helping) without clearing.
void WaitForJobFence(const JobGroupHandle& handle);
// Clears the handle without waiting.
void ForgetJobGroup(JobGroupHandle& handle);
// True for an empty handle or a complete group.
bool IsJobGroupDone(const JobGroupHandle& handle);

int32_t GetJobQueueWorkerCount();
bool ExecuteOneJobQueueJob();
bool RunMainThreadJobGroup();
void SetJobQueueWorkerPriority(int32_t priority);

// Number of jobs for itemCount items of at least minimumPerJob each: 1 without worker
// threads, else min(2 * workers + 2, ceil(items / minimum), 16) (0 for minimum 0).
int32_t CalculateJobCount(int32_t itemCount, int32_t minimumPerJob);
// Fills up to jobCount ranges of equal size (the last takes what remains) and returns
// their number.
int32_t SplitIntoBlocks(IndexBlock* ranges, int32_t itemCount, int32_t jobCount);
int32_t SplitIntoBlocksWithMinimum(IndexBlock* ranges, int32_t itemCount, int32_t minimumPerJob);
// Consecutive ranges covering itemCount items, each of at least minimumPerJob items (a
// single range when there are fewer), at most kMaxBlockRanges of them, sizes differing by
// at most one; returns their number (0 for no items). ranges holds kMaxBlockRanges entries.
enum
{
    kMaxBlockRanges = 16
};
int32_t ConfigureBlockRangesWithMinIndicesPerJob(IndexBlock* ranges, int32_t itemCount, int32_t minimumPerJob);
