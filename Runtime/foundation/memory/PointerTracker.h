// A record of live blocks at 16-byte granularity, so that ownership of any pointer is
// answered with a fixed walk and never by asking the system heap about memory it may
// not have handed out. An address selects its region by its upper 32 bits (entry 0 is
// the region below 4 GiB), then bits 31-25 a slot of the region's root, bits 24-18 a
// 128-entry node, bits 17-13 a 32-entry node, bits 12-9 one of 16 32-bit words of a leaf
// and bits 8-4 the bit in that word. Nodes count what is recorded beneath them; a node
// whose count returns to zero is freed (a slot's node and one spare of each lower size
// per stripe are kept for reuse, and no longer counted as in use).
//
// Safe from any thread without one global lock: the subtree under each root slot is
// changed under one of 64 striped locks picked by the address's region and slot
// (different heaps and thread arenas land on different slots), with plain memory
// accesses; only making a slot's node or taking a region entry takes the table's lock.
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

    // Records the block at ptr; false when its region cannot be tracked (every entry is
    // taken by regions with live blocks) or a node cannot be had; then nothing changed.
    bool Add(const void* ptr);
    // Removes the record; false when there was none.
    bool Remove(const void* ptr);
    // Whether a live block starts in the pointer's 16-byte granule.
    bool Contains(const void* ptr) const;
    // For statistics (walks over the roots): the blocks recorded, and the bytes of the
    // nodes in use, roots of regions with live blocks included.
    int64_t GetRecordCount() const;
    uint64_t GetNodeBytes() const;

private:
    static constexpr int kStripeCount = 64;
    static constexpr int kRootSlots = 128;

    // A stripe's lock, the bytes of the lower nodes in use under its slots, and one
    // spare empty node of each lower size (a freed node is all zero).
    struct alignas(64) Stripe
    {
        int32_t locked;
        int64_t nodeBytes;
        uint64_t* spare[2];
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
    template <class Visit> void ForEachSlot(Visit visit) const;

    static void Lock(int32_t& word);
    static bool TryLock(int32_t& word);
    static void Unlock(int32_t& word);
    Stripe& StripeFor(uint32_t upper, int slot) const;
    // The node under the root slot for the address, read consistently with the entry's
    // key, or null when there is none (region not in use or slot empty). The caller
    // holds the slot's stripe lock, which keeps a node found this way alive.
    uint64_t* FindSlotNode(uint32_t upper, int slot, int& regionIndex) const;
    // Under the stripe lock: makes the slot's node (taking a region entry) under the
    // table lock. Null when the region cannot be tracked or memory is short.
    uint64_t* CreateSlotNode(uint32_t upper, int slot, int& regionIndex, Stripe& held);
    // Under the table lock: an entry for the region, freeing the empty slot nodes of
    // other regions when no entry is free; -1 when none can be had.
    int ClaimRegion(uint32_t upper, Stripe& held);
    // Under the table lock and the slot's stripe lock: frees an empty slot node.
    void DetachSlotNode(int regionIndex, int slot, uint64_t* node);

    mutable Stripe m_Stripes[kStripeCount];
    int32_t m_TableLock;
    Region m_Regions[kRegionCount];
};
