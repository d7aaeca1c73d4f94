// Intrusive lock-free FIFO of 32-byte nodes with a dummy head node. Dequeue hands out
// the old head node carrying the payload of the dequeued one (which becomes the new
// dummy), so the node that comes out is generally not the one that went in. Any number
// of producers and consumers. Payloads are written and read with AtomicNode::SetData /
// GetData; nodes stay readable memory while other threads may still dequeue.
#pragma once

#include "Runtime/foundation/lockfree/AtomicTaggedWord.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

// The head (taken by consumers) and the tail (swapped by producers) sit on cache lines
// of their own, so that the two sides do not slow each other down.
class alignas(64) AtomicQueue
{
public:
    void Enqueue(AtomicNode* node);
    // Appends the linked run first..last (last's link is cleared).
    void EnqueueAll(AtomicNode* first, AtomicNode* last);
    // Null when empty.
    AtomicNode* Dequeue();
    bool IsEmpty() const;

    AtomicTaggedWord m_Head;
    alignas(64) AtomicNode* m_Tail;
};

// The queue and its dummy node, with the label (Thread unless given).
AtomicQueue* CreateAtomicQueue(MemoryLabel label = kMemLabelThread);
// Frees the node at the tail and the queue. Reports an error, and frees nothing, for
// a queue that is not empty: its nodes belong to the caller.
void DestroyAtomicQueue(AtomicQueue* queue, MemoryLabel label = kMemLabelThread);
