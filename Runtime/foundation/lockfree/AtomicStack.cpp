#include "Runtime/foundation/lockfree/AtomicStack.h"

#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/memory/MemoryManager.h"

void AtomicStack::Push(AtomicNode* node)
{
    PushAll(node, node);
}

void AtomicStack::PushAll(AtomicNode* first, AtomicNode* last)
{
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    do {
        last->SetNext(AtomicTaggedWord::PointerOf(old));
    } while (!m_Top.CompareExchange(old, AtomicTaggedWord::Pack(first, AtomicTaggedWord::TagOf(old) + 1)));
}

AtomicNode* AtomicStack::Pop()
{
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    for (;;) {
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
    AtomicTaggedWord::Bits old = m_Top.LoadBits();
    for (;;) {
        if (AtomicTaggedWord::PointerOf(old) == nullptr)
            return nullptr;
        if (m_Top.CompareExchange(old, AtomicTaggedWord::Pack(nullptr, AtomicTaggedWord::TagOf(old) + 1)))
            return AtomicTaggedWord::PointerOf(old);
    }
}

AtomicStack* CreateAtomicStack()
{
    void* memory = LabelledMalloc(sizeof(AtomicStack), kMemLabelThread, 16, "", __LINE__);
    AtomicStack* stack = new (memory) AtomicStack;
    stack->m_Top.Clear();
    return stack;
}

void DestroyAtomicStack(AtomicStack* stack)
{
    if (stack != nullptr)
        LabelledFree(stack, kMemLabelThread);
}
