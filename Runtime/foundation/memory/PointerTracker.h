// A record of live blocks at 16-byte granularity, so that ownership of any pointer is
// answered with a fixed walk and never by asking the system heap about memory it may
// not have handed out. An address selects its region by its upper 32 bits (entry 0 is
// the region below 4 GiB), then bits 31-25 a slot of the region's root; the slot's map
// holds one bit for each 16 bytes of its 32 MiB (bits 24-10 pick its 64-bit word, bits
// 9-4 the bit), so that a record or a test is one word of the map once the slot is
// known. A map counts the blocks it records; one left without blocks stays attached (a
// block coming and going alone under a slot does not make it again) and counts as
// bookkeeping only while it records blocks. Empty maps are freed when a region entry is
// wanted for a new region, and with the tracker. A map is taken zeroed from the system
// heap, which hands such a size out as fresh pages: only the pages of the address space
// the blocks use are ever touched.
//
// Safe from any thread without one global lock: the map under each root slot is
// changed holding one of 64 stripes picked by the address's region and slot (different
// heaps and thread arenas land on different slots), with plain memory accesses; only
// making a slot's map or taking a region entry takes the table's lock. A stripe is
// biased towards the thread that uses it, which then holds it without an atomic
// read-modify-write (see EnterStripe); a thread that ends leaves its biases to the next
// new thread. Each stripe remembers the last slot it used with its map, so that the
// usual record or removal is one compare and one map word.
//
// The tracker also counts the bytes of the recorded blocks, exactly, and their peak,
// without a counter that every thread changes: each stripe counts its own blocks' bytes
// under its lock, beside a limit up to which they may grow without raising the peak (its
// budget is the limit less its bytes). The peak is always the live bytes plus the unused
// budgets plus a shared headroom; only a stripe whose budget runs out takes the
// accounting lock, to draw on the headroom, to take back the other stripes' budgets, and
// only when all of that is not enough, to raise the peak by what is missing, which is
// then exactly the live bytes.
#pragma once

#include "Runtime/foundation/utility/Sanitizers.h"
#include <cstddef>
#include <cstdint>

class PointerTracker
{
public:
    // Distinct upper address halves (4 GiB regions) that can be tracked, entry 0 being
    // the region below 4 GiB. A 64-bit Linux process's heap blocks come from the brk heap
    // and from thread arenas and large mappings placed among the GL driver's and the
    // threads' reservations, at random: those span two to five halves and more; the
    // sanitizers' heaps spread size classes over many regions too. Lookups scan the
    // entries in the order they were taken, so unused ones cost nothing.
    static constexpr int kRegionCount = 64;
    // Bytes of a region's root and of a slot's map (its count, padded to a cache line,
    // and one bit per 16 bytes of the slot's 32 MiB).
    static constexpr size_t kRootBytes = 129 * 8;
    static constexpr size_t kMapWords = (size_t(1) << 25) / 16 / 64;
    static constexpr size_t kMapBytes = 64 + kMapWords * 8;

    PointerTracker();
    ~PointerTracker();
    PointerTracker(const PointerTracker&) = delete;
    PointerTracker& operator=(const PointerTracker&) = delete;

    // Records the block at ptr and counts its bytes; false when its region cannot be
    // tracked (every entry is taken by regions with live blocks) or a map cannot be
    // had; then nothing changed. A block already recorded is not counted again.
    bool Add(const void* ptr, uint64_t bytes = 0);
    // Removes the record and its bytes (those given to Add); false when there was none.
    bool Remove(const void* ptr, uint64_t bytes = 0);
    // The usual case of Add and Remove alone, inline, for the callers that include
    // PointerTrackerInline.h (the heap allocators' hot paths): true when it did the
    // change; otherwise nothing changed, and Add or Remove does it.
    inline bool AddStraight(const void* ptr, uint64_t bytes);
    inline bool RemoveStraight(const void* ptr, uint64_t bytes);
    // What the usual case found: it made the change; the block's record is already as
    // asked (present when adding, absent when removing); or the full path must decide.
    enum StraightResult
    {
        kDone,
        kUnchanged,
        kFullPath,
    };
    // The usual case of removing a block that may not be recorded at all (an ownership
    // test and a removal in one): its bytes are asked of sizeOf() only once the record
    // is found, so that a pointer the tracker does not know is never read.
    template <class SizeOf> inline StraightResult RemoveStraightIfRecorded(const void* ptr, SizeOf sizeOf);
    // Add, Remove and the removal of a block that may not be recorded (its bytes read by
    // sizeOf(ptr) only once its record is found) the full way, for callers whose usual
    // case just failed.
    bool AddSlowly(const void* ptr, uint64_t bytes);
    bool RemoveSlowly(const void* ptr, uint64_t bytes);
    bool RemoveIfRecordedSlowly(const void* ptr, size_t (*sizeOf)(const void*));
    // Whether a live block starts in the pointer's 16-byte granule.
    bool Contains(const void* ptr) const;
    // For statistics, without holding any stripe: the blocks recorded, their bytes and
    // the highest their bytes have been, and the bytes of the maps that record blocks
    // with the roots of their regions (under the table lock).
    int64_t GetRecordCount() const;
    uint64_t GetRecordedBytes() const;
    uint64_t GetPeakRecordedBytes() const;
    uint64_t GetNodeBytes() const;

private:
    static constexpr int kStripeCount = 64;
    static constexpr int kRootSlots = 128;

    // A slot's map: the blocks it records (changed holding the slot's stripe, read by
    // statistics without it), then a bit for every 16 bytes of the slot.
    struct SlotMap
    {
        int64_t records;
        int64_t unused[7];
        uint64_t words[kMapWords];
    };
    static_assert(sizeof(SlotMap) == kMapBytes, "a map is its count's line and its words");
    // A stripe, its first cache line all the usual case reads and changes: its state
    // (bit 0 the lock, the others the record of the thread its bias is towards, see
    // EnterStripe); the last root slot it used (address >> 25, or ~0) and that slot's
    // map; its blocks, their bytes, its limit (bytes it may reach without raising the
    // peak) and floor. Then whether its bit in the budget mask is set; and the thread that held it last without the
    // bias, how many times in a row, how often its bias was revoked, and holds by other threads since it was given.
    // Changed while held; the blocks and bytes are read by statistics without it.
    struct alignas(128) Stripe
    {
        uint64_t state;
        uint64_t cachedSlotKey;
        SlotMap* cachedMap;
        int64_t records;
        int64_t bytes;
        int64_t limit;
        // The least the bytes may fall to on the straight path: the limit less the return
        // threshold while the budget is marked, else the limit (the full path marks it).
        int64_t floor;
        bool budgetMarked;
        uint64_t lastHolder;
        int32_t streak;
        int32_t revocations;
        int32_t foreignHolds;
    };
    // A stripe fills a power-of-two size, so that the fast path finds it with a shift.
    static constexpr size_t kStripeBytes = 128;
    static constexpr int kStripeBytesShift = 7;
    // The accounting shared by the stripes, under its lock (taken before any stripe
    // lock): the headroom below the peak that no stripe holds, the peak, and a bit for
    // every stripe that may hold a budget (a clear bit means a budget of 0).
    struct alignas(64) Accounting
    {
        int32_t locked;
        int64_t headroom;
        uint64_t peak;
        uint64_t budgetMask;
    };
    struct Region
    {
        // Bits 0-31 the upper address half, bit 32 set while in use, bits 33-63 a
        // generation that changes whenever the entry is released.
        uint64_t key;
        int32_t attachedSlots; // slots with a map; under the table lock
        SlotMap* slots[kRootSlots];
    };
    // Add and Remove: their straight path, and the full one.
    template <bool kAdding, class SizeOf> StraightResult Straight(uintptr_t address, SizeOf sizeOf);
    __attribute__((noinline)) bool AddFully(uintptr_t address, int64_t size);
    // With sizeOf, the bytes are read by it once the block's record is found.
    __attribute__((noinline)) bool RemoveFully(uintptr_t address, int64_t size,
                                               size_t (*sizeOf)(const void*) = nullptr);
    // Holding the stripe: the address's slot map, the one the stripe remembers or found
    // in the region table (and then remembered); when `make`, made when it is missing.
    // Null when it is missing or cannot be made.
    SlotMap* MapFor(Stripe& stripe, uintptr_t address, bool make) const;

    static void Lock(int32_t& word)
    {
        if (__builtin_expect(__atomic_exchange_n(&word, 1, __ATOMIC_ACQUIRE) != 0, 0))
            LockSlow(word);
    }
    static void LockSlow(int32_t& word);
    static void Unlock(int32_t& word);
    inline Stripe& StripeFor(int slot) const;
    inline Stripe& StripeOf(uintptr_t address) const;
    // The map under the root slot for the address, read consistently with the entry's
    // key, or null when there is none (region not in use or slot empty). The caller
    // holds the slot's stripe, which keeps a map found this way alive.
    SlotMap* FindSlotMap(uint32_t upper, int slot, int& regionIndex) const;
    // Holding the stripe: makes the slot's map (taking a region entry) under the table
    // lock. Null when the region cannot be tracked or memory is short.
    SlotMap* CreateSlotMap(uint32_t upper, int slot, int& regionIndex, Stripe& held) const;
    // Under the table lock: an entry for the region, freeing the empty slot maps of
    // other regions when no entry is free; -1 when none can be had.
    int ClaimRegion(uint32_t upper, Stripe& held) const;
    // Under the table lock, holding the slot's stripe: frees an empty slot map.
    void DetachSlotMap(int regionIndex, int slot, SlotMap* map) const;
    // Holding the stripe: marks its budget in the mask when it is not 0.
    void MarkBudget(Stripe& stripe);
    // Holding the stripe, after its limit or mark changed: its floor again.
    static void UpdateFloor(Stripe& stripe);
    // Counts bytes the stripe's budget could not cover, and gives it a new budget; takes
    // the accounting lock and the stripe (not held by the caller).
    void ChargeSlow(Stripe& stripe, int64_t bytes);
    // Returns the part of a large budget beyond the refill to the headroom.
    void ReturnBudget(Stripe& stripe);
    // Under the accounting lock: takes every budget but the holder's; their sum.
    int64_t TakeBudgets(const Stripe& held);

    // Holding a stripe. A stripe is biased towards a thread that uses it: that thread
    // enters by flagging itself inside (in its record) and checking that the state still
    // names it and the lock is free, with no atomic read-modify-write; any other thread
    // takes the lock and waits out the owner after a process-wide memory barrier, and
    // revokes the bias when it does so often. True when entered as the owner (leave with
    // the same value). The flag stands for all of a thread's stripes: a thread inside a
    // stripe as its owner enters no other as its owner and waits for no stripe's lock.
    bool EnterStripe(Stripe& stripe) const;
    inline bool EnterAsOwner(Stripe& stripe) const;
    void EnterStripeLocked(Stripe& stripe, bool keepBias) const;
    // For holders of the table lock: never waits.
    bool TryEnterStripe(Stripe& stripe) const;
    static inline void LeaveStripe(Stripe& stripe, bool owned);
    static void LockStripe(Stripe& stripe);
    static inline void UnlockStripe(Stripe& stripe);
    // With the stripe's lock held: waits until another thread that owns the bias is not
    // inside; false when it still is and `wait` is false.
    static bool WaitOutOwner(Stripe& stripe, bool wait);

    mutable Stripe m_Stripes[kStripeCount];
    Accounting m_Accounting;
    mutable int32_t m_TableLock;
    mutable Region m_Regions[kRegionCount];
};
