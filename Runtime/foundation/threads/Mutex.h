// Recursive mutex and its scoped lock. Every engine mutex is recursive, and adaptive:
// engine locks are held for short work, so a contended lock is retried with a growing
// pause (the holder usually finishes meanwhile, and a thread that releases and takes it
// again keeps its cache lines) before the thread sleeps in the kernel.
//
// Taking a free lock is one atomic exchange; releasing it is a plain store followed by
// a look at who waits. A release calls a sleeper awake only when nobody spins and no
// woken thread is on its way, one wake-up at a time. The look needs no fence while the
// process can issue expedited memory barriers: a waiter that starts to sleep, or stops
// spinning after a wake-up, issues one before its next look at the lock, so every
// release either sees that waiter or has its store seen by it (without barriers the
// release is fenced).
//
// A lock that one thread takes many times in a row is biased to that thread, which then
// takes and releases it with plain stores. The thread announces that it is inside in a
// record of its own (no other thread writes there, so a thread that is late with its
// announcement can only ever change its own record), and the bias names that record.
// Another thread that wants it asks for the bias: the biased thread hands it over when
// it releases the lock, after a run of takes of its own (so that its cache lines stay put
// for a while), to the waiting threads in turn; only a thread outside the lock hands its
// own bias on. A thread whose request is not served in time (the biased thread is idle,
// or holds the lock long) takes the lock word, withdraws the bias with an expedited
// barrier and waits until the record no longer lists the lock. A contended lock word is
// biased to the thread that takes it, since handing the bias around costs less than the
// word; after a withdrawal no bias is granted for a pause that grows while biases are
// withdrawn soon after their grant.
//
// The recursive entry keeps the owner and the depth of nested takes; code that never
// takes a lock it already holds (the heaps) uses the unnested entry, which skips them.
//
// The fields are grouped by who writes them, each group on its own cache line: waiters
// looking at the lock cost the thread holding it no cache misses.
#pragma once

#include <cstdint>

#include "Runtime/foundation/threads/ProcessBarrier.h"

class Mutex;

namespace mutexbias {
// The locks a thread is inside through their bias. Written only by its thread, read by
// threads withdrawing a bias. Records are never freed: a thread's record is reused by a
// later thread once it has ended (and a bias naming it passes to that thread).
struct alignas(64) Record
{
    static constexpr int kSlots = 6;
    const Mutex* held[kSlots];
    Record* next;   // every record, for reuse
    uint32_t inUse; // 1 while a thread owns the record

    const Mutex** FreeSlot()
    {
        for (const Mutex*& slot : held)
            if (__atomic_load_n(&slot, __ATOMIC_RELAXED) == nullptr)
                return &slot;
        return nullptr;
    }
};
// The calling thread's record; until the thread is first biased (and once it is ending)
// a shared empty record that no bias names.
extern __thread Record* t_Record __attribute__((tls_model("initial-exec")));
#ifndef NDEBUG
// Tests only: called by a thread that found the lock biased to it, before it announces
// itself, so a test can hold a thread just there.
extern void (*g_BeforeAnnouncing)(const Mutex&);
#endif
} // namespace mutexbias

class Mutex
{
public:
    Mutex()
        : m_Owner(0), m_Depth(0), m_Slot(nullptr), m_Run(0), m_LastServed(0), m_RunStart(0), m_Bias(nullptr),
          m_Requests(0), m_Requesters(), m_State(0), m_Spinners(0), m_Sleepers(0), m_InKernel(0), m_Waking(0),
          m_Streak(0), m_Revoked(nullptr), m_LastTaker(0), m_BiasSince(0), m_NoBiasUntil(0), m_BiasPause(0)
    {
    }
    ~Mutex() {}
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (OwnedBy(self)) {
            ++m_Depth;
            return;
        }
        const Mutex** slot = EnterBiased();
        if (slot == nullptr)
            slot = LockSlow(self);
        SetOwner(self, slot);
    }
    void Unlock()
    {
        if (m_Depth != 0) {
            --m_Depth; // a nested lock
            return;
        }
        __atomic_store_n(&m_Owner, uintptr_t(0), __ATOMIC_RELAXED);
        UnlockUnnested();
    }
    // The same lock for a caller that never takes it while it holds it (its code takes it
    // at one level only): no owner bookkeeping for nested takes. Must not be mixed with
    // Lock on one thread while held.
    void LockUnnested()
    {
        const Mutex** slot = EnterBiased();
        if (__builtin_expect(slot == nullptr, 0))
            slot = LockSlow(CurrentThreadTag());
        m_Slot = slot;
    }
    void UnlockUnnested()
    {
        const Mutex** const slot = m_Slot;
        if (__builtin_expect(slot != nullptr, 1)) {
            __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE); // entered through the bias
            if (__builtin_expect(__atomic_load_n(&m_Requests, __ATOMIC_RELAXED) != 0, 0)) {
                // Others wait: the takes are counted, and every so many the run's length
                // is looked at. The counters are the biased thread's; relaxed atomics, as a
                // thread that withdrew the bias may reset them meanwhile (a lost count only
                // ends a run late).
                const int32_t run = __atomic_load_n(&m_Run, __ATOMIC_RELAXED) + 1;
                __atomic_store_n(&m_Run, run, __ATOMIC_RELAXED);
                if (run % kTakesPerClockRead == 0)
                    PassBias(run);
            }
            return;
        }
        Release();
    }
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (OwnedBy(self)) {
            ++m_Depth;
            return true;
        }
        const Mutex** const slot = EnterBiased();
        if (slot == nullptr) {
            if (__atomic_load_n(&m_State, __ATOMIC_RELAXED) != 0 ||
                __atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
                return false;
            if (NeedsRevoke() && !RevokeBias(false)) {
                Release(); // the thread the lock was biased to is inside
                return false;
            }
        }
        SetOwner(self, slot);
        return true;
    }

private:
    // A value unique to the calling thread while it runs: its thread pointer, read from
    // a register instead of through a library call.
    static uintptr_t CurrentThreadTag() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
    // Only the owner writes its own id, so a thread finding its id holds the lock.
    bool OwnedBy(uintptr_t self) const { return __atomic_load_n(&m_Owner, __ATOMIC_RELAXED) == self; }
    // `slot`: where the owner listed the lock when it entered through the bias, else null.
    void SetOwner(uintptr_t self, const Mutex** slot)
    {
        __atomic_store_n(&m_Owner, self, __ATOMIC_RELAXED);
        m_Slot = slot; // m_Depth is 0 whenever nobody owns the lock
    }
    // The thread the lock is biased to enters without an atomic operation: it lists the
    // lock in its record, then checks that the bias still stands (a revoking thread
    // issues an expedited barrier between withdrawing the bias and reading the record).
    // With its record full the thread takes the lock word. Returns the record's slot
    // that lists the lock, or null when the thread did not enter.
    const Mutex** EnterBiased()
    {
        mutexbias::Record* const record = mutexbias::t_Record;
        if (__builtin_expect(__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != record, 0))
            return nullptr;
#ifndef NDEBUG
        if (void (*const hook)(const Mutex&) = __atomic_load_n(&mutexbias::g_BeforeAnnouncing, __ATOMIC_RELAXED))
            hook(*this);
#endif
        // The first slot is nearly always the free one.
        const Mutex** const slot = __builtin_expect(__atomic_load_n(&record->held[0], __ATOMIC_RELAXED) == nullptr, 1)
                                       ? &record->held[0]
                                       : record->FreeSlot();
        if (__builtin_expect(slot == nullptr, 0))
            return nullptr;
        __atomic_store_n(slot, this, __ATOMIC_RELAXED);
        if (__builtin_expect(ProcessBarriersAvailable(), 1))
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST); // a forked child without barriers
        if (__builtin_expect(__atomic_load_n(&m_Bias, __ATOMIC_ACQUIRE) == record, 1))
            return slot;
        __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
        return nullptr;
    }
    // With the lock word held: a bias stands, or the thread of a withdrawn one may still
    // be inside.
    bool NeedsRevoke() const
    {
        return __atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != nullptr || m_Revoked != nullptr;
    }
    void Release()
    {
        __atomic_store_n(&m_State, 0, __ATOMIC_RELEASE);
        if (ProcessBarriersAvailable())
            __atomic_signal_fence(__ATOMIC_SEQ_CST); // keeps the store before the load below
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST);
        // Sleepers get a wake-up call unless a thread spinning, or one woken, will look.
        if (__atomic_load_n(&m_Sleepers, __ATOMIC_RELAXED) != 0 &&
            (__atomic_load_n(&m_Spinners, __ATOMIC_RELAXED) | __atomic_load_n(&m_Waking, __ATOMIC_RELAXED)) == 0)
            WakeSleeper();
    }
    // Waits for the bias to be handed over when another thread has it, else (or when that
    // takes too long) takes the lock word. Returns the slot of an entry through the bias,
    // null after taking the word.
    const Mutex** LockSlow(uintptr_t self);
    // Asks for the bias and waits for it; the slot when this thread entered with it.
    const Mutex** WaitForBias(mutexbias::Record* self);
    int AddRequest(mutexbias::Record* self);
    void WithdrawRequest(int slot, mutexbias::Record* self);
    // Called by the biased thread after every so many releases while others ask for the
    // bias: at the end of its run, the bias goes to the next waiting thread.
    void PassBias(int32_t run);
    // Takes the lock word; then the bias is withdrawn and its holder gone, and the run of
    // takes by one thread counted (a long run biases the lock to that thread). With
    // `mayAsk`, a bias granted meanwhile is asked for first (the slot when it was had).
    const Mutex** LockWord(uintptr_t self, bool mayAsk);
    bool Spin(int rounds);
    void LockContended();
    void WakeSleeper();
    // Withdraws the bias and waits (or, without `wait`, only looks) until its thread is
    // out; true when it is.
    bool RevokeBias(bool wait);
    bool Listed(const mutexbias::Record& record) const;
    void GrantBias();
    // Called after a change that lets releases skip their wake-up call, before the next
    // look at the lock.
    static void OrderAgainstReleases();

    // Takes in a row by one thread before the lock is biased to it.
    static constexpr int32_t kBiasStreak = 256;
    static constexpr int kRequestSlots = 4;
    // Releases by the biased thread between looks at the clock while others wait.
    static constexpr int32_t kTakesPerClockRead = 128;

    // Written by the thread holding the lock, on every take and release.
    alignas(64) uintptr_t m_Owner;
    // Locks taken again by the owner, not yet released.
    int32_t m_Depth;
    // The owner's record slot listing the lock when it entered through the bias, else null.
    const Mutex** m_Slot;
    // The biased thread's takes since a request came, and when that was; the request
    // slot it served last.
    int32_t m_Run;
    int32_t m_LastServed;
    int64_t m_RunStart;

    // Read on every take; written when the bias changes hands or a thread asks for it.
    // The record of the thread the lock is biased to (null: none): that thread takes and
    // releases the lock without the lock word, listing it in its record meanwhile. The
    // others ask for it, or take the word and withdraw the bias first.
    alignas(64) mutexbias::Record* m_Bias;
    // Requests in m_Requesters: the records of the threads waiting for the bias.
    int32_t m_Requests;
    mutexbias::Record* m_Requesters[kRequestSlots];

    // The lock word and its waiters. 0 free, 1 held; sleepers wait on it in the kernel.
    alignas(64) int32_t m_State;
    // Threads spinning before they sleep; threads in the sleeping part of a lock, and
    // those of them waiting in the kernel.
    int32_t m_Spinners;
    int32_t m_Sleepers;
    int32_t m_InKernel;
    // 1 while a woken sleeper has not yet looked at the lock: releases meanwhile wake
    // nobody else, so a contended lock makes one wake-up call at a time, not one per release.
    int32_t m_Waking;
    // Changed with the lock word held: the run of takes by one thread; the record of a
    // withdrawn bias whose thread may still be inside (a try-lock that found it inside
    // leaves it for the next taker).
    int32_t m_Streak;
    mutexbias::Record* m_Revoked;
    uintptr_t m_LastTaker;
    // When the bias was last granted, and before when none is granted again (monotonic
    // nanoseconds), and that pause after a withdrawal.
    int64_t m_BiasSince;
    int64_t m_NoBiasUntil;
    int64_t m_BiasPause;
};

class MutexAutoLock
{
public:
    explicit MutexAutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~MutexAutoLock() { m_Mutex.Unlock(); }
    MutexAutoLock(const MutexAutoLock&) = delete;
    MutexAutoLock& operator=(const MutexAutoLock&) = delete;

private:
    Mutex& m_Mutex;
};
