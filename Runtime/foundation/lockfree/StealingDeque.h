// A growable ring of node pointers with one owning thread: the owner pushes and pops at
// the bottom (LIFO) with plain stores, any other thread takes from the top (the oldest
// entry) with one compare-and-swap. Pushing costs the owner no locked operation, and
// thieves contend only with each other and with the owner's pop of the last entry.
// Only the owner may call Push and Pop; Steal, StealBatch and IsEmpty are for any thread.
// The nodes' links are not used, and a node is read by a thief only once it has taken it.
//
// A batch thief locks the top (a flag bit in it) while it reads the bottom and its
// entries, then moves the top past them; it takes at most kMaxStealBatch. The owner's
// pop needs no locked operation while it stays that far from a locked top; closer than
// that it gives its claim back and finds nothing this time rather than wait on a thief
// that may not be running. The last entry is settled with a swap as before.
#pragma once

#include <cstdint>

#include "Runtime/foundation/memory/MemoryLabels.h"

struct AtomicNode;

class StealingDeque
{
public:
    explicit StealingDeque(MemoryLabel label = kMemLabelThread);
    // Frees the ring and every ring it outgrew; the entries still held belong to the caller.
    ~StealingDeque();
    StealingDeque(const StealingDeque&) = delete;
    StealingDeque& operator=(const StealingDeque&) = delete;

    // Owner only. The ring doubles when full; the outgrown one is kept until destruction,
    // since a thief may still be reading it.
    void Push(AtomicNode* node);
    // Owner only: the most recently pushed entry, or null when empty or when a batch thief
    // is taking entries near the bottom (the entries left are there for the next look).
    AtomicNode* Pop();
    // Any thread: the oldest entry, or null when empty or when another thread took it first.
    AtomicNode* Steal();
    // Any thread: up to max (at most kMaxStealBatch) of the oldest entries, about half of
    // those there, into nodes, oldest first; how many it took (0 when empty or busy).
    int StealBatch(AtomicNode** nodes, int max);
    enum
    {
        kMaxStealBatch = 16,
    };
    bool IsEmpty() const;
    // Owner only: whether more than count entries are held. The thieves' top is read
    // only when the owner's last look at it says so.
    bool HoldsMoreThan(int64_t count);

private:
    struct Ring;
    Ring* Grow(Ring* ring, int64_t top, int64_t bottom);
    // Set in the top while a batch thief holds it.
    static constexpr int64_t kTopLocked = int64_t(1) << 62;

    // Taken by thieves; the owner's fields sit on a line of their own.
    alignas(64) int64_t m_Top;
    alignas(64) int64_t m_Bottom;
    Ring* m_Ring;
    int64_t m_OldTop; // the owner's last look at the top
    MemoryLabel m_Label;
    alignas(64) char m_End[1];
};
