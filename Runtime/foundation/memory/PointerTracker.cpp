#include "Runtime/foundation/memory/PointerTracker.h"

#include <sched.h>

#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
constexpr uint64_t kInUse = uint64_t(1) << 32;
constexpr uint64_t kGenerationStep = uint64_t(1) << 33;

// Levels below the root: shift and index bits of each.
struct Level
{
    int shift;
    int bits;
};
constexpr Level kLevels[3] = {{18, 7}, {13, 5}, {9, 4}};
constexpr int kRootShift = 25;

int ChildIndex(uintptr_t address, int level)
{
    return static_cast<int>((address >> kLevels[level].shift) & ((1u << kLevels[level].bits) - 1));
}
int RootSlot(uintptr_t address)
{
    return static_cast<int>((address >> kRootShift) & 127);
}
uint32_t UpperOf(uintptr_t address)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
}
uint64_t* Child(uint64_t* node, int index)
{
    return reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(node[1 + index]));
}
uint64_t LoadKey(const uint64_t& key)
{
    return __atomic_load_n(&key, __ATOMIC_ACQUIRE);
}
} // namespace

constexpr size_t PointerTracker::kNodeBytes[4];

void PointerTracker::Lock(int32_t& word)
{
    for (int spins = 0;; ++spins) {
        if (__atomic_load_n(&word, __ATOMIC_RELAXED) == 0 && !__atomic_exchange_n(&word, 1, __ATOMIC_ACQUIRE))
            return;
        if (spins < 64)
            ProcessorYield();
        else
            sched_yield();
    }
}

bool PointerTracker::TryLock(int32_t& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED) == 0 && !__atomic_exchange_n(&word, 1, __ATOMIC_ACQUIRE);
}

void PointerTracker::Unlock(int32_t& word)
{
    __atomic_store_n(&word, 0, __ATOMIC_RELEASE);
}

PointerTracker::PointerTracker() : m_Stripes(), m_TableLock(0)
{
    for (Region& region : m_Regions) {
        region.key = 0;
        region.attachedSlots = 0;
        for (uint64_t*& slot : region.slots)
            slot = nullptr;
    }
}

PointerTracker::~PointerTracker()
{
    for (Stripe& stripe : m_Stripes)
        for (uint64_t* spare : stripe.spare)
            LowLevelAllocator::Free(spare);
    for (Region& region : m_Regions) {
        for (uint64_t* first : region.slots) {
            if (first == nullptr)
                continue;
            for (int i = 0; i < (1 << kLevels[0].bits); ++i) {
                uint64_t* second = Child(first, i);
                if (second == nullptr)
                    continue;
                for (int j = 0; j < (1 << kLevels[1].bits); ++j)
                    LowLevelAllocator::Free(Child(second, j));
                LowLevelAllocator::Free(second);
            }
            LowLevelAllocator::Free(first);
        }
    }
}

PointerTracker::Stripe& PointerTracker::StripeFor(uint32_t upper, int slot) const
{
    return m_Stripes[(upper * 0x9E3779B1u + static_cast<uint32_t>(slot)) % kStripeCount];
}

uint64_t* PointerTracker::FindSlotNode(uint32_t upper, int slot, int& regionIndex) const
{
    regionIndex = -1;
    const int first = upper == 0 ? 0 : 1;
    const int last = upper == 0 ? 1 : kRegionCount;
    for (int i = first; i < last; ++i) {
        const Region& region = m_Regions[i];
        uint64_t key = LoadKey(region.key);
        if ((key & kInUse) == 0 || static_cast<uint32_t>(key) != upper)
            continue;
        uint64_t* node = __atomic_load_n(&region.slots[slot], __ATOMIC_ACQUIRE);
        // Unchanged key: the entry was not released in between, so the node (if any)
        // belongs to this region.
        if (LoadKey(region.key) != key)
            return nullptr;
        regionIndex = i;
        return node;
    }
    return nullptr;
}

// Region entries change under the table lock. A slot's node that becomes empty stays
// attached, so that a block coming and going alone under a root slot does not rebuild
// it each time; empty slot nodes are freed when an entry is wanted for a new region,
// and with the tracker.
int PointerTracker::ClaimRegion(uint32_t upper, Stripe& held)
{
    const int first = upper == 0 ? 0 : 1;
    const int last = upper == 0 ? 1 : kRegionCount;
    int free = -1;
    for (int i = first; i < last && free < 0; ++i)
        if ((m_Regions[i].key & kInUse) == 0)
            free = i;
    for (int i = first; i < last && free < 0; ++i) {
        // Free the empty nodes whose stripe can be had without waiting (waiting here,
        // under the table lock, could deadlock); an entry left without nodes is free.
        Region& region = m_Regions[i];
        const uint32_t owner = static_cast<uint32_t>(region.key);
        for (int slot = 0; slot < kRootSlots && region.attachedSlots != 0; ++slot) {
            uint64_t* node = region.slots[slot];
            if (node == nullptr)
                continue;
            Stripe& stripe = StripeFor(owner, slot);
            const bool mine = &stripe == &held;
            if (!mine && !TryLock(stripe.locked))
                continue;
            if (node[0] == 0)
                DetachSlotNode(i, slot, node);
            if (!mine)
                Unlock(stripe.locked);
        }
        if ((region.key & kInUse) == 0)
            free = i;
    }
    if (free >= 0) {
        Region& region = m_Regions[free];
        __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) | kInUse | upper, __ATOMIC_RELEASE);
    }
    return free;
}

uint64_t* PointerTracker::CreateSlotNode(uint32_t upper, int slot, int& regionIndex, Stripe& held)
{
    Lock(m_TableLock);
    uint64_t* node = FindSlotNode(upper, slot, regionIndex);
    if (node == nullptr && regionIndex < 0)
        regionIndex = ClaimRegion(upper, held);
    if (node == nullptr && regionIndex >= 0) {
        Region& region = m_Regions[regionIndex];
        node = static_cast<uint64_t*>(LowLevelAllocator::Calloc(kNodeBytes[1] / 8, 8));
        if (node != nullptr) {
            __atomic_store_n(&region.slots[slot], node, __ATOMIC_RELEASE);
            region.attachedSlots++;
        } else if (region.attachedSlots == 0) {
            __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) + kGenerationStep, __ATOMIC_RELEASE);
            regionIndex = -1;
        }
    }
    Unlock(m_TableLock);
    return node;
}

void PointerTracker::DetachSlotNode(int regionIndex, int slot, uint64_t* node)
{
    Region& region = m_Regions[regionIndex];
    __atomic_store_n(&region.slots[slot], static_cast<uint64_t*>(nullptr), __ATOMIC_RELEASE);
    // The last node gone frees the entry; a new generation tells lock-free readers.
    if (--region.attachedSlots == 0)
        __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) + kGenerationStep, __ATOMIC_RELEASE);
    LowLevelAllocator::Free(node);
}

// The start of every operation: the address's region and root slot, the slot's stripe
// lock held for the walk, and the slot's node when there is one.
class PointerTracker::Walk
{
public:
    Walk(const PointerTracker& tracker, const void* ptr)
        : address(reinterpret_cast<uintptr_t>(ptr)), upper(UpperOf(address)), slot(RootSlot(address)),
          stripe(tracker.StripeFor(upper, slot))
    {
        Lock(stripe.locked);
        first = tracker.FindSlotNode(upper, slot, regionIndex);
    }
    ~Walk() { Unlock(stripe.locked); }
    // The stripe's count of node bytes in use (read by statistics without the lock).
    void AddNodeBytes(int64_t delta)
    {
        __atomic_store_n(&stripe.nodeBytes, __atomic_load_n(&stripe.nodeBytes, __ATOMIC_RELAXED) + delta,
                         __ATOMIC_RELAXED);
    }
    // A zeroed node of a lower level (1: 33 words, 2: the leaf), or null.
    uint64_t* TakeNode(int level)
    {
        uint64_t*& spare = stripe.spare[level - 1];
        uint64_t* node = spare;
        spare = nullptr;
        return node != nullptr ? node : static_cast<uint64_t*>(LowLevelAllocator::Calloc(kNodeBytes[level + 1] / 8, 8));
    }
    // A node of a lower level that has become empty (all zero).
    void GiveNode(int level, uint64_t* node)
    {
        uint64_t*& spare = stripe.spare[level - 1];
        if (spare == nullptr)
            spare = node;
        else
            LowLevelAllocator::Free(node);
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    const uintptr_t address;
    const uint32_t upper;
    const int slot;
    int regionIndex;
    uint64_t* first;

    Stripe& stripe;
};

bool PointerTracker::Add(const void* ptr)
{
    Walk walk(*this, ptr);
    const uintptr_t address = walk.address;
    uint64_t* path[3] = {walk.first, nullptr, nullptr};
    if (path[0] == nullptr &&
        (path[0] = CreateSlotNode(walk.upper, walk.slot, walk.regionIndex, walk.stripe)) == nullptr)
        return false;
    // The lower nodes are made first, so that a failure changes nothing but them.
    bool created[3] = {path[0][0] == 0, false, false};
    for (int level = 0; level < 2; ++level) {
        uint64_t& word = path[level][1 + ChildIndex(address, level)];
        if (word == 0) {
            void* node = walk.TakeNode(level + 1);
            if (node == nullptr) {
                for (int i = level; i >= 1; --i)
                    if (created[i]) {
                        path[i - 1][1 + ChildIndex(address, i - 1)] = 0;
                        walk.GiveNode(i, path[i]);
                    }
                return false;
            }
            word = reinterpret_cast<uintptr_t>(node);
            created[level + 1] = true;
        }
        path[level + 1] = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(word));
    }
    uint64_t& bits = path[2][1 + ChildIndex(address, 2)];
    const uint64_t bit = uint64_t(1) << ((address >> 4) & 31);
    if ((bits & bit) != 0)
        return true; // already recorded
    bits |= bit;
    int64_t madeBytes = 0;
    for (int level = 0; level < 3; ++level)
        if (created[level])
            madeBytes += static_cast<int64_t>(kNodeBytes[level + 1]);
    walk.AddNodeBytes(madeBytes);
    for (uint64_t* node : path)
        node[0]++;
    return true;
}

bool PointerTracker::Remove(const void* ptr)
{
    Walk walk(*this, ptr);
    const uintptr_t address = walk.address;
    uint64_t* path[3] = {walk.first, nullptr, nullptr};
    if (path[0] == nullptr || path[0][0] == 0)
        return false;
    for (int level = 0; level < 2; ++level)
        if ((path[level + 1] = Child(path[level], ChildIndex(address, level))) == nullptr)
            return false;
    uint64_t& bits = path[2][1 + ChildIndex(address, 2)];
    const uint64_t bit = uint64_t(1) << ((address >> 4) & 31);
    if ((bits & bit) == 0)
        return false;
    bits &= ~bit;
    // Bottom up: counts drop, empty nodes go (the slot's node stays attached, empty).
    int64_t freedBytes = 0;
    for (int level = 2; level >= 0; --level) {
        if (--path[level][0] != 0) {
            for (int above = level - 1; above >= 0; --above)
                path[above][0]--;
            break;
        }
        freedBytes += static_cast<int64_t>(kNodeBytes[level + 1]);
        if (level > 0) {
            path[level - 1][1 + ChildIndex(address, level - 1)] = 0;
            walk.GiveNode(level, path[level]);
        }
    }
    walk.AddNodeBytes(-freedBytes);
    return true;
}

bool PointerTracker::Contains(const void* ptr) const
{
    Walk walk(*this, ptr);
    const uintptr_t address = walk.address;
    uint64_t* node = walk.first;
    for (int level = 0; node != nullptr && level < 2; ++level)
        node = Child(node, ChildIndex(address, level));
    return node != nullptr && ((node[1 + ChildIndex(address, 2)] >> ((address >> 4) & 31)) & 1) != 0;
}

template <class Visit> void PointerTracker::ForEachSlot(Visit visit) const
{
    for (const Region& region : m_Regions) {
        uint64_t key = LoadKey(region.key);
        if ((key & kInUse) == 0)
            continue;
        const uint32_t upper = static_cast<uint32_t>(key);
        for (int slot = 0; slot < kRootSlots; ++slot) {
            const uintptr_t address =
                (static_cast<uintptr_t>(upper) << 32) | (static_cast<uintptr_t>(slot) << kRootShift);
            Walk walk(*this, reinterpret_cast<const void*>(address));
            visit(region, walk.first != nullptr ? static_cast<int64_t>(walk.first[0]) : 0);
        }
    }
}

int64_t PointerTracker::GetRecordCount() const
{
    int64_t count = 0;
    ForEachSlot([&count](const Region&, int64_t blocks) { count += blocks; });
    return count;
}

uint64_t PointerTracker::GetNodeBytes() const
{
    int64_t bytes = 0;
    for (const Stripe& stripe : m_Stripes)
        bytes += __atomic_load_n(&stripe.nodeBytes, __ATOMIC_RELAXED);
    // A root counts while its region records blocks.
    const Region* counted = nullptr;
    ForEachSlot([&](const Region& region, int64_t blocks) {
        if (blocks != 0 && counted != &region) {
            counted = &region;
            bytes += static_cast<int64_t>(kNodeBytes[0]);
        }
    });
    return static_cast<uint64_t>(bytes);
}
