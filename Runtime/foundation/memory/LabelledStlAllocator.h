// Standard-container allocator that routes every block through the memory manager
// under a fixed label, so standard containers carry their label.
#pragma once

#include <cstddef>

#include "Runtime/foundation/memory/MemoryManager.h"

template <class T, MemoryLabel kLabel> class LabelledStlAllocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    template <class U> struct rebind
    {
        typedef LabelledStlAllocator<U, kLabel> other;
    };

    LabelledStlAllocator() noexcept = default;
    template <class U> LabelledStlAllocator(const LabelledStlAllocator<U, kLabel>&) noexcept {}

    T* allocate(size_t count)
    {
        return static_cast<T*>(LabelledMalloc(count * sizeof(T), kLabel, alignof(T) > 16 ? alignof(T) : 16, "", 0));
    }
    void deallocate(T* pointer, size_t) { LabelledFree(pointer, kLabel); }

    size_t max_size() const noexcept { return static_cast<size_t>(-1) / sizeof(T); }

    template <class U, class... Args> void construct(U* pointer, Args&&... args)
    {
        ::new (static_cast<void*>(pointer)) U(std::forward<Args>(args)...);
    }
    template <class U> void destroy(U* pointer) { pointer->~U(); }

    T* address(T& value) const noexcept { return &value; }
    const T* address(const T& value) const noexcept { return &value; }

    template <class U> bool operator==(const LabelledStlAllocator<U, kLabel>&) const noexcept { return true; }
    template <class U> bool operator!=(const LabelledStlAllocator<U, kLabel>&) const noexcept { return false; }
};
