// The usual case of PointerTracker's Add and Remove, inline: the thread that owns the
// stripe's bias, the slot the stripe remembers and a budget that covers the change. For
// the heap allocators' hot paths; everything else goes the full way in PointerTracker.cpp.
#pragma once

#include "Runtime/foundation/memory/PointerTracker.h"

namespace pointertracker {
// A thread's presence in the stripes biased towards it: `inside` is set while the thread
// is in one of them (and, briefly, while it tries one). Records outlive their threads: a
// stripe's state names the record its bias is towards, and the record of a thread that
// has ended goes to the next new thread, with those biases.
struct alignas(64) ThreadRecord
{
    int32_t inside;
    ThreadRecord* next;
};
// The record of a thread before it has one: never an owner.
extern ThreadRecord g_NoRecord;
extern constinit thread_local ThreadRecord* t_Record;
// A stripe's state is owner | locked (bit 0), the owner being 0 (no bias yet), kRevoked
// (none for good) or a thread's record.
constexpr uint64_t kUnbiased = 0;
constexpr uint64_t kRevoked = ~uint64_t(1);

constexpr int kRootShift = 25;
// What a stripe is given when its budget runs out, and above what a stripe returns its
// budget (down to the refill) to the headroom: large enough that a thread takes the
// accounting lock once per many blocks, small against the memory of a process.
constexpr int64_t kBudgetRefill = 16 * 1024;
constexpr int64_t kBudgetKept = 2 * kBudgetRefill;

// A slot map's word for the address (bits 24-10) and the bit in it (bits 9-4).
inline uint64_t BitIndex(uintptr_t address)
{
    return (static_cast<uint64_t>(address) >> 4) & 63;
}
inline uint64_t BitOf(uintptr_t address)
{
    return uint64_t(1) << BitIndex(address);
}
inline uint64_t& MapWord(uint64_t* words, uintptr_t address)
{
    // Its byte offset in one mask.
    return *reinterpret_cast<uint64_t*>(reinterpret_cast<char*>(words) + ((address >> 7) & ((uint64_t(1) << 18) - 8)));
}
// A counter changed holding a stripe and read by statistics without it.
template <class T> T LoadCounter(const T& counter)
{
    return __atomic_load_n(&counter, __ATOMIC_RELAXED);
}
template <class T> void StoreCounter(T& counter, T value)
{
    __atomic_store_n(&counter, value, __ATOMIC_RELAXED);
}
} // namespace pointertracker

// The stripe of a root slot (address >> 25: the region's upper half and the slot): the
// slot's low 6 bits, so that the neighbouring slots of a heap (and the thread arenas,
// 64 MiB apart) use different stripes, found with one shift and one mask.
inline PointerTracker::Stripe& PointerTracker::StripeFor(int slot) const
{
    return m_Stripes[static_cast<uint32_t>(slot) & (kStripeCount - 1)];
}

inline PointerTracker::Stripe& PointerTracker::StripeOf(uintptr_t address) const
{
    static_assert(sizeof(Stripe) == kStripeBytes && kStripeBytes == size_t(1) << kStripeBytesShift,
                  "a stripe's byte offset from address bits 25-30");
    const uintptr_t offset =
        (address >> (pointertracker::kRootShift - kStripeBytesShift)) & ((kStripeCount - 1) * kStripeBytes);
    return *reinterpret_cast<Stripe*>(reinterpret_cast<char*>(m_Stripes) + offset);
}

inline bool PointerTracker::EnterAsOwner(Stripe& stripe) const
{
    pointertracker::ThreadRecord* mine = pointertracker::t_Record;
    // Flag, then check the state; a thread that takes the lock issues a process-wide
    // barrier before it reads the owner's flag, so that one of the two sees the other. A
    // holder that revoked the bias while this thread was on its way in changed the state
    // before letting go of the lock.
    __atomic_store_n(&mine->inside, 1, __ATOMIC_RELAXED);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    if (__builtin_expect(__atomic_load_n(&stripe.state, __ATOMIC_ACQUIRE) == reinterpret_cast<uint64_t>(mine), 1))
        return true;
    __atomic_store_n(&mine->inside, 0, __ATOMIC_RELEASE);
    return false;
}

inline void PointerTracker::UnlockStripe(Stripe& stripe)
{
    __atomic_store_n(&stripe.state, __atomic_load_n(&stripe.state, __ATOMIC_RELAXED) & ~uint64_t(1), __ATOMIC_RELEASE);
}

inline void PointerTracker::LeaveStripe(Stripe& stripe, bool owned)
{
    if (owned)
        __atomic_store_n(&pointertracker::t_Record->inside, 0, __ATOMIC_RELEASE);
    else
        UnlockStripe(stripe);
}

// The common case runs straight through: the owner of the stripe's bias, the slot the
// stripe remembers, and a budget that covers an addition or stays below the return
// threshold after a removal (a budget of 0 that grows goes the full way, which marks
// it). The block's bytes are asked of `sizeOf` only once its bit is known (a removal
// then knows the pointer is a recorded block). kDone when it made the change; kUnchanged
// when the map shows the block already there (adding) or not there (removing);
// kFullPath when anything else is the case. In both of the latter nothing changed.
template <bool kAdding, class SizeOf>
__attribute__((always_inline)) inline PointerTracker::StraightResult PointerTracker::Straight(uintptr_t address,
                                                                                              SizeOf sizeOf)
{
    using pointertracker::StoreCounter;
    Stripe& stripe = StripeOf(address);
    pointertracker::ThreadRecord* const mine = pointertracker::t_Record;
    // Flag, then check the state (see EnterAsOwner), the flag's record kept at hand for
    // the way out.
    __atomic_store_n(&mine->inside, 1, __ATOMIC_RELAXED);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    StraightResult result = kFullPath;
    if (__builtin_expect(__atomic_load_n(&stripe.state, __ATOMIC_ACQUIRE) == reinterpret_cast<uint64_t>(mine), 1) &&
        __builtin_expect(stripe.cachedSlotKey == static_cast<uint64_t>(address) >> pointertracker::kRootShift, 1)) {
        SlotMap* const map = stripe.cachedMap;
        uint64_t& word = pointertracker::MapWord(map->words, address);
        const uint64_t bit = pointertracker::BitIndex(address);
        const bool recorded = ((word >> bit) & 1) != 0;
        if (recorded == kAdding) {
            result = kUnchanged;
        } else if (kAdding) {
            // Within the budget: the bytes stay at or below the limit.
            const int64_t after = stripe.bytes + sizeOf();
            if (after <= stripe.limit) {
                word |= uint64_t(1) << bit;
                StoreCounter(map->records, map->records + 1);
                StoreCounter(stripe.bytes, after);
                StoreCounter(stripe.records, stripe.records + 1);
                result = kDone;
            }
        } else {
            // Not below the floor: a marked budget not past the return threshold (or a
            // block without bytes).
            const int64_t after = stripe.bytes - sizeOf();
            if (after >= stripe.floor) {
                word &= ~(uint64_t(1) << bit);
                StoreCounter(map->records, map->records - 1);
                StoreCounter(stripe.bytes, after);
                StoreCounter(stripe.records, stripe.records - 1);
                result = kDone;
            }
        }
    }
    __atomic_store_n(&mine->inside, 0, __ATOMIC_RELEASE);
    return result;
}

__attribute__((always_inline)) inline bool PointerTracker::AddStraight(const void* ptr, uint64_t bytes)
{
    return Straight<true>(reinterpret_cast<uintptr_t>(ptr), [bytes] { return static_cast<int64_t>(bytes); }) == kDone;
}

__attribute__((always_inline)) inline bool PointerTracker::RemoveStraight(const void* ptr, uint64_t bytes)
{
    return Straight<false>(reinterpret_cast<uintptr_t>(ptr), [bytes] { return static_cast<int64_t>(bytes); }) == kDone;
}

template <class SizeOf>
__attribute__((always_inline)) inline PointerTracker::StraightResult
PointerTracker::RemoveStraightIfRecorded(const void* ptr, SizeOf sizeOf)
{
    return Straight<false>(reinterpret_cast<uintptr_t>(ptr), [&sizeOf] { return static_cast<int64_t>(sizeOf()); });
}
