// Labelled allocation entry points used by all engine code. Every allocation and
// free names a MemoryLabel; the memory manager routes it to the allocator that
// serves the label.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/foundation/memory/MemoryLabels.h"

// Allocation option bits.
enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

void* LabelledMallocWithOptions(size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                                int line);
void* LabelledMalloc(size_t size, MemoryLabel label, size_t align, const char* file, int line);
void* LabelledCalloc(size_t count, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                     int line);
void* LabelledRealloc(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                      int line);
void LabelledFree(void* ptr, MemoryLabel label);
void LabelledFreeNoExcept(void* ptr, MemoryLabel label) noexcept;

// Engine callers pass an empty file name and their line.
#define VORLA_MALLOC(label, size) LabelledMalloc((size), (label), 16, "", __LINE__)
#define VORLA_MALLOC_ALIGNED(label, size, align) LabelledMalloc((size), (label), (align), "", __LINE__)
#define VORLA_MALLOC_NULL(label, size) \
    LabelledMallocWithOptions((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define VORLA_CALLOC(label, count, size) LabelledCalloc((count), (size), 16, (label), 0, "", __LINE__)
#define VORLA_REALLOC(label, ptr, size) LabelledRealloc((ptr), (size), 16, (label), 0, "", __LINE__)
#define VORLA_REALLOC_ALIGNED(label, ptr, size, align) LabelledRealloc((ptr), (size), (align), (label), 0, "", __LINE__)
#define VORLA_FREE(label, ptr) LabelledFree((ptr), (label))

// Typed construction on a label: VorlaNew<T>(label, args...) / VorlaDelete(ptr, label).
template <class T, class... Args>
T* VorlaNew(MemoryLabel label, Args&&... args)
{
    void* mem = LabelledMalloc(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16, "", 0);
    return new (mem) T(std::forward<Args>(args)...);
}

template <class T>
void VorlaDelete(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    LabelledFree(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
