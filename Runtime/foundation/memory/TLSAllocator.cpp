#include "Runtime/foundation/memory/TLSAllocator.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/threads/Mutex.h"

// The thread-local slot is process-wide, so only one instance can use it.
__thread StackAllocator* memoryinternal::t_ThreadStack = nullptr;
__thread StackAllocator* memoryinternal::t_InlineStack = nullptr;
using memoryinternal::t_InlineStack;
using memoryinternal::t_ThreadStack;

namespace {
int g_InstanceCount = 0;

// Guards every instance's registry of thread stacks. Statistics read the registered
// stacks under it, and a thread unregisters its stack under it before deleting it, so a
// report from another thread never reads a stack being freed.
Mutex& RegistryMutex()
{
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}
} // namespace

template <class Allocator> TLSAllocator<Allocator>::TLSAllocator(const char* name) : BaseAllocator(name)
{
    for (Allocator*& slot : m_ThreadAllocators)
        slot = nullptr;
    if (++g_InstanceCount > 1)
        ReportLogMessage("Only one instance of the TLS allocator is allowed because of TLS implementation", 0, "",
                         __LINE__, kLogModeError, 0, 0, 0);
}

template <class Allocator> TLSAllocator<Allocator>::~TLSAllocator()
{
    --g_InstanceCount;
}

template <class Allocator> Allocator* TLSAllocator<Allocator>::GetCurrentAllocator() const
{
    return t_ThreadStack;
}

template <class Allocator> void* TLSAllocator<Allocator>::Allocate(size_t size, size_t align)
{
    Allocator* stack = t_ThreadStack;
    return stack != nullptr ? stack->Allocate(size, align) : nullptr;
}

template <class Allocator> void* TLSAllocator<Allocator>::Reallocate(void* ptr, size_t size, size_t align)
{
    Allocator* stack = t_ThreadStack;
    return stack != nullptr ? stack->Reallocate(ptr, size, align) : nullptr;
}

template <class Allocator> void TLSAllocator<Allocator>::Deallocate(void* ptr)
{
    if (Allocator* stack = t_ThreadStack)
        stack->Deallocate(ptr);
}

template <class Allocator> bool TLSAllocator<Allocator>::TryDeallocate(void* ptr)
{
    Allocator* stack = t_ThreadStack;
    return stack != nullptr && stack->TryDeallocate(ptr);
}

template <class Allocator> bool TLSAllocator<Allocator>::Contains(const void* ptr) const
{
    Allocator* stack = t_ThreadStack;
    return stack != nullptr && stack->Contains(ptr);
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetPtrSize(const void* ptr) const
{
    Allocator* stack = t_ThreadStack;
    return stack != nullptr ? stack->GetPtrSize(ptr) : 0;
}

template <class Allocator> bool TLSAllocator<Allocator>::IsAssigned() const
{
    return t_ThreadStack != nullptr;
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetAllocatedMemorySize() const
{
    MutexAutoLock lock(RegistryMutex());
    size_t total = 0;
    for (Allocator* stack : m_ThreadAllocators)
        if (stack != nullptr)
            total += stack->GetAllocatedMemorySize();
    return total;
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetReservedMemorySize() const
{
    MutexAutoLock lock(RegistryMutex());
    size_t total = 0;
    for (Allocator* stack : m_ThreadAllocators)
        if (stack != nullptr)
            total += stack->GetReservedMemorySize();
    return total;
}

template <class Allocator> size_t TLSAllocator<Allocator>::GetBookKeepingMemorySize() const
{
    MutexAutoLock lock(RegistryMutex());
    size_t total = 0;
    for (Allocator* stack : m_ThreadAllocators)
        if (stack != nullptr)
            total += stack->GetBookKeepingMemorySize();
    return total;
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadInitialize(BaseAllocator* allocator)
{
    Allocator* stack = static_cast<Allocator*>(allocator);
    t_ThreadStack = stack;
    // Label 1 goes to the thread stacks from start-up (before the main thread's stack is
    // given) until shut-down (after it is taken back), so the flag holds for the stack's life.
    t_InlineStack = memoryinternal::TempOnThreadStacks() ? stack : nullptr;
    MutexAutoLock lock(RegistryMutex());
    for (Allocator*& slot : m_ThreadAllocators) {
        if (slot == nullptr) {
            slot = stack;
            break;
        }
    }
}

template <class Allocator> void TLSAllocator<Allocator>::ThreadCleanup()
{
    Allocator* stack = t_ThreadStack;
    if (stack == nullptr)
        return;
    t_ThreadStack = nullptr;
    t_InlineStack = nullptr;
    {
        MutexAutoLock lock(RegistryMutex());
        for (Allocator*& slot : m_ThreadAllocators) {
            if (slot == stack)
                slot = nullptr;
        }
    }
    VorlaDelete(stack, kMemLabelManager);
}

template <class Allocator> void TLSAllocator<Allocator>::FrameMaintenance(bool cleanup)
{
    if (Allocator* stack = t_ThreadStack)
        stack->FrameMaintenance(cleanup);
}

template class TLSAllocator<StackAllocator>;
