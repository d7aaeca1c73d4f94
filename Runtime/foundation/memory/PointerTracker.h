// A record of live blocks at 16-byte granularity, so that ownership of any pointer is
// answered with a fixed walk and never by asking the system heap about memory it may
// not have handed out. An address selects its region by its upper 32 bits (entry 0 is
// the region below 4 GiB), then bits 31-25 a slot of the region's root, bits 24-18 a
// 128-entry node, bits 17-13 a 32-entry node, bits 12-9 one of 16 32-bit words of a leaf
// and bits 8-4 the bit in that word. A node left without blocks no longer counts as in
// use and is freed, except a slot's node, up to 256 empty leaves a stripe keeps attached,
// and one spare of each lower size per stripe.
//
// Safe from any thread without one global lock: the subtree under each root slot is
// changed holding one of 64 stripes picked by the address's region and slot (different
// heaps and thread arenas land on different slots), with plain memory accesses; only
// making a slot's node or taking a region entry takes the table's lock. A stripe is
// biased towards the thread that uses it, which then holds it without an atomic
// read-modify-write (see EnterStripe); a thread that ends leaves its biases to the next
// new thread. Each stripe remembers the last leaves it used
// (one per 8 KiB of address space, 64 of them), so that the usual record or removal is
// one compare and one leaf word. Whether a leaf is in use is accounted (in its first
// word, and in the counts of the nodes above it: their children in use) when the stripe
// lets go of it, before it frees empty nodes, and when statistics are asked for, so that
// a block coming and going alone in a leaf changes no node count. Its blocks are counted
// as they come and go, in the stripe's records.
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
    // the region below 4 GiB.
#if VORLA_ADDRESS_SANITIZER || VORLA_THREAD_SANITIZER
    // The sanitizers' heaps spread size classes over many regions.
    static constexpr int kRegionCount = 64;
#else
    static constexpr int kRegionCount = 5;
#endif
    // Bytes of a root and of the nodes of the three lower levels (eight-byte words).
    static constexpr size_t kNodeBytes[4] = {129 * 8, 129 * 8, 33 * 8, 17 * 8};

    PointerTracker();
    ~PointerTracker();
    PointerTracker(const PointerTracker&) = delete;
    PointerTracker& operator=(const PointerTracker&) = delete;

    // Records the block at ptr and counts its bytes; false when its region cannot be
    // tracked (every entry is taken by regions with live blocks) or a node cannot be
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
    // the highest their bytes have been, and the bytes of the nodes in use, roots of
    // regions with live blocks included (under the table lock).
    int64_t GetRecordCount() const;
    uint64_t GetRecordedBytes() const;
    uint64_t GetPeakRecordedBytes() const;
    uint64_t GetNodeBytes() const;

private:
    static constexpr int kStripeCount = 64;
    static constexpr int kRootSlots = 128;
    // Leaves a stripe remembers, picked by the low bits of address >> 13.
    static constexpr int kCachedLeaves = 64;

    // A remembered leaf: address >> 13 of its 8 KiB (0: none) and the leaf.
    struct CachedLeaf
    {
        uint64_t key;
        uint64_t* leaf;
    };
    // A stripe, its first cache line what the usual case reads: its state (bit 0 the
    // lock, the others the record of the thread its bias is towards, see EnterStripe);
    // the empty leaves left attached under its slots; its blocks, their bytes and its
    // limit (bytes it may reach without raising the peak) and floor; the bytes of the
    // lower nodes in use under its slots. Then the leaves it remembers (and whether it ever did); the
    // last root slot it walked (address >> 25, or ~0) with that slot's node and region
    // entry, so that a walk usually starts without the region table; whether its bit in
    // the budget mask is set; one spare empty node of each lower size (a freed node is
    // all zero). Changed while held; the bytes are read by statistics without it.
    struct alignas(64) StripeFields
    {
        uint64_t state;
        int32_t emptyLeaves;
        int64_t records;
        int64_t bytes;
        int64_t limit;
        // The least the bytes may fall to on the straight path: the limit less the return
        // threshold while the budget is marked, else the limit (the full path marks it).
        int64_t floor;
        int64_t nodeBytes;
        alignas(64) CachedLeaf leaves[kCachedLeaves];
        bool remembers;
        uint64_t cachedSlotKey;
        uint64_t* cachedSlotNode;
        int32_t cachedRegion;
        bool budgetMarked;
        uint64_t* spare[2];
        // The thread that held it last without the bias, how many times in a row, how
        // often its bias was revoked, and holds by other threads since it was given.
        uint64_t lastHolder;
        int32_t streak;
        int32_t revocations;
        int32_t foreignHolds;
    };
    // A stripe fills a power-of-two size, so that the fast path finds it with a shift.
    static constexpr size_t kStripeBytes = 2048;
    static constexpr int kStripeBytesShift = 11;
    struct Stripe : StripeFields
    {
        char padding[kStripeBytes - sizeof(StripeFields)];
    };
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
        int32_t attachedSlots; // slots with a node; under the table lock
        uint64_t* slots[kRootSlots];
    };
    class Walk;
    // Holding the stripe: accounts a remembered leaf as in use or not, as it is; and all
    // the stripe remembers.
    void Reconcile(Stripe& stripe, const CachedLeaf& entry) const;
    void ReconcileAll(Stripe& stripe) const;
    // Holding each stripe that remembers leaves in turn: accounts them (for statistics).
    void ReconcileRemembered() const;
    static uint64_t* TakeSpareNode(Stripe& stripe, int level);
    static void GiveSpareNode(Stripe& stripe, int level, uint64_t* node);
    static void ForgetLeaf(Stripe& stripe, const uint64_t* leaf, int second, int index);
    static int FreeEmptyNodes(Stripe& stripe, uint64_t* first);
    void SweepEmptyNodes(Stripe& stripe) const;
    // Add and Remove: their straight path, and the full one.
    template <bool kAdding, class SizeOf> StraightResult Straight(uintptr_t address, SizeOf sizeOf);
    __attribute__((noinline)) bool AddFully(uintptr_t address, int64_t size);
    // With sizeOf, the bytes are read by it once the block's record is found.
    __attribute__((noinline)) bool RemoveFully(uintptr_t address, int64_t size,
                                               size_t (*sizeOf)(const void*) = nullptr);
    // Holding the stripe: the address's leaf, from the remembered leaves or a walk (which
    // is then remembered, in place of the leaf remembered there); when `make`, made with
    // the nodes it lacks. Null when it is missing or cannot be made.
    uint64_t* LeafFor(Stripe& stripe, uintptr_t address, bool make) const;
    // Holding the walk's stripe: makes the nodes the address lacks down to its leaf.
    uint64_t* MakePath(Walk& walk) const;

    static void Lock(int32_t& word)
    {
        if (__builtin_expect(__atomic_exchange_n(&word, 1, __ATOMIC_ACQUIRE) != 0, 0))
            LockSlow(word);
    }
    static void LockSlow(int32_t& word);
    static void Unlock(int32_t& word);
    inline Stripe& StripeFor(uint32_t upper, int slot) const;
    inline Stripe& StripeOf(uintptr_t address) const;
    static inline CachedLeaf& CacheEntry(Stripe& stripe, uintptr_t address);
    // The node under the root slot for the address, read consistently with the entry's
    // key, or null when there is none (region not in use or slot empty). The caller
    // holds the slot's stripe, which keeps a node found this way alive.
    uint64_t* FindSlotNode(uint32_t upper, int slot, int& regionIndex) const;
    // Holding the stripe: makes the slot's node (taking a region entry) under the table
    // lock. Null when the region cannot be tracked or memory is short.
    uint64_t* CreateSlotNode(uint32_t upper, int slot, int& regionIndex, Stripe& held) const;
    // Under the table lock: an entry for the region, freeing the empty slot nodes of
    // other regions when no entry is free; -1 when none can be had.
    int ClaimRegion(uint32_t upper, Stripe& held) const;
    // Under the table lock, holding the slot's stripe: frees an empty slot node.
    void DetachSlotNode(int regionIndex, int slot, uint64_t* node) const;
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
