// The storage of Transform objects: a slot pool of their own (ObjectSlotPool.h), so that
// transforms made one after another lie one object size apart in the order they were made,
// and a frame that goes through them in that order reads memory that the processor's
// prefetcher follows (made one by one from the label's heap they would lie among their
// game objects and everything else made in between). With no transform alive the pool
// holds nothing.
#pragma once

#include <cstddef>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/objects/ObjectSlotPool.h"

// Memory for one Transform; larger sizes and labels other than the game-object label are
// served by the label's heap.
void* AllocateTransformStorage(size_t size, MemoryLabel label);
// Takes back memory of AllocateTransformStorage (the object already destroyed).
void FreeTransformStorage(void* memory, MemoryLabel label);

typedef ObjectSlotPool::Counts TransformStorageCounts;
TransformStorageCounts GetTransformStorageCounts();
