// The interface every engine allocator implements. The memory manager allocates,
// frees, asks for ownership and collects statistics through it.
#pragma once

#include <cstddef>
#include <cstdint>

// A statistics counter: changed by one writer at a time (the allocator's owner, or a
// thread holding its lock) and read from any thread, as a memory report does. Every
// access is an untorn relaxed load or store, so neither side needs the other's lock.
template <class T> class AllocatorCounter
{
public:
    explicit AllocatorCounter(T value = 0) : m_Value(value) {}
    operator T() const { return __atomic_load_n(&m_Value, __ATOMIC_RELAXED); }
    AllocatorCounter& operator=(T value)
    {
        __atomic_store_n(&m_Value, value, __ATOMIC_RELAXED);
        return *this;
    }
    AllocatorCounter& operator+=(T delta) { return *this = static_cast<T>(*this + delta); }
    AllocatorCounter& operator-=(T delta) { return *this = static_cast<T>(*this - delta); }
    AllocatorCounter& operator++() { return *this += 1; }
    AllocatorCounter& operator--() { return *this -= 1; }
    void operator++(int) { *this += 1; }
    void operator--(int) { *this -= 1; }
    // For counters that several threads change at once: the previous value.
    T FetchAdd(T delta) { return __atomic_fetch_add(&m_Value, delta, __ATOMIC_RELAXED); }
    // Raises the value to at least `value` (a peak that several threads update).
    void RaiseTo(T value)
    {
        T current = *this;
        while (current < value &&
               !__atomic_compare_exchange_n(&m_Value, &current, value, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
        }
    }

private:
    T m_Value;
};

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();
    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, size_t align) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the pointer when this allocator owns it; returns whether it did.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) const = 0;
    virtual size_t GetPtrSize(const void* ptr) const = 0;
    // Whether the allocator takes part in owner searches.
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_TotalAllocatedBytes; }
    virtual size_t GetReservedMemorySize() const { return m_TotalReservedBytes; }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes; }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingMemoryUsage; }
    virtual int32_t GetNumberOfAllocations() const { return m_NumAllocations; }

    virtual void ThreadInitialize(BaseAllocator* allocator);
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup);

    const char* GetName() const { return m_Name; }
    int32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    void UpdatePeak()
    {
        uint64_t allocated = m_TotalAllocatedBytes;
        if (allocated > m_PeakAllocatedBytes)
            m_PeakAllocatedBytes = allocated;
    }

    const char* m_Name;
    int32_t m_AllocatorIdentifier;
    AllocatorCounter<int32_t> m_NumAllocations;
    AllocatorCounter<uint64_t> m_TotalAllocatedBytes;
    AllocatorCounter<uint64_t> m_TotalReservedBytes;
    AllocatorCounter<uint64_t> m_PeakAllocatedBytes;
    AllocatorCounter<uint64_t> m_BookKeepingMemoryUsage;
};
