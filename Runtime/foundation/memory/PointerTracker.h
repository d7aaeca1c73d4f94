// A record of live blocks at 16-byte granularity, so that ownership of any pointer is
// answered with a fixed walk and never by asking the system heap about memory it may
// not have handed out. An address selects its region by its upper 32 bits (entry 0 is
// the region below 4 GiB), then bits 31-25 a slot of the region's root, bits 24-18 a
// 128-entry node, bits 17-13 a 32-entry node, bits 12-9 one of 16 32-bit words of a leaf
// and bits 8-4 the bit in that word. Nodes count what is recorded beneath them and are
// freed when that returns to zero.
//
// Safe from any thread without one global lock: the subtree under each root slot is
// changed under one of 64 striped locks picked by the address's region and slot
// (different heaps and thread arenas land on different slots), and only creating or
// freeing a root slot's node takes the region table's lock.
#pragma once

#include <cstddef>
#include <cstdint>

class PointerTracker
{
public:
    // Distinct upper address halves (4 GiB regions) that can be tracked, entry 0 being
    // the region below 4 GiB.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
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
    // taken by other regions) or a node cannot be had, in which case nothing changed.
    bool Add(const void* ptr);
    // Removes the record; false when there was none.
    bool Remove(const void* ptr);
    // Whether a live block starts in the pointer's 16-byte granule.
    bool Contains(const void* ptr) const;
    // The number of blocks recorded (a walk over the roots, for statistics).
    int64_t GetRecordCount() const;
    // Bytes of the nodes in use (roots of used regions included).
    uint64_t GetNodeBytes() const
    {
        return __atomic_load_n(&m_NodeBytes, __ATOMIC_RELAXED);
    }

private:
    static constexpr int kStripeCount = 64;
    static constexpr int kRootSlots = 128;

    // A stripe's lock and one spare empty node of each lower size (a freed node is all
    // zero), so that a block coming and going alone in a leaf does not take and return
    // two nodes each time. Spares are not counted as nodes in use.
    struct alignas(64) Stripe
    {
        int32_t locked;
        uint64_t* spare[2];
    };
    struct Region
    {
        // Bits 0-31 the upper address half, bit 32 set while in use, bits 33-63 a
        // generation that changes whenever the entry is released.
        uint64_t key;
        int32_t usedSlots; // under the table lock
        uint64_t* slots[kRootSlots];
    };
    class Walk;

    static void Lock(int32_t& word);
    static void Unlock(int32_t& word);
    Stripe& StripeFor(uint32_t upper, int slot) const;
    // The node under the root slot for the address, read consistently with the entry's
    // key, or null when there is none (region not in use or slot empty). The caller
    // holds the slot's stripe lock, which keeps a node found this way alive.
    uint64_t* FindSlotNode(uint32_t upper, int slot, int& regionIndex) const;
    // Under the stripe lock: creates the slot's node (and takes a region entry) under
    // the table lock. Null when the region cannot be tracked or memory is short.
    uint64_t* CreateSlotNode(uint32_t upper, int slot, int& regionIndex);
    void FreeSlotNode(int regionIndex, int slot, uint64_t* node);
    void AddNodeBytes(int64_t delta)
    {
        __atomic_fetch_add(&m_NodeBytes, static_cast<uint64_t>(delta), __ATOMIC_RELAXED);
    }

    mutable Stripe m_Stripes[kStripeCount];
    int32_t m_TableLock;
    uint64_t m_NodeBytes;
    Region m_Regions[kRegionCount];
};
