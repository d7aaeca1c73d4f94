#include "Runtime/foundation/memory/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    if (align > 8) {
        void* ptr = nullptr;
        if (posix_memalign(&ptr, align, size) != 0)
            return nullptr;
        return ptr;
    }
    return std::malloc(size);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (size != 0 && align > 8) {
        void* moved = nullptr;
        if (posix_memalign(&moved, align, size) != 0)
            return nullptr;
        if (ptr != nullptr) {
            size_t oldSize = malloc_usable_size(ptr);
            if (oldSize != 0) {
                std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
                std::free(ptr);
            }
        }
        return moved;
    }
    return std::realloc(ptr, size);
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    std::free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr || GetMemoryManager().IsOwnedByOtherAllocator(ptr, this))
        return false;
    return malloc_usable_size(const_cast<void*>(ptr)) != 0;
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return malloc_usable_size(const_cast<void*>(ptr));
}
