#include "Runtime/foundation/memory/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t align)
{
    if (__builtin_expect(align == 16, 1))
        return AllocateUsual(size);
    void* ptr = nullptr;
    if (align > 8) {
        if (posix_memalign(&ptr, align, size) != 0)
            return nullptr;
    } else if ((ptr = std::malloc(size)) == nullptr)
        return nullptr;
    m_Blocks.Add(ptr);
    return ptr;
}

void* IphoneNewLabelAllocator::AllocateAligned(void* unaligned, size_t size)
{
    if (unaligned == nullptr)
        return nullptr;
    std::free(unaligned);
    void* ptr = nullptr;
    if (posix_memalign(&ptr, 16, size) != 0)
        return nullptr;
    m_Blocks.Add(ptr);
    return ptr;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t align)
{
    if (size != 0 && align > 8) {
        void* moved = nullptr;
        if (posix_memalign(&moved, align, size) != 0)
            return nullptr;
        if (ptr != nullptr && m_Blocks.Remove(ptr)) {
            size_t oldSize = malloc_usable_size(ptr);
            std::memcpy(moved, ptr, oldSize < size ? oldSize : size);
            std::free(ptr);
        }
        m_Blocks.Add(moved);
        return moved;
    }
    // The old record goes first: once the heap has the block back, another thread may
    // be handed the same address and record it.
    bool tracked = ptr != nullptr && m_Blocks.Remove(ptr);
    void* moved = std::realloc(ptr, size);
    if (moved != nullptr)
        m_Blocks.Add(moved);
    else if (tracked && size != 0)
        m_Blocks.Add(ptr); // refused: the old block stays
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    m_Blocks.Remove(ptr);
    std::free(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    // The record goes before the block: once the heap has it back, another thread may be
    // handed the same address.
    if (ptr == nullptr || !m_Blocks.Remove(ptr))
        return false;
    std::free(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    return ptr != nullptr && m_Blocks.Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return malloc_usable_size(const_cast<void*>(ptr));
}
