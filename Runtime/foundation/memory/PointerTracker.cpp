#include "Runtime/foundation/memory/PointerTracker.h"
#include "Runtime/foundation/memory/PointerTrackerInline.h"

#include <cstdlib>
#include <new>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/ProcessBarrier.h"

using namespace pointertracker;

namespace {
constexpr uint64_t kInUse = uint64_t(1) << 32;
// Empty leaves a stripe keeps attached before it frees them (136 bytes each). Blocks
// that come and go over more leaves than this make the stripe free and make them again
// on every pass; a few hundred cover a heap's usual churn.
constexpr int kEmptyLeavesKept = 256;
constexpr uint64_t kGenerationStep = uint64_t(1) << 33;

// Levels below the root: shift and index bits of each.
struct Level
{
    int shift;
    int bits;
};
constexpr Level kLevels[3] = {{18, 7}, {13, 5}, {9, 4}};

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

void PointerTracker::LockSlow(int32_t& word)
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

void PointerTracker::Unlock(int32_t& word)
{
    __atomic_store_n(&word, 0, __ATOMIC_RELEASE);
}

ThreadRecord pointertracker::g_NoRecord;
constinit thread_local ThreadRecord* pointertracker::t_Record = &g_NoRecord;

namespace {
// Holds in a row that give a thread the bias of a stripe revoked once; doubled with each
// further revocation, up to a limit.
constexpr int32_t kRebiasStreak = 256;
constexpr int32_t kMaxRebiasDoublings = 4;
// Holds by other threads (each with a process-wide barrier) before the bias is revoked.
constexpr int32_t kForeignHoldsKept = 8;

// Biasing needs the process-wide barrier; the thread sanitizer cannot see its ordering,
// so its builds take the lock always.
bool BiasAvailable()
{
#if VORLA_THREAD_SANITIZER
    return false;
#else
    return ProcessBarriersAvailable();
#endif
}

// Records of threads that have ended, for new threads (newest first), under their lock.
// Records are never freed: a stripe may name one long after its thread ended.
int32_t s_FreeRecordsLock = 0;
ThreadRecord* s_FreeRecords = nullptr;

void LockRecords()
{
    while (__atomic_exchange_n(&s_FreeRecordsLock, 1, __ATOMIC_ACQUIRE) != 0)
        sched_yield();
}
void UnlockRecords()
{
    __atomic_store_n(&s_FreeRecordsLock, 0, __ATOMIC_RELEASE);
}

// Gives the thread's record back when the thread ends; the thread (in the rest of its
// end) goes on without one.
struct RecordReturn
{
    ~RecordReturn()
    {
        ThreadRecord* record = t_Record;
        t_Record = &g_NoRecord;
        LockRecords();
        record->next = s_FreeRecords;
        s_FreeRecords = record;
        UnlockRecords();
    }
};

// This thread's record, taken on first use: one an ended thread gave back (with the
// biases it had, so that a thread that replaces another goes straight on), or a new one.
// g_NoRecord when none can be had.
uint64_t MyRecord()
{
    if (__builtin_expect(t_Record != &g_NoRecord, 1))
        return reinterpret_cast<uint64_t>(t_Record);
    LockRecords();
    ThreadRecord* record = s_FreeRecords;
    if (record != nullptr)
        s_FreeRecords = record->next;
    UnlockRecords();
    if (record == nullptr) {
        // A record fills its own cache line (the system heap's blocks are only 16-byte
        // aligned); records are never freed.
        record = static_cast<ThreadRecord*>(std::aligned_alloc(alignof(ThreadRecord), sizeof(ThreadRecord)));
        if (record != nullptr)
            new (record) ThreadRecord{};
    }
    if (record != nullptr) {
        static thread_local RecordReturn returner;
        (void)returner;
        t_Record = record;
    }
    return reinterpret_cast<uint64_t>(t_Record);
}

// Holding the lock: the stripe's owner, and a new one.
uint64_t OwnerOf(const uint64_t& state)
{
    return __atomic_load_n(&state, __ATOMIC_RELAXED) & ~uint64_t(1);
}
void SetOwner(uint64_t& state, uint64_t owner)
{
    __atomic_store_n(&state, owner | 1, __ATOMIC_RELAXED);
}
} // namespace

void PointerTracker::LockStripe(Stripe& stripe)
{
    for (int spins = 0;; ++spins) {
        if ((__atomic_fetch_or(&stripe.state, 1, __ATOMIC_ACQUIRE) & 1) == 0)
            return;
        while ((__atomic_load_n(&stripe.state, __ATOMIC_RELAXED) & 1) != 0) {
            if (++spins < 64)
                ProcessorYield();
            else
                sched_yield();
        }
    }
}

inline bool PointerTracker::EnterStripe(Stripe& stripe) const
{
    if (EnterAsOwner(stripe))
        return true;
    EnterStripeLocked(stripe, false);
    return false;
}

bool PointerTracker::WaitOutOwner(Stripe& stripe, bool wait)
{
    const uint64_t owner = OwnerOf(stripe.state);
    if (owner == kRevoked || owner == kUnbiased || owner == reinterpret_cast<uint64_t>(t_Record))
        return true;
    IssueProcessBarrier();
    const ThreadRecord* record = reinterpret_cast<const ThreadRecord*>(owner);
    while (__atomic_load_n(&record->inside, __ATOMIC_ACQUIRE) != 0) {
        if (!wait)
            return false;
        ProcessorYield();
    }
    return true;
}

void PointerTracker::EnterStripeLocked(Stripe& stripe, bool keepBias) const
{
    const uint64_t mine = MyRecord();
    const bool biasable = BiasAvailable() && mine != reinterpret_cast<uint64_t>(&g_NoRecord);
    LockStripe(stripe);
    const uint64_t owner = OwnerOf(stripe.state);
    if (owner == kUnbiased) {
        SetOwner(stripe.state, biasable ? mine : kRevoked);
        return;
    }
    if (owner == mine)
        return;
    if (owner != kRevoked) {
        WaitOutOwner(stripe, true);
        // Another thread's use now and then keeps the bias; frequent use revokes it.
        if (keepBias || ++stripe.foreignHolds < kForeignHoldsKept)
            return;
        stripe.foreignHolds = 0;
        SetOwner(stripe.state, kRevoked);
        if (stripe.revocations < kMaxRebiasDoublings)
            stripe.revocations++;
    }
    // A thread that holds the stripe many times in a row gets the bias back, after
    // longer runs the more often the bias was revoked.
    if (stripe.lastHolder != mine) {
        stripe.lastHolder = mine;
        stripe.streak = 0;
    }
    if (++stripe.streak >= (kRebiasStreak << stripe.revocations) && biasable) {
        stripe.streak = 0;
        stripe.foreignHolds = 0;
        SetOwner(stripe.state, mine);
    }
}

bool PointerTracker::TryEnterStripe(Stripe& stripe) const
{
    if ((__atomic_fetch_or(&stripe.state, 1, __ATOMIC_ACQUIRE) & 1) != 0)
        return false;
    if (WaitOutOwner(stripe, false))
        return true;
    UnlockStripe(stripe);
    return false;
}

PointerTracker::PointerTracker() : m_Stripes(), m_Accounting(), m_TableLock(0)
{
    for (Stripe& stripe : m_Stripes) {
        stripe.cachedSlotKey = ~uint64_t(0);
        UpdateFloor(stripe);
    }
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
int PointerTracker::ClaimRegion(uint32_t upper, Stripe& held) const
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
            if (!mine && !TryEnterStripe(stripe))
                continue;
            // The counts of the slot's node are exact once the stripe's leaves are
            // accounted.
            ReconcileAll(stripe);
            if (node[0] == 0)
                DetachSlotNode(i, slot, node);
            if (!mine)
                LeaveStripe(stripe, false);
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

uint64_t* PointerTracker::CreateSlotNode(uint32_t upper, int slot, int& regionIndex, Stripe& held) const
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

void PointerTracker::DetachSlotNode(int regionIndex, int slot, uint64_t* node) const
{
    Region& region = m_Regions[regionIndex];
    Stripe& stripe = StripeFor(static_cast<uint32_t>(region.key), slot);
    if (stripe.cachedSlotNode == node) {
        stripe.cachedSlotKey = ~uint64_t(0);
        stripe.cachedSlotNode = nullptr;
    }
    // An empty slot's node holds only empty nodes (and the stripe forgets its leaves).
    stripe.emptyLeaves -= FreeEmptyNodes(stripe, node);
    __atomic_store_n(&region.slots[slot], static_cast<uint64_t*>(nullptr), __ATOMIC_RELEASE);
    // The last node gone frees the entry; a new generation tells lock-free readers.
    if (--region.attachedSlots == 0)
        __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) + kGenerationStep, __ATOMIC_RELEASE);
    LowLevelAllocator::Free(node);
}

// A zeroed node of a lower level (1: 33 words, 2: the leaf), or null.
uint64_t* PointerTracker::TakeSpareNode(Stripe& stripe, int level)
{
    uint64_t*& spare = stripe.spare[level - 1];
    uint64_t* node = spare;
    spare = nullptr;
    return node != nullptr ? node : static_cast<uint64_t*>(LowLevelAllocator::Calloc(kNodeBytes[level + 1] / 8, 8));
}

// A node of a lower level that has become empty (all zero).
void PointerTracker::GiveSpareNode(Stripe& stripe, int level, uint64_t* node)
{
    uint64_t*& spare = stripe.spare[level - 1];
    if (spare == nullptr)
        spare = node;
    else
        LowLevelAllocator::Free(node);
}

// Holding the stripe: a leaf that is let go is no longer remembered. A leaf can only be
// remembered in the entry its address picks: the low bits of address >> 13, which are
// the leaf's index in its node and the low bits of that node's index in the slot's node.
void PointerTracker::ForgetLeaf(Stripe& stripe, const uint64_t* leaf, int second, int index)
{
    static_assert(kCachedLeaves <= (1 << (kLevels[0].bits + kLevels[1].bits)), "an entry per leaf of a slot");
    CachedLeaf& entry = stripe.leaves[((second << kLevels[1].bits) | index) & (kCachedLeaves - 1)];
    if (entry.leaf == leaf)
        entry = CachedLeaf{};
}

// Holding the stripe, its remembered leaves accounted: frees the empty leaves under a
// slot's node, and the lower nodes they leave empty; the number of leaves freed.
int PointerTracker::FreeEmptyNodes(Stripe& stripe, uint64_t* first)
{
    int freed = 0;
    for (int i = 0; i < (1 << kLevels[0].bits); ++i) {
        uint64_t* second = Child(first, i);
        if (second == nullptr)
            continue;
        for (int j = 0; j < (1 << kLevels[1].bits); ++j) {
            uint64_t* leaf = Child(second, j);
            if (leaf != nullptr && leaf[0] == 0) {
                second[1 + j] = 0;
                ForgetLeaf(stripe, leaf, i, j);
                GiveSpareNode(stripe, 2, leaf);
                freed++;
            }
        }
        if (second[0] == 0) {
            first[1 + i] = 0;
            GiveSpareNode(stripe, 1, second);
        }
    }
    return freed;
}

// Holding the stripe: frees the empty nodes under every slot of the stripe.
void PointerTracker::SweepEmptyNodes(Stripe& stripe) const
{
    ReconcileAll(stripe);
    for (const Region& region : m_Regions) {
        const uint64_t key = LoadKey(region.key);
        if ((key & kInUse) == 0)
            continue;
        const uint32_t upper = static_cast<uint32_t>(key);
        for (int slot = 0; slot < kRootSlots; ++slot) {
            if (&StripeFor(upper, slot) != &stripe)
                continue;
            int regionIndex;
            if (uint64_t* first = FindSlotNode(upper, slot, regionIndex))
                stripe.emptyLeaves -= FreeEmptyNodes(stripe, first);
        }
    }
}

// A walk from the region table (or the stripe's cached slot node), for the paths that
// may make or free nodes. The caller holds the slot's stripe.
class PointerTracker::Walk
{
public:
    Walk(const PointerTracker& tracker, uintptr_t ptr, Stripe& held)
        : address(ptr), upper(UpperOf(address)), slot(RootSlot(address)), stripe(held)
    {
        // The slot's node stays attached while the stripe is held; the cache is dropped
        // when it is detached.
        if (stripe.cachedSlotKey == static_cast<uint64_t>(address) >> kRootShift) {
            first = stripe.cachedSlotNode;
            regionIndex = stripe.cachedRegion;
            return;
        }
        first = tracker.FindSlotNode(upper, slot, regionIndex);
        if (first != nullptr)
            Remember(first, regionIndex);
    }
    void Remember(uint64_t* slotNode, int region)
    {
        stripe.cachedSlotKey = static_cast<uint64_t>(address) >> kRootShift;
        stripe.cachedSlotNode = slotNode;
        stripe.cachedRegion = region;
    }
    // The node below the slot's node, and the leaf, on the address's path (or null).
    uint64_t* Second() const { return first != nullptr ? Child(first, ChildIndex(address, 0)) : nullptr; }
    uint64_t* Leaf() const
    {
        uint64_t* second = Second();
        return second != nullptr ? Child(second, ChildIndex(address, 1)) : nullptr;
    }
    uint64_t* TakeNode(int level) { return TakeSpareNode(stripe, level); }
    void GiveNode(int level, uint64_t* node) { GiveSpareNode(stripe, level, node); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    const uintptr_t address;
    const uint32_t upper;
    const int slot;
    uint64_t* first;
    int regionIndex;

    Stripe& stripe;
};

// A leaf's first word is 1 while it is accounted as in use; the node above it counts its
// leaves in use, the slot's node its children with leaves in use. A leaf found empty
// stays attached, so that a block coming and going alone in it does not rebuild the path
// each time; a stripe frees its empty nodes once more than a few leaves are empty.
void PointerTracker::Reconcile(Stripe& stripe, const CachedLeaf& entry) const
{
    if (entry.key == 0)
        return;
    uint64_t* leaf = entry.leaf;
    uint64_t used = 0;
    for (int i = 1; i <= 8; ++i)
        used |= leaf[i];
    if ((used != 0) == (leaf[0] != 0))
        return;
    // A remembered leaf stays attached: the walk finds it.
    const Walk walk(*this, static_cast<uintptr_t>(entry.key << kLeafShift), stripe);
    uint64_t* first = walk.first;
    uint64_t* second = walk.Second();
    int64_t change = static_cast<int64_t>(kNodeBytes[3]);
    if (used != 0) {
        leaf[0] = 1;
        stripe.emptyLeaves--;
        if (second[0]++ == 0) {
            change += static_cast<int64_t>(kNodeBytes[2]);
            if (first[0] == 0)
                change += static_cast<int64_t>(kNodeBytes[1]);
            StoreCounter(first[0], first[0] + 1);
        }
    } else {
        leaf[0] = 0;
        stripe.emptyLeaves++;
        if (--second[0] == 0) {
            change += static_cast<int64_t>(kNodeBytes[2]);
            StoreCounter(first[0], first[0] - 1);
            if (first[0] == 0)
                change += static_cast<int64_t>(kNodeBytes[1]);
        }
        change = -change;
    }
    StoreCounter(stripe.nodeBytes, stripe.nodeBytes + change);
}

void PointerTracker::ReconcileAll(Stripe& stripe) const
{
    for (const CachedLeaf& entry : stripe.leaves)
        Reconcile(stripe, entry);
}

uint64_t* PointerTracker::LeafFor(Stripe& stripe, uintptr_t address, bool make) const
{
    CachedLeaf& entry = CacheEntry(stripe, address);
    const uint64_t key = static_cast<uint64_t>(address) >> kLeafShift;
    if (entry.key == key)
        return entry.leaf;
    // The leaf remembered in its place is let go: accounted, and the empty leaves freed
    // when there are too many.
    Reconcile(stripe, entry);
    entry = CachedLeaf{};
    if (stripe.emptyLeaves > kEmptyLeavesKept)
        SweepEmptyNodes(stripe);
    Walk walk(*this, address, stripe);
    uint64_t* leaf = walk.Leaf();
    if (leaf == nullptr && make)
        leaf = MakePath(walk);
    if (leaf != nullptr) {
        entry = CachedLeaf{key, leaf};
        __atomic_store_n(&stripe.remembers, true, __ATOMIC_RELAXED);
    }
    return leaf;
}

uint64_t* PointerTracker::MakePath(Walk& walk) const
{
    const uintptr_t address = walk.address;
    uint64_t* nodes[3] = {walk.first, nullptr, nullptr};
    if (nodes[0] == nullptr) {
        if ((nodes[0] = CreateSlotNode(walk.upper, walk.slot, walk.regionIndex, walk.stripe)) == nullptr)
            return nullptr;
        walk.first = nodes[0];
        walk.Remember(nodes[0], walk.regionIndex);
    }
    // The lower nodes are made first, so that a failure changes nothing but them.
    bool created[3] = {false, false, false};
    for (int level = 0; level < 2; ++level) {
        uint64_t& word = nodes[level][1 + ChildIndex(address, level)];
        if (word == 0) {
            void* node = walk.TakeNode(level + 1);
            if (node == nullptr) {
                for (int i = level; i >= 1; --i)
                    if (created[i]) {
                        nodes[i - 1][1 + ChildIndex(address, i - 1)] = 0;
                        walk.GiveNode(i, nodes[i]);
                    }
                return nullptr;
            }
            word = reinterpret_cast<uintptr_t>(node);
            created[level + 1] = true;
        }
        nodes[level + 1] = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(word));
    }
    // A new leaf is attached empty; it counts as in use once it is accounted with a
    // block.
    walk.stripe.emptyLeaves++;
    return nodes[2];
}

bool PointerTracker::Add(const void* ptr, uint64_t bytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const int64_t size = static_cast<int64_t>(bytes);
    return __builtin_expect(Straight<true>(address, [size] { return size; }) == kDone, 1) || AddFully(address, size);
}

bool PointerTracker::AddFully(uintptr_t address, int64_t size)
{
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    uint64_t* leaf = LeafFor(stripe, address, true);
    if (__builtin_expect(leaf == nullptr, 0)) {
        LeaveStripe(stripe, owned);
        return false;
    }
    uint64_t& word = LeafWord(leaf, address);
    if ((word & BitOf(address)) != 0) {
        LeaveStripe(stripe, owned);
        return true;
    }
    word |= BitOf(address);
    StoreCounter(stripe.records, stripe.records + 1);
    if (__builtin_expect(stripe.limit - stripe.bytes >= size, 1)) {
        StoreCounter(stripe.bytes, stripe.bytes + size);
        LeaveStripe(stripe, owned);
        return true;
    }
    LeaveStripe(stripe, owned);
    ChargeSlow(stripe, size);
    return true;
}

bool PointerTracker::Remove(const void* ptr, uint64_t bytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const int64_t size = static_cast<int64_t>(bytes);
    return __builtin_expect(Straight<false>(address, [size] { return size; }) == kDone, 1) ||
           RemoveFully(address, size);
}

bool PointerTracker::RemoveFully(uintptr_t address, int64_t size, size_t (*sizeOf)(const void*))
{
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    uint64_t* leaf = LeafFor(stripe, address, false);
    if (leaf == nullptr || (LeafWord(leaf, address) & BitOf(address)) == 0) {
        LeaveStripe(stripe, owned);
        return false;
    }
    if (sizeOf != nullptr)
        size = static_cast<int64_t>(sizeOf(reinterpret_cast<const void*>(address)));
    LeafWord(leaf, address) &= ~BitOf(address);
    StoreCounter(stripe.records, stripe.records - 1);
    // The bytes freed go to the stripe's budget: the peak stays.
    StoreCounter(stripe.bytes, stripe.bytes - size);
    MarkBudget(stripe);
    const bool surplus = stripe.limit - stripe.bytes > kBudgetKept;
    LeaveStripe(stripe, owned);
    if (__builtin_expect(surplus, 0))
        ReturnBudget(stripe);
    return true;
}

bool PointerTracker::AddSlowly(const void* ptr, uint64_t bytes)
{
    return AddFully(reinterpret_cast<uintptr_t>(ptr), static_cast<int64_t>(bytes));
}

bool PointerTracker::RemoveSlowly(const void* ptr, uint64_t bytes)
{
    return RemoveFully(reinterpret_cast<uintptr_t>(ptr), static_cast<int64_t>(bytes));
}

bool PointerTracker::RemoveIfRecordedSlowly(const void* ptr, size_t (*sizeOf)(const void*))
{
    return RemoveFully(reinterpret_cast<uintptr_t>(ptr), 0, sizeOf);
}

bool PointerTracker::Contains(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    const uint64_t* leaf = LeafFor(stripe, address, false);
    const bool found = leaf != nullptr && (LeafWord(const_cast<uint64_t*>(leaf), address) & BitOf(address)) != 0;
    LeaveStripe(stripe, owned);
    return found;
}

void PointerTracker::MarkBudget(Stripe& stripe)
{
    if (stripe.limit != stripe.bytes && !stripe.budgetMarked) {
        stripe.budgetMarked = true;
        __atomic_fetch_or(&m_Accounting.budgetMask, uint64_t(1) << (&stripe - m_Stripes), __ATOMIC_RELAXED);
    }
    UpdateFloor(stripe);
}

void PointerTracker::UpdateFloor(Stripe& stripe)
{
    // An unmarked budget is 0 (the bytes are the limit): only blocks without bytes (the
    // new/delete allocator's) come off straight.
    stripe.floor = stripe.budgetMarked ? stripe.limit - kBudgetKept : stripe.limit;
}

int64_t PointerTracker::TakeBudgets(const Stripe& held)
{
    int64_t taken = 0;
    // A clear bit means a budget of 0; a bit set after this read belongs to bytes freed
    // while this charge runs, which may count as freed after it.
    uint64_t mask = __atomic_load_n(&m_Accounting.budgetMask, __ATOMIC_RELAXED) & ~(uint64_t(1) << (&held - m_Stripes));
    while (mask != 0) {
        const int index = __builtin_ctzll(mask);
        mask &= mask - 1;
        Stripe& stripe = m_Stripes[index];
        // Taking a budget is rare for a stripe (once per refill of the taker): the
        // owner keeps its bias. Locked even when this thread owns it: a thread that
        // holds a stripe as its owner never waits for another.
        EnterStripeLocked(stripe, true);
        taken += stripe.limit - stripe.bytes;
        stripe.limit = stripe.bytes;
        stripe.budgetMarked = false;
        UpdateFloor(stripe);
        __atomic_fetch_and(&m_Accounting.budgetMask, ~(uint64_t(1) << index), __ATOMIC_RELAXED);
        UnlockStripe(stripe);
    }
    return taken;
}

void PointerTracker::ChargeSlow(Stripe& stripe, int64_t bytes)
{
    Accounting& accounting = m_Accounting;
    Lock(accounting.locked);
    // Locked, not as the owner: the other budgets are taken holding it.
    EnterStripeLocked(stripe, true);
    int64_t available = stripe.limit - stripe.bytes + accounting.headroom;
    accounting.headroom = 0;
    if (available < bytes)
        available += TakeBudgets(stripe);
    if (available < bytes) {
        // Nothing is left below the peak anywhere: the live bytes reach a new peak.
        StoreCounter(accounting.peak, accounting.peak + static_cast<uint64_t>(bytes - available));
        available = bytes;
    }
    StoreCounter(stripe.bytes, stripe.bytes + bytes);
    available -= bytes;
    const int64_t kept = available < kBudgetRefill ? available : kBudgetRefill;
    accounting.headroom = available - kept;
    stripe.limit = stripe.bytes + kept;
    MarkBudget(stripe);
    UnlockStripe(stripe);
    Unlock(accounting.locked);
}

void PointerTracker::ReturnBudget(Stripe& stripe)
{
    Accounting& accounting = m_Accounting;
    Lock(accounting.locked);
    const bool owned = EnterStripe(stripe);
    if (stripe.limit - stripe.bytes > kBudgetRefill) {
        accounting.headroom += stripe.limit - stripe.bytes - kBudgetRefill;
        stripe.limit = stripe.bytes + kBudgetRefill;
        UpdateFloor(stripe);
    }
    LeaveStripe(stripe, owned);
    Unlock(accounting.locked);
}

void PointerTracker::ReconcileRemembered() const
{
    for (Stripe& stripe : m_Stripes) {
        // Holding the stripe, without taking its bias.
        if (!__atomic_load_n(&stripe.remembers, __ATOMIC_RELAXED))
            continue;
        bool owned = false;
        if (OwnerOf(stripe.state) == reinterpret_cast<uint64_t>(t_Record))
            owned = EnterStripe(stripe);
        else
            EnterStripeLocked(stripe, true);
        ReconcileAll(stripe);
        LeaveStripe(stripe, owned);
    }
}

int64_t PointerTracker::GetRecordCount() const
{
    int64_t count = 0;
    for (const Stripe& stripe : m_Stripes)
        count += LoadCounter(stripe.records);
    return count;
}

uint64_t PointerTracker::GetRecordedBytes() const
{
    int64_t bytes = 0;
    for (const Stripe& stripe : m_Stripes)
        bytes += LoadCounter(stripe.bytes);
    return static_cast<uint64_t>(bytes);
}

uint64_t PointerTracker::GetPeakRecordedBytes() const
{
    return LoadCounter(m_Accounting.peak);
}

uint64_t PointerTracker::GetNodeBytes() const
{
    ReconcileRemembered();
    int64_t bytes = 0;
    for (const Stripe& stripe : m_Stripes)
        bytes += LoadCounter(stripe.nodeBytes);
    // A root counts while its region records blocks: under the table lock, which keeps
    // the slots' nodes attached.
    Lock(m_TableLock);
    for (const Region& region : m_Regions) {
        if ((LoadKey(region.key) & kInUse) == 0)
            continue;
        for (uint64_t* first : region.slots)
            if (first != nullptr && LoadCounter(first[0]) != 0) {
                bytes += static_cast<int64_t>(kNodeBytes[0]);
                break;
            }
    }
    Unlock(m_TableLock);
    return static_cast<uint64_t>(bytes);
}
