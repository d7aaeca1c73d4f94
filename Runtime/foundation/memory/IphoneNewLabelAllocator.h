// The allocator behind global operator new and delete ("IOS new_delete"): the system
// heap directly, without statistics. It records the blocks it hands out, so that its
// ownership answers never ask the system heap about a pointer it did not hand out.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/PointerTracker.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // True for a live block it handed out (a block its record could not hold is still
    // served and freed, but not claimed here), unless another built-in allocator owns the
    // pointer (memory sub-allocated inside one of its blocks).
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    PointerTracker m_Blocks;
};
