#include "Runtime/player/loading/LoadOperation.h"

#include <algorithm>

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/player/loading/LoadAwakeMode.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

LoadOperation::LoadOperation(const int32_t* instanceIDs, size_t count)
    : m_InstanceIDs(kMemLabelSerialization), m_NodePool(nullptr), m_LoadedIDs(nullptr)
{
    if (instanceIDs != nullptr && count > 0)
        m_InstanceIDs.AssignRange(instanceIDs, instanceIDs + count);
    // Nodes move between the queue and the pool, so both use the queue's label.
    m_NodePool = VorlaNew<AtomicNodePool>(kMemLabelSerialization, 0, kMemLabelThread);
    m_LoadedIDs = CreateAtomicQueue();
}

LoadOperation::~LoadOperation()
{
    // Ids never integrated: the objects stay in the persistent manager's queue.
    while (AtomicNode* node = m_LoadedIDs->Dequeue())
        m_NodePool->Push(node);
    DestroyAtomicQueue(m_LoadedIDs);
    VorlaDelete(m_NodePool, kMemLabelSerialization);
}

void LoadOperation::Perform()
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr) {
        ErrorString("Objects cannot be loaded without a persistent manager.");
        return;
    }
    manager->LoadObjects(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), nullptr);
    dynamic_array<int32_t> queued(kMemLabelTempAlloc);
    manager->ExportQueuedInstanceIDs(queued);
    for (int32_t id : queued) {
        AtomicNode* node = m_NodePool->Take();
        node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        m_LoadedIDs->Enqueue(node);
    }
    SetProgress(0.9f);
}

bool LoadOperation::IntegrateMainThread(float timeBudgetMs)
{
    (void)timeBudgetMs;
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    while (AtomicNode* node = m_LoadedIDs->Dequeue()) {
        ids.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(node->GetData(0))));
        m_NodePool->Push(node);
    }
    if (PersistentManager* manager = GetPersistentManagerPtr(); manager != nullptr && !ids.empty()) {
        // Objects of a file wake in instance-id order within their bucket.
        std::sort(ids.begin(), ids.end());
        AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
        manager->ExtractIntoAwakeQueue(ids.data(), static_cast<int>(ids.size()), queue);
        queue.RegisterObjectsInInstanceIDMap();
        queue.AwakeAfterLoadAllChecked(kAwakeFromLoad, true);
    }
    SetProgress(1.0f);
    return true;
}
