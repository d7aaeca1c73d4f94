#include "Runtime/foundation/jobs/JobPools.h"

#include "Runtime/foundation/jobs/JobGroup.h"
#include "Runtime/foundation/lockfree/AtomicStack.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Mutex.h"

namespace {
// Guards the pool lifetime (queue creation and destruction), not the pools themselves.
Mutex s_PoolLifetimeMutex;
int s_PoolUsers = 0;
AtomicStack* s_FreeGroupRecords = nullptr;
AtomicStack* s_FreeJobNodes = nullptr;
} // namespace

void AcquireJobPools()
{
    MutexAutoLock lock(s_PoolLifetimeMutex);
    if (s_PoolUsers++ == 0) {
        s_FreeGroupRecords = CreateAtomicStack();
        s_FreeJobNodes = CreateAtomicStack();
    }
}

void ReleaseJobPools()
{
    MutexAutoLock lock(s_PoolLifetimeMutex);
    if (s_PoolUsers == 0 || --s_PoolUsers != 0)
        return;
    // Only now: a queue still running could be reading a pooled node's link.
    while (AtomicNode* record = s_FreeGroupRecords->Pop()) {
        LabelledFree(record->GetData(0), kMemLabelThread);
        LabelledFree(record, kMemLabelThread);
    }
    while (AtomicNode* node = s_FreeJobNodes->Pop())
        LabelledFree(node, kMemLabelThread);
    DestroyAtomicStack(s_FreeGroupRecords);
    DestroyAtomicStack(s_FreeJobNodes);
    s_FreeGroupRecords = nullptr;
    s_FreeJobNodes = nullptr;
}

AtomicNode* PopFreeGroupRecord()
{
    return s_FreeGroupRecords->Pop();
}

void PushFreeGroupRecord(AtomicNode* record)
{
    s_FreeGroupRecords->Push(record);
}

JobNode* TakeFreeJobNode()
{
    if (AtomicNode* node = s_FreeJobNodes->Pop())
        return static_cast<JobNode*>(node);
    JobNode* node = static_cast<JobNode*>(LabelledMalloc(sizeof(JobNode), kMemLabelThread, 16, "", __LINE__));
    node->m_Next = nullptr;
    node->Set(nullptr, nullptr, nullptr, 0);
    return node;
}

void PushFreeJobNode(JobNode* node)
{
    s_FreeJobNodes->Push(node);
}
