#include "Runtime/foundation/jobs/JobSystem.h"

#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
JobQueue* s_MainJobQueue = nullptr;
} // namespace

void CreateJobQueue(const char* name, const char* threadName, int32_t workerCount)
{
    if (s_MainJobQueue != nullptr) {
        ErrorFormat("Job queue '%s' already exists", s_MainJobQueue->GetName());
        return;
    }
    s_MainJobQueue = VorlaNew<JobQueue>(kMemLabelThread, name, threadName, workerCount);
}

void DestroyJobQueue()
{
    JobQueue* queue = s_MainJobQueue;
    if (queue == nullptr)
        return;
    queue->Shutdown(JobQueue::kQuitNow);
    s_MainJobQueue = nullptr;
    VorlaDelete(queue, kMemLabelThread);
}

JobQueue* GetJobQueue()
{
    return s_MainJobQueue;
}

void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData, int32_t flags)
{
    ScheduleJob(handle, function, userData, JobGroupHandle(), flags);
}

void ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData, const JobGroupHandle& dependency,
                 int32_t flags)
{
    // Without a main queue nothing could ever run a scheduled job: it runs here instead.
    if (s_MainJobQueue == nullptr) {
        RunJobHere(handle, function, userData, dependency);
        return;
    }
    s_MainJobQueue->ScheduleJob(handle, function, userData, dependency, flags);
}

void ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                        JobFunction combine, int32_t flags)
{
    ScheduleJobForEach(handle, function, userData, count, combine, JobGroupHandle(), flags);
}

void ScheduleJobForEach(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                        JobFunction combine, const JobGroupHandle& dependency, int32_t flags)
{
    if (s_MainJobQueue == nullptr) {
        RunJobForEachHere(handle, function, userData, count, combine, dependency);
        return;
    }
    s_MainJobQueue->ScheduleJobForEach(handle, function, userData, count, combine, dependency, flags);
}

void ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count, int32_t flags)
{
    ScheduleJobArray(handle, jobs, count, JobGroupHandle(), flags);
}

void ScheduleJobArray(JobGroupHandle& handle, const JobArrayEntry* jobs, int32_t count,
                      const JobGroupHandle& dependency, int32_t flags)
{
    if (s_MainJobQueue == nullptr) {
        WaitForJobGroup(handle);
        for (int32_t i = 0; i < count; ++i)
            jobs[i].m_Function(jobs[i].m_UserData);
        return;
    }
    s_MainJobQueue->ScheduleJobArray(handle, jobs, count, dependency, flags);
}

void RunJobHere(JobGroupHandle& handle, JobFunction function, void* userData, const JobGroupHandle& dependency)
{
    WaitForJobGroup(handle);
    WaitForJobFence(dependency);
    function(userData);
}

void RunJobForEachHere(JobGroupHandle& handle, JobForEachFunction function, void* userData, int32_t count,
                       JobFunction combine, const JobGroupHandle& dependency)
{
    WaitForJobGroup(handle);
    WaitForJobFence(dependency);
    for (int32_t i = 0; i < count; ++i)
        function(userData, static_cast<uint32_t>(i));
    if (combine != nullptr)
        combine(userData);
}

void WaitForJobGroup(JobGroupHandle& handle)
{
    WaitForJobFence(handle);
    handle.Clear();
}

void WaitForJobFence(const JobGroupHandle& handle)
{
    if (handle.IsEmpty() || s_MainJobQueue == nullptr)
        return;
    s_MainJobQueue->WaitForJobFence(handle);
}

void ForgetJobGroup(JobGroupHandle& handle)
{
    handle.Clear();
}

bool IsJobGroupDone(const JobGroupHandle& handle)
{
    return JobQueue::IsJobGroupDone(handle);
}

int32_t GetJobQueueWorkerCount()
{
    return s_MainJobQueue != nullptr ? s_MainJobQueue->GetWorkerCount() : 0;
}

bool ExecuteOneJobQueueJob()
{
    return s_MainJobQueue != nullptr && s_MainJobQueue->ExecuteOneJob();
}

bool RunMainThreadJobGroup()
{
    return s_MainJobQueue != nullptr && s_MainJobQueue->RunMainThreadJobGroup();
}

void SetJobQueueWorkerPriority(int32_t priority)
{
    if (s_MainJobQueue != nullptr)
        s_MainJobQueue->SetWorkerPriority(priority);
}

int32_t CalculateJobCount(int32_t itemCount, int32_t minimumPerJob)
{
    int32_t workers = GetJobQueueWorkerCount();
    if (workers == 0)
        return 1;
    int32_t count = 2 * workers + 2;
    int64_t byItems = minimumPerJob == 0 ? 0 : (static_cast<int64_t>(itemCount) + minimumPerJob - 1) / minimumPerJob;
    if (byItems < count)
        count = static_cast<int32_t>(byItems);
    return count < 16 ? count : 16;
}

int32_t SplitIntoBlocks(IndexBlock* ranges, int32_t itemCount, int32_t jobCount)
{
    int64_t perJob = jobCount == 0 ? 0 : (static_cast<int64_t>(itemCount) + jobCount - 1) / jobCount;
    int64_t rangeCount = perJob == 0 ? 0 : (itemCount + perJob - 1) / perJob;
    for (int64_t i = 0; i < rangeCount; ++i) {
        ranges[i].m_StartIndex = i * perJob;
        ranges[i].m_Count = i + 1 < rangeCount ? perJob : itemCount - i * perJob;
        ranges[i].m_RangeCount = rangeCount;
    }
    return static_cast<int32_t>(rangeCount);
}

int32_t SplitIntoBlocksWithMinimum(IndexBlock* ranges, int32_t itemCount, int32_t minimumPerJob)
{
    return SplitIntoBlocks(ranges, itemCount, CalculateJobCount(itemCount, minimumPerJob));
}

int32_t ConfigureBlockRangesWithMinIndicesPerJob(IndexBlock* ranges, int32_t itemCount, int32_t minimumPerJob)
{
    if (itemCount <= 0)
        return 0;
    int64_t count = minimumPerJob <= 0 ? kMaxBlockRanges : itemCount / minimumPerJob;
    if (count < 1)
        count = 1;
    if (count > kMaxBlockRanges)
        count = kMaxBlockRanges;
    if (count > itemCount)
        count = itemCount;
    const int64_t base = itemCount / count;
    const int64_t extra = itemCount % count;
    int64_t start = 0;
    for (int64_t i = 0; i < count; ++i) {
        ranges[i].m_StartIndex = start;
        ranges[i].m_Count = base + (i < extra ? 1 : 0);
        ranges[i].m_RangeCount = count;
        start += ranges[i].m_Count;
    }
    return static_cast<int32_t>(count);
}
