#include "Runtime/serialization/workers/BackgroundJobQueue.h"

#include <unistd.h>

#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
constexpr uint32_t kBackgroundWorkerTempMemorySize = 0x8000;

// Created by its getter on first use; destroyed by the shut-down callbacks.
StaticObject<BackgroundJobQueue> gBackgroundJobQueue(kMemLabelJobScheduler, "", "", StaticObjectHolder::kCreateManually,
                                                     0);
// Guards the creation on first use, which may happen on any thread.
Mutex gCreateMutex;

int32_t ProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int32_t>(count) : 1;
}
} // namespace

BackgroundJobQueue::BackgroundJobQueue()
    : m_Queue(nullptr), m_MainThreadJobs(kMemLabelJobScheduler), m_Initialized(false)
{
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Cleanup();
}

bool BackgroundJobQueue::Initialize()
{
    MutexAutoLock lock(m_Mutex);
    if (m_Initialized)
        return false;
    m_Queue = VorlaNew<JobQueue>(kMemLabelJobScheduler, "Background Workers", "BackgroundWorker", ProcessorCount(),
                                 kBackgroundWorkerTempMemorySize);
    m_Queue->SetWorkerPriority(0);
    m_Initialized = true;
    return true;
}

void BackgroundJobQueue::Cleanup()
{
    JobQueue* queue = nullptr;
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_Initialized)
            return;
        queue = m_Queue;
        m_Queue = nullptr;
        m_Initialized = false;
    }
    // Outside the lock: the work still running may queue continuations.
    queue->Shutdown(JobQueue::kQuitWhenIdle);
    VorlaDelete(queue, kMemLabelJobScheduler);
}

bool BackgroundJobQueue::IsInitialized() const
{
    MutexAutoLock lock(m_Mutex);
    return m_Initialized;
}

bool BackgroundJobQueue::ScheduleJob(JobFunction function, void* userData)
{
    MutexAutoLock lock(m_Mutex);
    if (m_Queue == nullptr || function == nullptr)
        return false;
    JobGroupHandle fence;
    m_Queue->ScheduleJob(fence, function, userData, m_Queue->GetNoDependencyHandle(),
                         kJobScheduleDeferred | kJobScheduleNoDependency);
    return true;
}

void BackgroundJobQueue::QueueMainThreadJob(MainThreadFunction function, void* userData)
{
    if (function == nullptr)
        return;
    MutexAutoLock lock(m_Mutex);
    m_MainThreadJobs.push_back(MainThreadJob{function, userData});
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    dynamic_array<MainThreadJob> jobs(kMemLabelJobScheduler);
    {
        MutexAutoLock lock(m_Mutex);
        if (!m_Initialized)
            return;
        jobs.swap(m_MainThreadJobs);
    }
    for (const MainThreadJob& job : jobs)
        job.function(job.userData);
}

BackgroundJobQueue& GetBackgroundJobQueue()
{
    MutexAutoLock lock(gCreateMutex);
    gBackgroundJobQueue.Create();
    return *gBackgroundJobQueue.Get();
}
