#include "Runtime/foundation/lockfree/StealingDeque.h"

#include <cstddef>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
constexpr int64_t kInitialRingSize = 1024;
}

// Entry i of the deque lives at i & mask. Entries are atomic words: a thief may read one
// that the owner is overwriting, and then fails its swap.
struct StealingDeque::Ring
{
    int64_t mask;
    Ring* outgrown; // the ring this one replaced
    AtomicNode* entries[1];

    static Ring* Create(int64_t size, Ring* outgrown, MemoryLabel label)
    {
        void* memory = LabelledMalloc(offsetof(Ring, entries) + sizeof(AtomicNode*) * static_cast<size_t>(size), label,
                                      64, "", __LINE__);
        Ring* ring = static_cast<Ring*>(memory);
        ring->mask = size - 1;
        ring->outgrown = outgrown;
        return ring;
    }
    AtomicNode* Load(int64_t index) const { return __atomic_load_n(&entries[index & mask], __ATOMIC_RELAXED); }
    void Store(int64_t index, AtomicNode* node) { __atomic_store_n(&entries[index & mask], node, __ATOMIC_RELAXED); }
};

StealingDeque::StealingDeque(MemoryLabel label)
    : m_Top(0), m_Bottom(0), m_Ring(Ring::Create(kInitialRingSize, nullptr, label)), m_OldTop(0), m_Label(label),
      m_End()
{
}

StealingDeque::~StealingDeque()
{
    Ring* ring = m_Ring;
    while (ring != nullptr) {
        Ring* outgrown = ring->outgrown;
        LabelledFree(ring, m_Label);
        ring = outgrown;
    }
}

StealingDeque::Ring* StealingDeque::Grow(Ring* ring, int64_t top, int64_t bottom)
{
    Ring* grown = Ring::Create(2 * (ring->mask + 1), ring, m_Label);
    for (int64_t i = top; i < bottom; ++i)
        grown->Store(i, ring->Load(i));
    // Published before the bottom that covers the new entries: a thief that sees those
    // sees this ring.
    __atomic_store_n(&m_Ring, grown, __ATOMIC_RELEASE);
    return grown;
}

void StealingDeque::Push(AtomicNode* node)
{
    const int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
    Ring* ring = __atomic_load_n(&m_Ring, __ATOMIC_RELAXED);
    // The top only grows: an old value overstates the fill, so the thieves' line is read
    // only when the ring may be full.
    if (bottom - m_OldTop > ring->mask) {
        m_OldTop = __atomic_load_n(&m_Top, __ATOMIC_ACQUIRE) & ~kTopLocked;
        if (bottom - m_OldTop > ring->mask)
            ring = Grow(ring, m_OldTop, bottom);
    }
    ring->Store(bottom, node);
    // Releases the node's contents and the entry to the thieves.
    __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELEASE);
}

AtomicNode* StealingDeque::Pop()
{
    int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
    // Empty, and only the owner can make it otherwise: no need to claim the bottom entry.
    if (bottom <= (__atomic_load_n(&m_Top, __ATOMIC_RELAXED) & ~kTopLocked))
        return nullptr;
    --bottom;
    Ring* ring = __atomic_load_n(&m_Ring, __ATOMIC_RELAXED);
    // The claim must be visible before the top is read, so that a thief and the owner
    // never both take an entry: a thief that locks the top later sees it.
    __atomic_store_n(&m_Bottom, bottom, __ATOMIC_SEQ_CST);
    for (;;) {
        int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
        if ((top & kTopLocked) != 0) {
            // A batch thief may have read the bottom before the claim: it takes no entry
            // at or beyond top + kMaxStealBatch.
            if (bottom >= (top & ~kTopLocked) + kMaxStealBatch)
                break;
            // Closer than that: give the claim back rather than wait on a thief that may
            // not be running; the entries stay for the next look (released again, as a
            // thief that sees this bottom may take the entry under it).
            __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELEASE);
            return nullptr;
        }
        if (top > bottom) {
            // Thieves took the last ones meanwhile.
            __atomic_store_n(&m_Bottom, top, __ATOMIC_RELAXED);
            return nullptr;
        }
        if (top < bottom)
            break;
        // The last entry: settle the race with the thieves on the top. A failure means a
        // thief took it or holds the lock: look again.
        if (__atomic_compare_exchange_n(&m_Top, &top, top + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED)) {
            AtomicNode* node = ring->Load(bottom);
            __atomic_store_n(&m_Bottom, bottom + 1, __ATOMIC_RELAXED);
            return node;
        }
    }
    return ring->Load(bottom);
}

AtomicNode* StealingDeque::Steal()
{
    int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
    if ((top & kTopLocked) != 0)
        return nullptr;
    const int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_SEQ_CST);
    if (top >= bottom)
        return nullptr;
    const Ring* ring = __atomic_load_n(&m_Ring, __ATOMIC_ACQUIRE);
    AtomicNode* node = ring->Load(top);
    if (!__atomic_compare_exchange_n(&m_Top, &top, top + 1, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
        return nullptr;
    return node;
}

int StealingDeque::StealBatch(AtomicNode** nodes, int max)
{
    int64_t top = __atomic_load_n(&m_Top, __ATOMIC_SEQ_CST);
    if ((top & kTopLocked) != 0 || top >= __atomic_load_n(&m_Bottom, __ATOMIC_SEQ_CST))
        return 0;
    if (!__atomic_compare_exchange_n(&m_Top, &top, top | kTopLocked, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
        return 0;
    // Read after the lock: an owner that claimed an entry before it is seen here, and one
    // that claims later waits or stays clear of the entries taken (see Pop).
    const int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_SEQ_CST);
    int64_t count = bottom > top ? (bottom - top + 1) / 2 : 0;
    if (max > kMaxStealBatch)
        max = kMaxStealBatch;
    if (count > max)
        count = max;
    const Ring* ring = __atomic_load_n(&m_Ring, __ATOMIC_ACQUIRE);
    for (int64_t i = 0; i < count; ++i)
        nodes[i] = ring->Load(top + i);
    // Only the lock's holder changes a locked top.
    __atomic_store_n(&m_Top, top + count, __ATOMIC_SEQ_CST);
    return static_cast<int>(count);
}

bool StealingDeque::IsEmpty() const
{
    return (__atomic_load_n(&m_Top, __ATOMIC_RELAXED) & ~kTopLocked) >= __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
}

bool StealingDeque::HoldsMoreThan(int64_t count)
{
    const int64_t bottom = __atomic_load_n(&m_Bottom, __ATOMIC_RELAXED);
    if (bottom - m_OldTop <= count)
        return false;
    m_OldTop = __atomic_load_n(&m_Top, __ATOMIC_RELAXED) & ~kTopLocked;
    return bottom - m_OldTop > count;
}
