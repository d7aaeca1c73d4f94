// The allocator behind label 1: forwards every call to the calling thread's own stack
// allocator, found through a thread-local slot. Only one instance may exist.
#pragma once

#include "Runtime/foundation/memory/BaseAllocator.h"

class StackAllocator;

namespace memoryinternal {
// The calling thread's stack allocator (the one thread-local slot).
extern __thread StackAllocator* t_ThreadStack;
// The calling thread's stack allocator when it was given while the memory manager sends
// label 1 to the thread stacks, else null (set and cleared with t_ThreadStack): the entry
// points serve the common temporary block straight from it, with one test. The engine is
// linked into executables only, so the slot is reached at a fixed offset.
extern __thread StackAllocator* t_InlineStack __attribute__((tls_model("local-exec")));
// On while the memory manager sends label 1 to the thread stacks: it is set up and engine
// blocks do not come from the system heap. Read and written only through the two
// functions below (relaxed atomic accesses, without <atomic> in this widely included
// header).
extern bool g_TempOnThreadStacks;

inline bool TempOnThreadStacks()
{
    return __atomic_load_n(&g_TempOnThreadStacks, __ATOMIC_RELAXED);
}

inline void SetTempOnThreadStacks(bool on)
{
    __atomic_store_n(&g_TempOnThreadStacks, on, __ATOMIC_RELAXED);
}
} // namespace memoryinternal

template <class Allocator> class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t align) override;
    void* Reallocate(void* ptr, size_t size, size_t align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // Whether the calling thread has a stack allocator.
    bool IsAssigned() const override;

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Takes ownership of the calling thread's stack allocator (allocated with label 12).
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Destroys the calling thread's stack allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack allocator, or null.
    Allocator* GetCurrentAllocator() const;

private:
    Allocator* m_ThreadAllocators[kMaxThreads];
};

class StackAllocator;
extern template class TLSAllocator<StackAllocator>;
