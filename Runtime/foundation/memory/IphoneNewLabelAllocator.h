// The allocator behind global operator new and delete ("IOS new_delete"): the system
// heap directly, without statistics.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    // The system heap cannot be asked safely about a pointer it did not hand out, so
    // pointers that another allocator of the memory manager owns are declined first.
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
};
