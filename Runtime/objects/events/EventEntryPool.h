// The "EventManager" pool: the one fixed-block pool from which every object's listener
// entries come (32-byte blocks in 4096-byte bubbles, pool memory under PoolAlloc). The
// pool lives in a static holder (label Manager) created by a start-up callback and
// destroyed by its shut-down callback. Main thread only.
#pragma once

class MemoryPool;

constexpr int kEventEntryBlockSize = 32;
constexpr int kEventEntryBubbleSize = 4096;

// Null before start-up (until the first allocation) and after shut-down.
MemoryPool* GetEventEntryPool();

// One 32-byte block; the pool is created on first use when start-up has not run yet.
void* AllocateEventEntryBlock();
// Returns the block to the pool. Null, and blocks freed after the pool is gone, are ignored.
void FreeEventEntryBlock(void* block);
