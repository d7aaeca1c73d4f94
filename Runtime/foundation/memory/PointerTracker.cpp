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
constexpr uint64_t kGenerationStep = uint64_t(1) << 33;

int RootSlot(uintptr_t address)
{
    return static_cast<int>((address >> kRootShift) & 127);
}
uint32_t UpperOf(uintptr_t address)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(address) >> 32);
}
uint64_t LoadKey(const uint64_t& key)
{
    return __atomic_load_n(&key, __ATOMIC_ACQUIRE);
}
} // namespace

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
        for (SlotMap*& slot : region.slots)
            slot = nullptr;
    }
}

PointerTracker::~PointerTracker()
{
    for (Region& region : m_Regions)
        for (SlotMap* map : region.slots)
            LowLevelAllocator::Free(map);
}

PointerTracker::SlotMap* PointerTracker::FindSlotMap(uint32_t upper, int slot, int& regionIndex) const
{
    regionIndex = -1;
    const int first = upper == 0 ? 0 : 1;
    const int last = upper == 0 ? 1 : kRegionCount;
    for (int i = first; i < last; ++i) {
        const Region& region = m_Regions[i];
        uint64_t key = LoadKey(region.key);
        if ((key & kInUse) == 0 || static_cast<uint32_t>(key) != upper)
            continue;
        SlotMap* map = __atomic_load_n(&region.slots[slot], __ATOMIC_ACQUIRE);
        // Unchanged key: the entry was not released in between, so the map (if any)
        // belongs to this region.
        if (LoadKey(region.key) != key)
            return nullptr;
        regionIndex = i;
        return map;
    }
    return nullptr;
}

// Region entries change under the table lock. A slot's map that becomes empty stays
// attached, so that a block coming and going alone under a root slot does not make it
// again each time; empty maps are freed when an entry is wanted for a new region, and
// with the tracker.
int PointerTracker::ClaimRegion(uint32_t upper, Stripe& held) const
{
    const int first = upper == 0 ? 0 : 1;
    const int last = upper == 0 ? 1 : kRegionCount;
    int free = -1;
    for (int i = first; i < last && free < 0; ++i)
        if ((m_Regions[i].key & kInUse) == 0)
            free = i;
    for (int i = first; i < last && free < 0; ++i) {
        // Free the empty maps whose stripe can be had without waiting (waiting here,
        // under the table lock, could deadlock); an entry left without maps is free.
        Region& region = m_Regions[i];
        for (int slot = 0; slot < kRootSlots && region.attachedSlots != 0; ++slot) {
            SlotMap* map = region.slots[slot];
            if (map == nullptr)
                continue;
            Stripe& stripe = StripeFor(slot);
            const bool mine = &stripe == &held;
            if (!mine && !TryEnterStripe(stripe))
                continue;
            if (map->records == 0)
                DetachSlotMap(i, slot, map);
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

PointerTracker::SlotMap* PointerTracker::CreateSlotMap(uint32_t upper, int slot, int& regionIndex, Stripe& held) const
{
    Lock(m_TableLock);
    SlotMap* map = FindSlotMap(upper, slot, regionIndex);
    if (map == nullptr && regionIndex < 0)
        regionIndex = ClaimRegion(upper, held);
    if (map == nullptr && regionIndex >= 0) {
        Region& region = m_Regions[regionIndex];
        map = static_cast<SlotMap*>(LowLevelAllocator::Calloc(kMapBytes / 8, 8));
        if (map != nullptr) {
            __atomic_store_n(&region.slots[slot], map, __ATOMIC_RELEASE);
            region.attachedSlots++;
        } else if (region.attachedSlots == 0) {
            __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) + kGenerationStep, __ATOMIC_RELEASE);
            regionIndex = -1;
        }
    }
    Unlock(m_TableLock);
    return map;
}

void PointerTracker::DetachSlotMap(int regionIndex, int slot, SlotMap* map) const
{
    Region& region = m_Regions[regionIndex];
    Stripe& stripe = StripeFor(slot);
    if (stripe.cachedMap == map) {
        stripe.cachedSlotKey = ~uint64_t(0);
        stripe.cachedMap = nullptr;
    }
    __atomic_store_n(&region.slots[slot], static_cast<SlotMap*>(nullptr), __ATOMIC_RELEASE);
    // The last map gone frees the entry; a new generation tells lock-free readers.
    if (--region.attachedSlots == 0)
        __atomic_store_n(&region.key, (region.key & ~(kGenerationStep - 1)) + kGenerationStep, __ATOMIC_RELEASE);
    LowLevelAllocator::Free(map);
}

PointerTracker::SlotMap* PointerTracker::MapFor(Stripe& stripe, uintptr_t address, bool make) const
{
    const uint64_t key = static_cast<uint64_t>(address) >> kRootShift;
    // The remembered map stays attached while the stripe is held; the stripe forgets it
    // when it is detached.
    if (stripe.cachedSlotKey == key)
        return stripe.cachedMap;
    const uint32_t upper = UpperOf(address);
    const int slot = RootSlot(address);
    int regionIndex;
    SlotMap* map = FindSlotMap(upper, slot, regionIndex);
    if (map == nullptr && make)
        map = CreateSlotMap(upper, slot, regionIndex, stripe);
    if (map != nullptr) {
        stripe.cachedSlotKey = key;
        stripe.cachedMap = map;
    }
    return map;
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
    SlotMap* map = MapFor(stripe, address, true);
    if (__builtin_expect(map == nullptr, 0)) {
        LeaveStripe(stripe, owned);
        return false;
    }
    uint64_t& word = MapWord(map->words, address);
    if ((word & BitOf(address)) != 0) {
        LeaveStripe(stripe, owned);
        return true;
    }
    word |= BitOf(address);
    StoreCounter(map->records, map->records + 1);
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
    SlotMap* map = MapFor(stripe, address, false);
    if (map == nullptr || (MapWord(map->words, address) & BitOf(address)) == 0) {
        LeaveStripe(stripe, owned);
        return false;
    }
    if (sizeOf != nullptr)
        size = static_cast<int64_t>(sizeOf(reinterpret_cast<const void*>(address)));
    MapWord(map->words, address) &= ~BitOf(address);
    StoreCounter(map->records, map->records - 1);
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
    SlotMap* map = MapFor(stripe, address, false);
    const bool found = map != nullptr && (MapWord(map->words, address) & BitOf(address)) != 0;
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
    // Under the table lock, which keeps the slots' maps attached: each map that records
    // blocks, and the root of each region with such a map.
    uint64_t bytes = 0;
    Lock(m_TableLock);
    for (const Region& region : m_Regions) {
        if ((LoadKey(region.key) & kInUse) == 0)
            continue;
        uint64_t maps = 0;
        for (const SlotMap* map : region.slots)
            if (map != nullptr && LoadCounter(map->records) != 0)
                maps++;
        if (maps != 0)
            bytes += kRootBytes + maps * kMapBytes;
    }
    Unlock(m_TableLock);
    return bytes;
}
