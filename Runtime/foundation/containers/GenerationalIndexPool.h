// Hands out stable handles into tables owned elsewhere (device resources, LOD groups,
// meshes, jobs). A handle is index | (generation << 24): freeing an index bumps nothing,
// reusing it bumps the generation (mod 256), so old handles to a reused slot stop being
// valid. Entry 0 is reserved, so index 0 is never handed out. Not locked: one owner.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class GenerationalIndexPool
{
public:
    static constexpr uint32_t kIndexMask = 0xFFFFFF;
    static constexpr uint32_t kGenerationShift = 24;

    explicit GenerationalIndexPool(MemoryLabel label);

    // A new handle; 0 (never valid) when all 2^24 - 1 indices are in use.
    uint32_t Allocate();
    uint32_t AllocateIndex() { return Allocate() & kIndexMask; }

    // Returns the slot to the free list. A handle that is not valid, or an index that is
    // not in use, is refused with an error (it would corrupt the free list).
    void Free(uint32_t handle);
    void FreeIndex(uint32_t index);
    // Frees every used entry, from index 1 upward (so the highest comes back first).
    void FreeAll();

    bool IsValid(uint32_t handle) const
    {
        uint32_t index = handle & kIndexMask;
        return index < m_Entries.size() && m_Entries[index] == handle;
    }

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    void FreeEntry(uint32_t index);

    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
