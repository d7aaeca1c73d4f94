#include "Runtime/foundation/memory/AllocationCounters.h"

// Every set of counters, for the exit of a thread; zero-initialised, so usable before
// static construction.
namespace {
Mutex s_CountersListLock;
AllocationCounters* s_CountersList = nullptr;
} // namespace

struct AllocationCountersSlotRelease
{
    static void Release(int32_t index)
    {
        MutexAutoLock lock(s_CountersListLock);
        for (AllocationCounters* counters = s_CountersList; counters != nullptr; counters = counters->m_Next)
            counters->ReturnBudget(index);
    }
};

namespace {
// Slots are numbered per thread for the whole process, so that a thread has the same
// index in every set of counters; a bit is set while a thread holds its index.
uint64_t s_TakenSlots = 0;

// 0 before the first use, -1 without a slot (all taken, or the thread is exiting),
// otherwise the slot index + 1.
thread_local int32_t t_SlotIndex = 0;

struct SlotRelease
{
    ~SlotRelease()
    {
        const int32_t index = t_SlotIndex - 1;
        // Frees during the rest of the thread's exit count under the lock.
        t_SlotIndex = -1;
        if (index < 0)
            return;
        AllocationCountersSlotRelease::Release(index);
        __atomic_fetch_and(&s_TakenSlots, ~(uint64_t(1) << index), __ATOMIC_RELEASE);
    }
};
thread_local SlotRelease t_SlotRelease;

int32_t ClaimSlot()
{
    uint64_t taken = __atomic_load_n(&s_TakenSlots, __ATOMIC_RELAXED);
    while (taken != ~uint64_t(0)) {
        const int index = __builtin_ctzll(~taken);
        if (__atomic_compare_exchange_n(&s_TakenSlots, &taken, taken | (uint64_t(1) << index), true, __ATOMIC_ACQUIRE,
                                        __ATOMIC_RELAXED)) {
            // The slot's bytes stay: the blocks its earlier holder counted may still be
            // live (its budget went back at that thread's exit).
            (void)&t_SlotRelease;
            return index + 1;
        }
    }
    return -1;
}
} // namespace

static_assert(AllocationCounters::kSlotCount == 64, "one bit of the taken-slot word per slot");

AllocationCounters::AllocationCounters()
    : m_Slots(), m_Shared(), m_Unreserved(0), m_Peak(0), m_Previous(nullptr), m_Next(nullptr)
{
    MutexAutoLock lock(s_CountersListLock);
    m_Next = s_CountersList;
    if (m_Next != nullptr)
        m_Next->m_Previous = this;
    s_CountersList = this;
}

AllocationCounters::~AllocationCounters()
{
    MutexAutoLock lock(s_CountersListLock);
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        s_CountersList = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
}

void AllocationCounters::ReturnBudget(int32_t index)
{
    MutexAutoLock lock(m_Lock);
    Slot& slot = m_Slots[index];
    m_Unreserved += Load(slot.budget);
    Store(slot.budget, 0);
}

int32_t AllocationCounters::ThreadSlotIndex()
{
    int32_t index = t_SlotIndex;
    if (__builtin_expect(index == 0, 0))
        t_SlotIndex = index = ClaimSlot();
    return index - 1;
}

void AllocationCounters::AddSlow(Slot* slot, uint64_t size)
{
    MutexAutoLock lock(m_Lock);
    Slot& target = slot != nullptr ? *slot : m_Shared;
    // What the budget lacks comes from the unreserved rest, and beyond it raises the peak.
    const int64_t missing = static_cast<int64_t>(size) - Load(target.budget);
    if (m_Unreserved >= missing)
        m_Unreserved -= missing;
    else {
        Store(m_Peak, m_Peak + (missing - m_Unreserved));
        m_Unreserved = 0;
    }
    // A thread with a slot takes some headroom along, so that its next allocations
    // need no lock; the peak does not move for it.
    int64_t refill = 0;
    if (slot != nullptr) {
        refill = m_Unreserved < kBudgetKept ? m_Unreserved : kBudgetKept;
        m_Unreserved -= refill;
    }
    Store(target.budget, refill);
    Store(target.bytes, Load(target.bytes) + static_cast<int64_t>(size));
}

void AllocationCounters::RemoveSlow(Slot* slot, uint64_t size)
{
    MutexAutoLock lock(m_Lock);
    if (slot == nullptr) {
        Store(m_Shared.bytes, Load(m_Shared.bytes) - static_cast<int64_t>(size));
        m_Unreserved += static_cast<int64_t>(size);
        return;
    }
    // The freed bytes are already in the slot's budget: keep part, return the rest.
    const int64_t budget = Load(slot->budget);
    m_Unreserved += budget - kBudgetKept;
    Store(slot->budget, kBudgetKept);
}

uint64_t AllocationCounters::GetTotal() const
{
    int64_t total = Load(m_Shared.bytes);
    for (const Slot& slot : m_Slots)
        total += Load(slot.bytes);
    // Slots are read one after another while threads move on: never report below zero.
    return total > 0 ? static_cast<uint64_t>(total) : 0;
}
