// The storage of Transform objects: chunks of slots of their own, so that transforms made
// one after another lie one object size apart in the order they were made, and a frame that
// goes through them in that order reads memory that the processor's prefetcher follows
// (made one by one from the label's heap they would lie among their game objects and
// everything else made in between).
//
// Every chunk is one block of the object's label from the memory manager: the label's
// allocator counts the chunks (their bytes and one allocation each, slots free or not) and
// the chunk table; a chunk whose last object goes is given back at once, so that with no
// transform alive the pool holds nothing. A new object takes the lowest free slot of the
// lowest chunk that has one. Safe from any thread (one lock).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

// Memory for one Transform; sizes other than a Transform's and labels other than the
// game-object label are served by the label's heap.
void* AllocateTransformStorage(size_t size, MemoryLabel label);
// Takes back memory of AllocateTransformStorage (the object already destroyed).
void FreeTransformStorage(void* memory, MemoryLabel label);

struct TransformStorageCounts
{
    uint32_t chunks;
    uint32_t slotsPerChunk;
    uint64_t objects; // slots in use
};
TransformStorageCounts GetTransformStorageCounts();
