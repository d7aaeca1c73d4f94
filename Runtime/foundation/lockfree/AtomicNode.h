// Node of the lock-free containers: the first 8 bytes link to the next node, the rest
// belongs to the user. Queue nodes carry a 24-byte payload. The link is read and
// written atomically because a racing reader may follow a node that another thread
// has just taken and reused.
#pragma once

#include <cstdint>

struct AtomicNode
{
    AtomicNode* m_Next;
    void* m_Data[3];

    AtomicNode* Next() const { return __atomic_load_n(&m_Next, __ATOMIC_ACQUIRE); }
    void SetNext(AtomicNode* next) { __atomic_store_n(&m_Next, next, __ATOMIC_RELEASE); }

    // Payload words, atomic for the same reason as the link.
    void* GetData(int index) const { return __atomic_load_n(&m_Data[index], __ATOMIC_RELAXED); }
    void SetData(int index, void* value) { __atomic_store_n(&m_Data[index], value, __ATOMIC_RELAXED); }
};

static_assert(sizeof(AtomicNode) == 32, "queue nodes are 32 bytes");
