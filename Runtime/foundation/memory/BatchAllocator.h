// Lays out several arrays that belong together in one allocation and writes each
// array's address where it belongs (a variable, or a pointer inside another array of
// the same batch). The block is freed as one allocation.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

class BatchAllocator
{
public:
    static constexpr int kMaxEntries = 32;
    static constexpr int32_t kNoParent = -1;

    BatchAllocator();

    // Reserves count * elementSize bytes aligned to `alignment`. With kNoParent,
    // `pointerLocation` is the address of the pointer to fill; otherwise it is the
    // byte offset of that pointer inside the data of entry `parentIndex`. Returns the
    // entry's index, or -1 when the table is full.
    int32_t Add(uint64_t pointerLocation, int32_t parentIndex, size_t count, size_t elementSize, size_t alignment);
    int32_t Add(void** pointer, size_t count, size_t elementSize, size_t alignment)
    {
        return Add(reinterpret_cast<uintptr_t>(pointer), kNoParent, count, elementSize, alignment);
    }

    // One block of the total size with the largest alignment; every pointer written.
    void* Commit(MemoryLabel label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetEntryCount() const { return m_NumEntries; }
    size_t GetMaxAlignment() const { return m_MaxAlignment; }

private:
    struct Entry
    {
        int32_t parentIndex;
        uint64_t offset;
        uint64_t size;
        uint64_t pointerLocation;
    };

    uint64_t m_TotalSize;
    uint64_t m_NumEntries;
    uint64_t m_MaxAlignment;
    Entry m_Entries[kMaxEntries];
};
