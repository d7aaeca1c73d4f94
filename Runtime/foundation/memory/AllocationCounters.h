// The allocated bytes and their peak for an allocator that many threads use at once,
// without a counter that every allocation of every thread changes. Each thread counts
// into a slot of its own (summed when the total is asked for) and holds a budget: bytes
// below the peak it may allocate without looking further. The slots' bytes plus their
// budgets plus the unreserved rest always equal the peak, so an allocation that fits in
// the thread's budget cannot make a new peak; only one that does not takes the lock,
// takes more budget from the rest and raises the peak by what is still missing. With
// one thread allocating the peak is exact; with several it can lie above the true one
// by at most the budgets the other running threads keep (a few tens of KB each).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/threads/Mutex.h"

class AllocationCounters
{
public:
    AllocationCounters();
    ~AllocationCounters();
    AllocationCounters(const AllocationCounters&) = delete;
    AllocationCounters& operator=(const AllocationCounters&) = delete;

    void Add(uint64_t size)
    {
        Slot* slot = ThreadSlot();
        if (slot != nullptr) {
            const int64_t budget = Load(slot->budget);
            if (budget >= static_cast<int64_t>(size)) {
                Store(slot->budget, budget - static_cast<int64_t>(size));
                Store(slot->bytes, Load(slot->bytes) + static_cast<int64_t>(size));
                return;
            }
        }
        AddSlow(slot, size);
    }
    void Remove(uint64_t size)
    {
        Slot* slot = ThreadSlot();
        if (slot != nullptr) {
            const int64_t budget = Load(slot->budget) + static_cast<int64_t>(size);
            Store(slot->bytes, Load(slot->bytes) - static_cast<int64_t>(size));
            Store(slot->budget, budget);
            if (budget <= kMaxBudget)
                return;
        }
        RemoveSlow(slot, size);
    }
    uint64_t GetTotal() const;
    uint64_t GetPeak() const { return static_cast<uint64_t>(Load(m_Peak)); }

    // Threads with a slot of their own; the others count under the lock.
    static constexpr int kSlotCount = 64;

private:
    struct alignas(64) Slot
    {
        int64_t bytes;
        int64_t budget;
    };
    static constexpr int64_t kMaxBudget = 64 * 1024;
    static constexpr int64_t kBudgetKept = 32 * 1024;

    // Written only by the thread that holds the slot, read by anyone.
    static int64_t Load(const int64_t& value) { return __atomic_load_n(&value, __ATOMIC_RELAXED); }
    static void Store(int64_t& value, int64_t v) { __atomic_store_n(&value, v, __ATOMIC_RELAXED); }

    // The calling thread's slot, claimed on first use; null when every slot is taken
    // or the thread is exiting.
    Slot* ThreadSlot()
    {
        const int32_t index = ThreadSlotIndex();
        return index >= 0 ? &m_Slots[index] : nullptr;
    }
    static int32_t ThreadSlotIndex();
    void AddSlow(Slot* slot, uint64_t size);
    void RemoveSlow(Slot* slot, uint64_t size);
    // At thread exit: the budget of the thread's slot, in every set of counters, goes
    // back to the unreserved rest, so that it does not sit unused above the peak.
    friend struct AllocationCountersSlotRelease;
    void ReturnBudget(int32_t index);

    Slot m_Slots[kSlotCount];
    // For threads without a slot; changed under the lock.
    Slot m_Shared;
    Mutex m_Lock;
    int64_t m_Unreserved; // under the lock
    int64_t m_Peak;       // written under the lock
    // Every set of counters, for the exit of a thread.
    AllocationCounters* m_Previous;
    AllocationCounters* m_Next;
};
