// Storage of the objects of one class in chunks of equal slots of their own, for a class
// whose objects a frame walks in the order they were made (behaviours in their update
// lists): objects made one after another lie one slot apart in that order, each on a
// boundary of the slot alignment, so the walk reads memory that the processor's prefetcher
// follows. From the label's heap they would lie wherever earlier objects left holes, among
// their game objects and everything else made in between.
//
// Every chunk is one block of the pool's label from the memory manager, so the label's
// allocator counts the chunks; a chunk whose last object goes is given back at once, so a
// pool without objects holds nothing. A new object takes the lowest free slot of the
// lowest chunk that has one. Safe from any thread (one lock): objects are also made and
// freed on loading threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/threads/Mutex.h"

class ObjectSlotPool
{
public:
    // Slots of slotBytes at multiples of slotAlignment (a power of two, at least 16), for
    // objects of the label, slotsPerChunk (a multiple of 64) to a chunk; className names the
    // objects in error messages.
    ObjectSlotPool(size_t slotBytes, size_t slotAlignment, MemoryLabel label, const char* className,
                   uint32_t slotsPerChunk = kDefaultSlotsPerChunk);
    ObjectSlotPool(const ObjectSlotPool&) = delete;
    ObjectSlotPool& operator=(const ObjectSlotPool&) = delete;

    // Memory for one object; another size or label is served by the label's heap.
    void* Allocate(size_t size, MemoryLabel label);
    // Takes back memory of Allocate (the object already destroyed). Memory of no chunk
    // goes back to the label's heap; a slot that is not in use, or memory that neither a
    // chunk nor a heap holds, is reported and kept.
    void Free(void* memory, MemoryLabel label);

    struct Counts
    {
        uint32_t chunks;
        uint32_t slotsPerChunk;
        uint64_t objects; // slots in use
    };
    Counts GetCounts() const;

    static constexpr uint32_t kDefaultSlotsPerChunk = 64; // one word of free bits

private:
    // A chunk's header: the count of free slots, then a word of free bits (bit set: slot
    // free) for every 64 slots; the slots follow from the next multiple of the alignment.
    struct Chunk
    {
        uint32_t freeCount;
        uint32_t reserved;
    };

    static uint64_t* FreeWords(Chunk* chunk) { return reinterpret_cast<uint64_t*>(chunk + 1); }
    char* FirstSlot(Chunk* chunk) const { return reinterpret_cast<char*>(chunk) + m_HeaderBytes; }
    // Index of the chunk whose slots hold the address, or m_Count.
    uint32_t FindChunk(const void* memory) const;
    // Index of a new chunk in the table, or m_Count when none could be had.
    uint32_t AddChunk();
    void RemoveChunk(uint32_t index);
    void* TakeSlot();

    const size_t m_SlotBytes;
    const size_t m_SlotAlignment;
    const uint32_t m_SlotsPerChunk;
    const uint32_t m_FreeWords;
    const size_t m_HeaderBytes;
    const MemoryLabel m_Label;
    const char* const m_ClassName;
    mutable Mutex m_Mutex;
    Chunk** m_Chunks = nullptr; // ascending addresses; every chunk below m_FirstWithFree is full
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    uint32_t m_FirstWithFree = 0;
    uint64_t m_Objects = 0;
};
