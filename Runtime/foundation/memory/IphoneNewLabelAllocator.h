// The allocator behind global operator new and delete ("IOS new_delete"): the system
// heap directly, without statistics. It records the blocks it hands out, so that its
// ownership answers never ask the system heap about a pointer it did not hand out.
//
// The record alone answers ownership. Every other built-in allocator owns only memory
// inside system blocks of its own (taken from LowLevelAllocator, or through another
// label), and system blocks are 16-byte aligned and never overlap: no pointer of another
// allocator can fall in the first 16 bytes of a live block recorded here.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/PointerTrackerInline.h"

class IphoneNewLabelAllocator final : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // The ownership test and the removal in one walk of the record.
    bool TryDeallocate(void* ptr) override;
    // True for a live block it handed out (a block its record could not hold is still
    // served and freed, but not claimed here).
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    // For the memory manager's route of operator new and delete, inline (no virtual call):
    // Allocate with the usual alignment (16); and the usual case of TryDeallocate for a
    // pointer that is not null, true when it freed the block, false (nothing changed)
    // when TryDeallocate must decide.
    __attribute__((always_inline)) inline void* AllocateUsual(size_t size)
    {
        void* ptr = std::malloc(size);
        if (__builtin_expect((reinterpret_cast<uintptr_t>(ptr) & 15) != 0 || ptr == nullptr, 0))
            return AllocateAligned(ptr, size);
        if (__builtin_expect(!m_Blocks.AddStraight(ptr, 0), 0))
            m_Blocks.AddSlowly(ptr, 0);
        return ptr;
    }
    __attribute__((always_inline)) inline bool DeallocateStraight(void* ptr)
    {
        if (m_Blocks.RemoveStraightIfRecorded(ptr, [] { return size_t(0); }) != PointerTracker::kDone)
            return false;
        std::free(ptr);
        return true;
    }

private:
    // AllocateUsual's block when the system heap did not align it to 16 (or had none):
    // given back, and an aligned one taken and recorded.
    __attribute__((noinline)) void* AllocateAligned(void* unaligned, size_t size);

    PointerTracker m_Blocks;
};
