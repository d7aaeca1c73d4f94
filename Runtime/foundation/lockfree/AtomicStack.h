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
    // A thread whose swap lost a race steps back before it retries, for up to this many
    // processor pauses (doubling from one). The default suits a stack that many threads
    // hammer, such as a pool of free nodes: stepping back long lets the winners through
    // instead of every thread taking the line in turn and failing. Where a thread that
    // waits holds up work that is ready, a shorter step is better.
    enum
    {
        kDefaultBackoffPauses = 512,
        kShortBackoffPauses = 64,
    };

    bool IsEmpty() const { return m_Top.LoadPointer() == nullptr; }
    void Push(AtomicNode* node, int maxBackoffPauses = kDefaultBackoffPauses);
    // Pushes the linked run first..last (last's link is overwritten).
    void PushAll(AtomicNode* first, AtomicNode* last, int maxBackoffPauses = kDefaultBackoffPauses);
    // Null when empty.
    AtomicNode* Pop(int maxBackoffPauses = kDefaultBackoffPauses);
    // Takes the whole list, most recently pushed first.
    AtomicNode* PopAll();

    uint64_t GetTag() const { return m_Top.LoadTag(); }

    AtomicTaggedWord m_Top;
};

// 16 bytes, alignment 16, zeroed, with the label (Thread unless given).
AtomicStack* CreateAtomicStack(MemoryLabel label = kMemLabelThread);
void DestroyAtomicStack(AtomicStack* stack, MemoryLabel label = kMemLabelThread);
