#include "Runtime/foundation/jobs/JobBatch.h"

#include <new>

#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/jobs/JobQueue.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/AtomicOps.h"

JobBatchCollector::JobBatchCollector(int32_t flags, int32_t maximumPerKick, JobQueue* queue)
    : m_Queue(queue != nullptr ? queue : GetJobQueue()), m_Flags(flags & kJobScheduleNoDependency),
      m_MaximumPerKick(maximumPerKick), m_Collected(0), m_FirstRecord(nullptr), m_LastRecord(nullptr)
{
    if (m_MaximumPerKick == kWorkerCount) {
        int32_t workers = m_Queue != nullptr ? m_Queue->GetWorkerCount() : 0;
        m_MaximumPerKick = workers > 0 ? workers : 1;
    }
}

JobBatchCollector::~JobBatchCollector()
{
    Kick();
}

void JobBatchCollector::ScheduleJob(JobGroupHandle& handle, JobFunction function, void* userData,
                                    const JobGroupHandle& dependency)
{
    if (m_Queue == nullptr) {
        ::ScheduleJob(handle, function, userData, dependency, kJobScheduleImmediate);
        return;
    }
    if (!handle.IsEmpty()) {
        m_Queue->WaitForJobFence(handle);
        handle.Clear();
    }
    JobGroupHandle effective = dependency.IsEmpty() ? m_Queue->GetNoDependencyHandle() : dependency;
    JobNode* first;
    JobGroup* group = m_Queue->CreateGroup(1, false, effective, m_Flags | kJobScheduleDeferred, first);
    first->Set(reinterpret_cast<void*>(function), userData, group, 0);
    // Not started until the kick, but a waiting thread may start it before.
    handle = m_Queue->PublishGroup(group, first);
    m_Queue->AddPending(1);

    AtomicNode* record = group->m_Record;
    if (m_LastRecord != nullptr)
        m_LastRecord->SetNext(record);
    else
        m_FirstRecord = record;
    m_LastRecord = record;
    if (++m_Collected == m_MaximumPerKick)
        Kick();
}

void JobBatchCollector::Kick()
{
    if (m_Collected == 0)
        return;
    m_Queue->m_DeferredQueue->EnqueueAll(m_FirstRecord, m_LastRecord);
    m_Queue->Wake(m_Collected);
    m_FirstRecord = m_LastRecord = nullptr;
    m_Collected = 0;
}

JobBatch* JobBatch::Create(JobGroupHandle& slot, int32_t capacity)
{
    WaitForJobGroup(slot);
    if (capacity < 0)
        capacity = 0;
    size_t size = 16 * static_cast<size_t>(capacity) + 32;
    void* memory = LabelledMalloc(size, kMemLabelTempJobAlloc, 16, "", __LINE__);
    JobBatch* batch = new (memory) JobBatch;
    batch->m_Capacity = capacity;
    batch->m_Count = 0;
    batch->m_Kicked = 0;
    batch->m_Padding = 0;
    return batch;
}

void JobBatch::ScheduleForEach(JobBatch* batch, JobForEachFunction function, void* userData, int32_t count,
                               const JobGroupHandle& dependency, JobFunction combine, int32_t flags)
{
    JobGroupHandle handle;
    ::ScheduleJobForEach(handle, function, userData, count, combine, dependency, flags);
    if (batch->m_Kicked != 0 || batch->m_Count == batch->m_Capacity) {
        // No slot to record it in: finish it now so that the batch's fence still covers it.
        ErrorFormat("JobBatch %s: waiting for the group at once", batch->m_Kicked != 0 ? "already kicked" : "is full");
        WaitForJobGroup(handle);
        return;
    }
    new (&batch->Handles()[batch->m_Count]) JobGroupHandle(handle);
    ++batch->m_Count;
}

void JobBatch::Kick(JobBatch* batch, JobGroupHandle& slot, int32_t flags)
{
    batch->m_Kicked = 1;
    JobGroupHandle first = batch->m_Count > 0 ? batch->Handles()[0] : JobGroupHandle();
    ::ScheduleJob(slot, &JobBatch::WaitAndFree, batch, first, flags);
}

void JobBatch::WaitAndFree(void* userData)
{
    JobBatch* batch = static_cast<JobBatch*>(userData);
    for (int32_t i = 0; i < batch->m_Count; ++i)
        WaitForJobFence(batch->Handles()[i]);
    LabelledFree(batch, kMemLabelTempJobAlloc);
}
