#include "Runtime/foundation/lockfree/AtomicQueue.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/ContentionBackoff.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

void AtomicQueue::Enqueue(AtomicNode* node)
{
    EnqueueAll(node, node);
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    last->SetNext(nullptr);
    AtomicNode* oldTail = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    oldTail->SetNext(first);
}

AtomicNode* AtomicQueue::Dequeue()
{
    AtomicTaggedWord::Bits old = m_Head.LoadBits();
    for (ContentionBackoff backoff;; backoff.Pause()) {
        AtomicNode* head = AtomicTaggedWord::PointerOf(old);
        AtomicNode* next = head->Next();
        if (next == nullptr)
            return nullptr;
        void* data0 = next->GetData(0);
        void* data1 = next->GetData(1);
        void* data2 = next->GetData(2);
        if (m_Head.CompareExchange(old, AtomicTaggedWord::Pack(next, AtomicTaggedWord::TagOf(old) + 1))) {
            head->SetData(0, data0);
            head->SetData(1, data1);
            head->SetData(2, data2);
            return head;
        }
    }
}

bool AtomicQueue::IsEmpty() const
{
    return m_Head.LoadPointer()->Next() == nullptr;
}

AtomicQueue* CreateAtomicQueue(MemoryLabel label)
{
    void* memory = LabelledMalloc(sizeof(AtomicQueue), label, alignof(AtomicQueue), "", __LINE__);
    AtomicQueue* queue = new (memory) AtomicQueue;
    AtomicNode* dummy = static_cast<AtomicNode*>(LabelledMalloc(sizeof(AtomicNode), label, 16, "", __LINE__));
    dummy->m_Next = nullptr;
    dummy->m_Data[0] = dummy->m_Data[1] = dummy->m_Data[2] = nullptr;
    queue->m_Head.Clear();
    queue->m_Head.Store(dummy, 0);
    queue->m_Tail = dummy;
    return queue;
}

void DestroyAtomicQueue(AtomicQueue* queue, MemoryLabel label)
{
    if (queue == nullptr)
        return;
    if (!queue->IsEmpty()) {
        ErrorString("Destroying an AtomicQueue that still holds nodes");
        return;
    }
    LabelledFree(queue->m_Tail, label);
    LabelledFree(queue, label);
}
