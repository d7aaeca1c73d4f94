// Labelled allocation entry points used by all engine code. Every allocation and
// free names a MemoryLabel; the memory manager routes it to the allocator that
// serves the label. Global operator new and delete go through it with label 8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/TLSAllocator.h"

class BaseAllocator;
template <MemoryLabel kLabel> class BasicEngineString;

// Allocation option bits.
enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    // The call may return null; without it a failure is an out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

// Returned by MemoryManager::RegisterCustomAllocator when every custom slot is taken.
constexpr MemoryLabel kMemLabelNoCustomSlot = static_cast<MemoryLabel>(-1);

// The single manager (GetMemoryManager). Until InitializeAllocators runs every label
// goes to the fallback heap "ALLOC_FALLBACK"; afterwards to the allocators of the
// label table. The label table and allocator list change only on the main thread
// during start-up and shut-down.
class MemoryManager
{
public:
    static constexpr int kMaxAllocators = 16;
    static constexpr int kCustomSlotCount = 512;

    MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(size_t size, size_t align, MemoryLabel label, int32_t options, const char* file, int line);
    void* Reallocate(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                     int line);
    void Deallocate(void* ptr, MemoryLabel label);

    // The label's allocator; for labels of 128 and above the custom slot (null when free).
    BaseAllocator* GetAllocator(MemoryLabel label) const;
    // The first allocator that owns the pointer, or null.
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);
    void DeallocateByOwner(void* ptr);

    // Gives the calling thread its stack allocator for label 1 (block of stackSize
    // bytes); on the main thread the first call also creates the allocators.
    void ThreadInitialize(size_t stackSize);
    // Releases the calling thread's stack allocator; on the main thread it also tears
    // down every allocator and routes all labels back to the fallback heap.
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);

    void InitializeTempAllocators();
    void InitializeAllocators();
    void InitializeDebugAllocator();

    // Prints and logs the out-of-memory report, then stops the process.
    [[noreturn]] void OutOfMemoryError(size_t size, size_t align, MemoryLabel label, int line, const char* file);
    // Appends one line of statistics per allocator.
    void GetMemoryOverview(BasicEngineString<kMemLabelTempAlloc>& text) const;

    // Called around the scans of the unused-asset collection and the script collector.
    void OnCollectionBegin() {}
    void OnCollectionEnd() {}

    // Puts an allocator in the first free custom slot (under the custom-slot mutex) and
    // returns the label that reaches it, or kMemLabelNoCustomSlot.
    MemoryLabel RegisterCustomAllocator(BaseAllocator* allocator);
    // Frees the slot of a label returned by RegisterCustomAllocator.
    void UnregisterCustomAllocator(MemoryLabel label);

    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    BaseAllocator* GetTempAllocator() const { return m_TempAllocator; }
    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAt(int index) const { return m_Allocators[index]; }
    bool AreAllocatorsInitialized() const { return m_AllocatorsInitialized; }
    bool IsDebugAllocatorActive() const { return m_DebugAllocatorActive; }

    // Alignments are multiples of 16: 1-16 give 16, 17-32 give 32.
    static size_t RoundAlignment(size_t align);

private:
    void AddAllocator(BaseAllocator* allocator);
    // After the label table or the allocators' state changed (the process's manager
    // only): the labels whose allocator is a default allocator, and whether label 8 has
    // the new/delete allocator, for the entry points' direct route to them.
    void UpdateDirectRoutes() const;
    BaseAllocator* GetCustomAllocator(int slot) const;
    void* ReallocateTempLabel(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options,
                              const char* file, int line);
    void* MoveBlock(void* ptr, BaseAllocator* owner, size_t size, size_t align, MemoryLabel label, int32_t options,
                    const char* file, int line);

    int32_t m_NumAllocators;
    BaseAllocator* m_Allocators[kMaxAllocators];
    bool m_TempAllocatorsInitialized;
    bool m_AllocatorsInitialized;
    bool m_DebugAllocatorActive;
    BaseAllocator* m_TempAllocator; // the per-thread stacks behind label 1
    BaseAllocator* m_FallbackAllocator;
    // Each slot holds an allocator pointer, or while free the index of the next free
    // slot (any value of kCustomSlotCount or less holds no allocator).
    uintptr_t m_CustomSlots[kCustomSlotCount];
    int32_t m_FirstFreeCustomSlot;
    BaseAllocator* m_LabelAllocators[kMemLabelCount];
};

MemoryManager& GetMemoryManager();

// Runtime start-up: the main thread's stack allocator (1 MB) and all allocators.
void InitializeMemory();
// Runtime shut-down: the reverse; afterwards every label uses the fallback heap.
void CleanupMemory();

void* LabelledMallocWithOptions(size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                                int line);
// The label's allocation as MemoryManager::Allocate makes it (out of line).
void* LabelledMallocSlow(size_t size, MemoryLabel label, size_t align, const char* file, int line);
// The common temporary block (1 byte to 1 GiB, alignment up to 16) is served inline
// straight from the thread's stack, as Allocate would serve it: engine code names the
// label as a constant, so every other label costs one compare that folds away.
inline void* LabelledMalloc(size_t size, MemoryLabel label, size_t align, const char* file, int line)
{
    if (label == kMemLabelTempAlloc && align <= 16 && size - 1 < (size_t(1) << 30)) {
        if (StackAllocator* stack = memoryinternal::t_InlineStack) {
            if (void* ptr = stack->Allocate(size, 16))
                return ptr;
        }
    }
    return LabelledMallocSlow(size, label, align, file, line);
}
void* LabelledCalloc(size_t count, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                     int line);
void* LabelledRealloc(void* ptr, size_t size, size_t align, MemoryLabel label, int32_t options, const char* file,
                      int line);
void LabelledFreeNoExcept(void* ptr, MemoryLabel label) noexcept;
// A temporary block of the thread's stack goes back to it inline; everything else to
// MemoryManager::Deallocate.
inline void LabelledFree(void* ptr, MemoryLabel label)
{
    if (label == kMemLabelTempAlloc) {
        StackAllocator* stack = memoryinternal::t_InlineStack;
        if (stack != nullptr && stack->FreeIfInBlock(ptr))
            return;
    }
    LabelledFreeNoExcept(ptr, label);
}

// Engine callers pass an empty file name and their line.
#define VORLA_MALLOC(label, size) LabelledMalloc((size), (label), 16, "", __LINE__)
#define VORLA_MALLOC_ALIGNED(label, size, align) LabelledMalloc((size), (label), (align), "", __LINE__)
#define VORLA_MALLOC_NULL(label, size)                                                                                 \
    LabelledMallocWithOptions((size), 16, (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define VORLA_CALLOC(label, count, size) LabelledCalloc((count), (size), 16, (label), 0, "", __LINE__)
#define VORLA_REALLOC(label, ptr, size) LabelledRealloc((ptr), (size), 16, (label), 0, "", __LINE__)
#define VORLA_REALLOC_ALIGNED(label, ptr, size, align) LabelledRealloc((ptr), (size), (align), (label), 0, "", __LINE__)
#define VORLA_FREE(label, ptr) LabelledFree((ptr), (label))

// Typed construction on a label: VorlaNew<T>(label, args...) / VorlaDelete(ptr, label).
template <class T, class... Args> T* VorlaNew(MemoryLabel label, Args&&... args)
{
    void* mem = LabelledMalloc(sizeof(T), label, alignof(T) > 16 ? alignof(T) : 16, "", 0);
    // The cast is std::forward, spelled out so that this header needs no <utility>.
    return new (mem) T(static_cast<Args&&>(args)...);
}

template <class T> void VorlaDelete(T* ptr, MemoryLabel label)
{
    if (ptr == nullptr)
        return;
    ptr->~T();
    LabelledFree(const_cast<void*>(static_cast<const void*>(ptr)), label);
}
