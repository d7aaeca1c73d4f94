// A pool of free 32-byte nodes on a lock-free stack: filled with a number of nodes
// allocated with the pool's label (as is its stack); the destructor frees every node
// it holds.
#pragma once

#include "Runtime/foundation/memory/MemoryLabels.h"

class AtomicStack;
struct AtomicNode;

class AtomicNodePool
{
public:
    AtomicNodePool(int nodeCount, MemoryLabel label);
    ~AtomicNodePool();
    AtomicNodePool(const AtomicNodePool&) = delete;
    AtomicNodePool& operator=(const AtomicNodePool&) = delete;

    // A free node, or a newly allocated one when the pool has run dry.
    AtomicNode* Take();
    // Null when the pool is empty.
    AtomicNode* Pop();
    void Push(AtomicNode* node);
    AtomicStack* GetStack() const { return m_Stack; }

private:
    AtomicStack* m_Stack;
    MemoryLabel m_Label;
};
