// Intrusive lock-free LIFO list of user-supplied nodes. Any number of threads may push
// and pop at once. A popped node may be reused at once, but must stay readable memory
// while other threads may still pop (nodes are pooled, not freed, while in use).
#pragma once

#include <cstdint>

#include "Runtime/foundation/lockfree/AtomicTaggedWord.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

class AtomicStack
{
public:
    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }
    void Push(AtomicNode* node);
    // Pushes the linked run first..last (last's link is overwritten).
    void PushAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Pop();
    // Takes the whole list, most recently pushed first.
    AtomicNode* PopAll();

    uint64_t GetTag() const { return m_Top.LoadTag(); }

    AtomicTaggedWord m_Top;
};

// 16 bytes, alignment 16, zeroed, with the label (Thread unless given).
AtomicStack* CreateAtomicStack(MemoryLabel label = kMemLabelThread);
void DestroyAtomicStack(AtomicStack* stack, MemoryLabel label = kMemLabelThread);
