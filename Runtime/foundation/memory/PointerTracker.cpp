#include "Runtime/foundation/memory/PointerTracker.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/ProcessBarrier.h"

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
// Empty leaves a stripe keeps attached before it frees them.
constexpr int kEmptyLeavesKept = 32;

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
// A counter changed under a lock and read by statistics without it.
template <class T> T LoadCounter(const T& counter)
{
    return __atomic_load_n(&counter, __ATOMIC_RELAXED);
}
template <class T> void StoreCounter(T& counter, T value)
{
    __atomic_store_n(&counter, value, __ATOMIC_RELAXED);
}

// What a stripe is given when its budget runs out, and above what a stripe returns its
// budget (down to the refill) to the headroom: large enough that a thread takes the
// accounting lock once per many blocks, small against the memory of a process.
constexpr int64_t kBudgetRefill = 16 * 1024;
constexpr int64_t kBudgetKept = 2 * kBudgetRefill;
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

bool PointerTracker::TryLock(int32_t& word)
{
    return __atomic_load_n(&word, __ATOMIC_RELAXED) == 0 && !__atomic_exchange_n(&word, 1, __ATOMIC_ACQUIRE);
}

void PointerTracker::Unlock(int32_t& word)
{
    __atomic_store_n(&word, 0, __ATOMIC_RELEASE);
}

namespace {
// Stripe owners: 0 none yet, kRevoked none for good, else a thread's token.
constexpr uint64_t kUnbiased = 0;
constexpr uint64_t kRevoked = ~uint64_t(0);
// A thread's token before it has one: matches no owner.
constexpr uint64_t kNoToken = ~uint64_t(0) - 1;
thread_local uint64_t t_StripeToken = kNoToken;
// Holds in a row that give a thread the bias of a stripe revoked once; doubled with each
// further revocation, up to a limit.
constexpr int32_t kRebiasStreak = 256;
constexpr int32_t kMaxRebiasDoublings = 4;
// Holds by other threads (each with a process-wide barrier) before the bias is revoked.
constexpr int32_t kForeignHoldsKept = 8;
uint64_t s_NextStripeToken = 1;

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

uint64_t ThreadStripeToken()
{
    if (t_StripeToken == kNoToken)
        t_StripeToken = __atomic_fetch_add(&s_NextStripeToken, 1, __ATOMIC_RELAXED);
    return t_StripeToken;
}
} // namespace

inline bool PointerTracker::EnterAsOwner(Stripe& stripe) const
{
    if (__atomic_load_n(&stripe.owner, __ATOMIC_RELAXED) != t_StripeToken)
        return false;
    // Flag, then check the lock; a thread that takes the lock issues a process-wide
    // barrier before it reads the flag, so that one of the two sees the other. The bias
    // is checked again: a holder that revoked it while this thread was on its way in
    // changed it before letting go of the lock.
    __atomic_store_n(&stripe.ownerInside, 1, __ATOMIC_RELAXED);
    __atomic_signal_fence(__ATOMIC_SEQ_CST);
    if (__builtin_expect(__atomic_load_n(&stripe.locked, __ATOMIC_ACQUIRE) == 0 &&
                             __atomic_load_n(&stripe.owner, __ATOMIC_RELAXED) == t_StripeToken,
                         1))
        return true;
    __atomic_store_n(&stripe.ownerInside, 0, __ATOMIC_RELEASE);
    return false;
}

inline bool PointerTracker::EnterStripe(Stripe& stripe) const
{
    if (EnterAsOwner(stripe))
        return true;
    EnterStripeLocked(stripe, false);
    return false;
}

inline void PointerTracker::LeaveStripe(Stripe& stripe, bool owned)
{
    if (owned)
        __atomic_store_n(&stripe.ownerInside, 0, __ATOMIC_RELEASE);
    else
        Unlock(stripe.locked);
}

bool PointerTracker::WaitOutOwner(Stripe& stripe, bool wait)
{
    const uint64_t owner = __atomic_load_n(&stripe.owner, __ATOMIC_RELAXED);
    if (owner == kRevoked || owner == kUnbiased || owner == t_StripeToken)
        return true;
    IssueProcessBarrier();
    while (__atomic_load_n(&stripe.ownerInside, __ATOMIC_ACQUIRE) != 0) {
        if (!wait)
            return false;
        ProcessorYield();
    }
    return true;
}

void PointerTracker::EnterStripeLocked(Stripe& stripe, bool keepBias) const
{
    Lock(stripe.locked);
    const uint64_t owner = __atomic_load_n(&stripe.owner, __ATOMIC_RELAXED);
    if (owner == kUnbiased) {
        __atomic_store_n(&stripe.owner, BiasAvailable() ? ThreadStripeToken() : kRevoked, __ATOMIC_RELAXED);
        return;
    }
    const uint64_t token = ThreadStripeToken();
    if (owner == token)
        return;
    if (owner != kRevoked) {
        WaitOutOwner(stripe, true);
        // Another thread's use now and then keeps the bias; frequent use revokes it.
        if (keepBias || ++stripe.foreignHolds < kForeignHoldsKept)
            return;
        stripe.foreignHolds = 0;
        __atomic_store_n(&stripe.owner, kRevoked, __ATOMIC_RELAXED);
        if (stripe.revocations < kMaxRebiasDoublings)
            stripe.revocations++;
    }
    // A thread that holds the stripe many times in a row gets the bias back (threads
    // come and go; a stripe often passes to a new thread), after longer runs the more
    // often the bias was revoked.
    if (stripe.lastHolder != token) {
        stripe.lastHolder = token;
        stripe.streak = 0;
    }
    if (++stripe.streak >= (kRebiasStreak << stripe.revocations) && BiasAvailable()) {
        stripe.streak = 0;
        stripe.foreignHolds = 0;
        __atomic_store_n(&stripe.owner, token, __ATOMIC_RELAXED);
    }
}

bool PointerTracker::TryEnterStripe(Stripe& stripe) const
{
    if (!TryLock(stripe.locked))
        return false;
    if (WaitOutOwner(stripe, false))
        return true;
    Unlock(stripe.locked);
    return false;
}

PointerTracker::PointerTracker() : m_Stripes(), m_Accounting(), m_TableLock(0)
{
    for (Stripe& stripe : m_Stripes) {
        stripe.cachedSlotKey = ~uint64_t(0);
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
            if (!mine && !TryEnterStripe(stripe))
                continue;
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
    Stripe& stripe = StripeFor(static_cast<uint32_t>(region.key), slot);
    if (stripe.cachedSlotNode == node) {
        stripe.cachedSlotKey = ~uint64_t(0);
        stripe.cachedSlotNode = nullptr;
    }
    // An empty slot's node holds only empty nodes.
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

// Under the stripe lock: frees the empty leaves under a slot's node, and the lower
// nodes they leave empty; the number of leaves freed.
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

// Under the stripe lock: frees the empty nodes under every slot of the stripe.
void PointerTracker::SweepEmptyNodes(Stripe& stripe)
{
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
// may make or free nodes. The caller holds the slot's stripe lock.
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

namespace {
uint64_t BitOf(uintptr_t address)
{
    return uint64_t(1) << ((address >> 4) & 31);
}
uint64_t& LeafWord(uint64_t* leaf, uintptr_t address)
{
    return leaf[1 + ChildIndex(address, 2)];
}
} // namespace

inline PointerTracker::Stripe& PointerTracker::StripeOf(uintptr_t address) const
{
    return StripeFor(UpperOf(address), RootSlot(address));
}

// Under the stripe lock: the address's leaf reached through the stripe's cached slot
// node (path[0] that node, path[1] the node between), or null when the cache is of
// another slot or the leaf is missing.
inline uint64_t* PointerTracker::CachedLeaf(const Stripe& stripe, uintptr_t address, uint64_t** path)
{
    if (stripe.cachedSlotKey != static_cast<uint64_t>(address) >> kRootShift)
        return nullptr;
    path[0] = stripe.cachedSlotNode;
    path[1] = Child(path[0], ChildIndex(address, 0));
    return path[1] != nullptr ? Child(path[1], ChildIndex(address, 1)) : nullptr;
}

// Block counts of the nodes: changed holding the stripe, and read under the table lock
// by statistics (the slot's node).
void CountUp(uint64_t* node)
{
    StoreCounter(node[0], node[0] + 1);
}
void CountDown(uint64_t* node)
{
    StoreCounter(node[0], node[0] - 1);
}

// Holding the stripe: records the block in its leaf (a fresh one, or one that may be an
// empty leaf left attached, which then counts as in use again). A leaf counts its
// blocks; the nodes above count their children that have blocks, so that they change
// only when a leaf empties or fills.
inline PointerTracker::AddResult PointerTracker::AddToLeaf(Stripe& stripe, uint64_t* first, uint64_t* second,
                                                           uint64_t* leaf, uintptr_t address, bool fresh)
{
    uint64_t& bits = LeafWord(leaf, address);
    if ((bits & BitOf(address)) != 0)
        return AddResult::kPresent;
    bits |= BitOf(address);
    if (__builtin_expect(leaf[0] == 0, 0)) {
        if (!fresh)
            stripe.emptyLeaves--;
        int64_t made = static_cast<int64_t>(kNodeBytes[3]);
        if (second[0] == 0) {
            made += static_cast<int64_t>(kNodeBytes[2]);
            if (first[0] == 0)
                made += static_cast<int64_t>(kNodeBytes[1]);
            CountUp(first);
        }
        CountUp(second);
        StoreCounter(stripe.nodeBytes, stripe.nodeBytes + made);
    }
    CountUp(leaf);
    return AddResult::kAdded;
}

// Holding the stripe: a node left without blocks no longer counts as in use, but stays
// attached, so that a block coming and going alone in a leaf does not rebuild the path
// each time; a stripe frees its empty nodes once more than a few leaves are empty.
inline bool PointerTracker::RemoveFromLeaf(Stripe& stripe, uint64_t* first, uint64_t* second, uint64_t* leaf,
                                           uintptr_t address)
{
    uint64_t& bits = LeafWord(leaf, address);
    if ((bits & BitOf(address)) == 0)
        return false;
    bits &= ~BitOf(address);
    CountDown(leaf);
    if (__builtin_expect(leaf[0] == 0, 0)) {
        int64_t freed = static_cast<int64_t>(kNodeBytes[3]);
        CountDown(second);
        if (second[0] == 0) {
            freed += static_cast<int64_t>(kNodeBytes[2]);
            CountDown(first);
            if (first[0] == 0)
                freed += static_cast<int64_t>(kNodeBytes[1]);
        }
        StoreCounter(stripe.nodeBytes, stripe.nodeBytes - freed);
        if (++stripe.emptyLeaves > kEmptyLeavesKept)
            SweepEmptyNodes(stripe);
    }
    return true;
}

// The common case runs straight through: the owner of the stripe's bias, the leaf reached
// from the cached slot node, and a budget that covers an addition or stays below the
// return threshold after a removal (a budget of 0 that grows goes the full way, which
// marks it). False when anything else is the case: then nothing changed, and the full
// path starts again.
template <bool kAdding>
__attribute__((always_inline)) inline bool PointerTracker::Straight(uintptr_t address, int64_t size)
{
    Stripe& stripe = StripeOf(address);
    if (!__builtin_expect(EnterAsOwner(stripe), 1))
        return false;
    uint64_t* path[2];
    uint64_t* leaf = CachedLeaf(stripe, address, path);
    bool done = leaf != nullptr && (kAdding ? stripe.budget >= size
                                            : (stripe.budget != 0 || size == 0) && stripe.budget + size <= kBudgetKept);
    if (done) {
        done = kAdding ? AddToLeaf(stripe, path[0], path[1], leaf, address, false) == AddResult::kAdded
                       : RemoveFromLeaf(stripe, path[0], path[1], leaf, address);
        if (done) {
            const int64_t one = kAdding ? 1 : -1;
            StoreCounter(stripe.records, stripe.records + one);
            StoreCounter(stripe.bytes, stripe.bytes + one * size);
            stripe.budget -= one * size;
        }
    }
    LeaveStripe(stripe, true);
    return done;
}

bool PointerTracker::Add(const void* ptr, uint64_t bytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const int64_t size = static_cast<int64_t>(bytes);
    return __builtin_expect(Straight<true>(address, size), 1) || AddFully(address, size);
}

bool PointerTracker::AddFully(uintptr_t address, int64_t size)
{
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    uint64_t* path[2];
    uint64_t* leaf = CachedLeaf(stripe, address, path);
    AddResult result;
    if (__builtin_expect(leaf != nullptr, 1))
        result = AddToLeaf(stripe, path[0], path[1], leaf, address, false);
    else {
        Walk walk(*this, address, stripe);
        result = AddRecord(walk);
    }
    if (__builtin_expect(result != AddResult::kAdded, 0)) {
        LeaveStripe(stripe, owned);
        return result == AddResult::kPresent;
    }
    StoreCounter(stripe.records, stripe.records + 1);
    if (__builtin_expect(stripe.budget >= size, 1)) {
        stripe.budget -= size;
        StoreCounter(stripe.bytes, stripe.bytes + size);
        LeaveStripe(stripe, owned);
        return true;
    }
    LeaveStripe(stripe, owned);
    ChargeSlow(stripe, size);
    return true;
}

PointerTracker::AddResult PointerTracker::AddRecord(Walk& walk)
{
    const uintptr_t address = walk.address;
    uint64_t* path[3] = {walk.first, nullptr, nullptr};
    if (path[0] == nullptr) {
        if ((path[0] = CreateSlotNode(walk.upper, walk.slot, walk.regionIndex, walk.stripe)) == nullptr)
            return AddResult::kFailed;
        walk.Remember(path[0], walk.regionIndex);
    }
    // The lower nodes are made first, so that a failure changes nothing but them.
    bool created[3] = {false, false, false};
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
                return AddResult::kFailed;
            }
            word = reinterpret_cast<uintptr_t>(node);
            created[level + 1] = true;
        }
        path[level + 1] = reinterpret_cast<uint64_t*>(static_cast<uintptr_t>(word));
    }
    return AddToLeaf(walk.stripe, path[0], path[1], path[2], address, created[2]);
}

bool PointerTracker::Remove(const void* ptr, uint64_t bytes)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    const int64_t size = static_cast<int64_t>(bytes);
    return __builtin_expect(Straight<false>(address, size), 1) || RemoveFully(address, size);
}

bool PointerTracker::RemoveFully(uintptr_t address, int64_t size)
{
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    uint64_t* path[2];
    uint64_t* leaf = CachedLeaf(stripe, address, path);
    if (__builtin_expect(leaf == nullptr, 0)) {
        Walk walk(*this, address, stripe);
        path[0] = walk.first;
        path[1] = path[0] != nullptr ? Child(path[0], ChildIndex(address, 0)) : nullptr;
        leaf = path[1] != nullptr ? Child(path[1], ChildIndex(address, 1)) : nullptr;
    }
    if (leaf == nullptr || !RemoveFromLeaf(stripe, path[0], path[1], leaf, address)) {
        LeaveStripe(stripe, owned);
        return false;
    }
    // The bytes freed go to the stripe's budget: the peak stays.
    StoreCounter(stripe.records, stripe.records - 1);
    StoreCounter(stripe.bytes, stripe.bytes - size);
    SetBudget(stripe, stripe.budget + size);
    const bool surplus = stripe.budget > kBudgetKept;
    LeaveStripe(stripe, owned);
    if (__builtin_expect(surplus, 0))
        ReturnBudget(stripe);
    return true;
}

bool PointerTracker::Contains(const void* ptr) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(ptr);
    Stripe& stripe = StripeOf(address);
    const bool owned = EnterStripe(stripe);
    uint64_t* node;
    if (stripe.cachedSlotKey == static_cast<uint64_t>(address) >> kRootShift)
        node = stripe.cachedSlotNode;
    else
        node = Walk(*this, address, stripe).first;
    for (int level = 0; node != nullptr && level < 2; ++level)
        node = Child(node, ChildIndex(address, level));
    const bool found = node != nullptr && (LeafWord(node, address) & BitOf(address)) != 0;
    LeaveStripe(stripe, owned);
    return found;
}

void PointerTracker::SetBudget(Stripe& stripe, int64_t budget)
{
    stripe.budget = budget;
    if (budget != 0 && !stripe.budgetMarked) {
        stripe.budgetMarked = true;
        __atomic_fetch_or(&m_Accounting.budgetMask, uint64_t(1) << (&stripe - m_Stripes), __ATOMIC_RELAXED);
    }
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
        // owner keeps its bias.
        bool owned = false;
        if (__atomic_load_n(&stripe.owner, __ATOMIC_RELAXED) == t_StripeToken)
            owned = EnterStripe(stripe);
        else
            EnterStripeLocked(stripe, true);
        taken += stripe.budget;
        stripe.budget = 0;
        stripe.budgetMarked = false;
        __atomic_fetch_and(&m_Accounting.budgetMask, ~(uint64_t(1) << index), __ATOMIC_RELAXED);
        LeaveStripe(stripe, owned);
    }
    return taken;
}

void PointerTracker::ChargeSlow(Stripe& stripe, int64_t bytes)
{
    Accounting& accounting = m_Accounting;
    Lock(accounting.locked);
    const bool owned = EnterStripe(stripe);
    int64_t available = stripe.budget + accounting.headroom;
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
    SetBudget(stripe, kept);
    LeaveStripe(stripe, owned);
    Unlock(accounting.locked);
}

void PointerTracker::ReturnBudget(Stripe& stripe)
{
    Accounting& accounting = m_Accounting;
    Lock(accounting.locked);
    const bool owned = EnterStripe(stripe);
    if (stripe.budget > kBudgetRefill) {
        accounting.headroom += stripe.budget - kBudgetRefill;
        stripe.budget = kBudgetRefill;
    }
    LeaveStripe(stripe, owned);
    Unlock(accounting.locked);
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
    int64_t bytes = 0;
    for (const Stripe& stripe : m_Stripes)
        bytes += __atomic_load_n(&stripe.nodeBytes, __ATOMIC_RELAXED);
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
