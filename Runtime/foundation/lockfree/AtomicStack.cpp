#include "Runtime/foundation/lockfree/AtomicStack.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/ContentionBackoff.h"
#include "Runtime/foundation/memory/MemoryManager.h"

void AtomicStack::Push(AtomicNode* node, int maxBackoffPauses)
{
    PushAll(node, node, maxBackoffPauses);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last, int maxBackoffPauses)
{
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    for (ContentionBackoff backoff(maxBackoffPauses);; backoff.Pause()) {
        last->SetNext(AtomicTaggedWord::PointerOf(old));
        if (m_Top.CompareExchange(old, AtomicTaggedWord::Pack(first, AtomicTaggedWord::TagOf(old) + 1)))
            return;
    }
}

AtomicNode* AtomicStack::Pop(int maxBackoffPauses)
{
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    for (ContentionBackoff backoff(maxBackoffPauses);; backoff.Pause()) {
        AtomicNode* head = AtomicTaggedWord::PointerOf(old);
        if (head == nullptr)
            return nullptr;
        AtomicNode* next = head->Next();
        if (m_Top.CompareExchange(old, AtomicTaggedWord::Pack(next, AtomicTaggedWord::TagOf(old) + 1)))
            return head;
    }
}

AtomicNode* AtomicStack::PopAll()
{
    // The tag moves on even when the stack is empty.
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    while (!m_Top.CompareExchange(old, AtomicTaggedWord::Pack(nullptr, AtomicTaggedWord::TagOf(old) + 1))) {
    }
    return AtomicTaggedWord::PointerOf(old);
}

AtomicStack* CreateAtomicStack(MemoryLabel label)
{
    void* memory = LabelledMalloc(sizeof(AtomicStack), label, 16, "", __LINE__);
    AtomicStack* stack = new (memory) AtomicStack;
    stack->m_Top.Clear();
    return stack;
}

void DestroyAtomicStack(AtomicStack* stack, MemoryLabel label)
{
    if (stack != nullptr)
        LabelledFree(stack, label);
}
