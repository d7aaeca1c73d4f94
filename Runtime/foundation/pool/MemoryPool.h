// Hands out blocks of one fixed size from page-multiple chunks ("bubbles") taken with a
// memory label. Freed blocks go onto an intrusive LIFO free list; bubbles are returned
// only when the pool is destroyed. A pool takes no lock: it belongs to one thread or is
// guarded by its owner.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

class MemoryPool
{
public:
    // Block sizes below 8 become 8 (a free block holds the free-list link); the bubble
    // size is rounded up to a multiple of 4096 and always holds at least one block.
    MemoryPool(int32_t blockSize, int32_t bubbleSize, MemoryLabel label, int32_t alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    // A block of the pool's block size (contents not cleared); null when out of memory.
    void* Allocate();
    // A block for size bytes; a size above the block size is an error and gives null.
    void* Allocate(size_t size);
    // Null is ignored.
    void Deallocate(void* block);

    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetBubbleSize() const { return m_BubbleSize; }
    int32_t GetBlocksPerBubble() const { return m_BlocksPerBubble; }
    size_t GetBubbleCount() const { return m_Bubbles.size(); }

private:
    bool AddBubble();

    int32_t m_BlockSize;
    int32_t m_BubbleSize;
    int32_t m_BlocksPerBubble;
    dynamic_array<void*> m_Bubbles;
    void* m_FreeHead;
    bool m_AllowNewBubbles;
    int32_t m_Alignment;
    MemoryLabel m_Label;
};

// Pools that live as long as the process: the registry destroys them at shut-down
// (destructor, then the object is freed with label PoolAlloc, so allocate registered
// pools with that label).
void RegisterMemoryPool(MemoryPool* pool);
// The registry's start-up and shut-down callbacks.
void InitializeMemoryPoolRegistry(void* unused = nullptr);
void CleanupMemoryPoolRegistry(void* unused = nullptr);
