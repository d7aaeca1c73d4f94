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
// Any other thread takes the lock word, withdraws the bias with an expedited barrier and
// waits until the record no longer lists the lock; each withdrawal makes the next bias
// four times harder to get (up to 64K takes in a row), so contended locks stay on the
// lock word.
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
        : m_State(0), m_Depth(0), m_Owner(0), m_Spinners(0), m_Sleepers(0), m_InKernel(0), m_Waking(0), m_Bias(nullptr),
          m_Revoked(nullptr), m_LastTaker(0), m_Streak(0), m_BiasThreshold(kFirstBiasThreshold)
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
        if (!EnterBiased())
            LockWord(self);
        SetOwner(self);
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        __atomic_store_n(&m_Owner, uintptr_t(0), __ATOMIC_RELAXED);
        for (const Mutex*& slot : mutexbias::t_Record->held)
            if (__atomic_load_n(&slot, __ATOMIC_RELAXED) == this) {
                __atomic_store_n(&slot, nullptr, __ATOMIC_RELEASE); // entered through the bias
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
        if (!EnterBiased()) {
            if (__atomic_load_n(&m_State, __ATOMIC_RELAXED) != 0 ||
                __atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
                return false;
            if (NeedsRevoke() && !RevokeBias(false)) {
                Release(); // the thread the lock was biased to is inside
                return false;
            }
        }
        SetOwner(self);
        return true;
    }

private:
    // A value unique to the calling thread while it runs: its thread pointer, read from
    // a register instead of through a library call.
    static uintptr_t CurrentThreadTag() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
    // Only the owner writes its own id, so a thread finding its id holds the lock.
    bool OwnedBy(uintptr_t self) const { return __atomic_load_n(&m_Owner, __ATOMIC_RELAXED) == self; }
    void SetOwner(uintptr_t self)
    {
        __atomic_store_n(&m_Owner, self, __ATOMIC_RELAXED);
        m_Depth = 1;
    }
    // The thread the lock is biased to enters without an atomic operation: it lists the
    // lock in its record, then checks that the bias still stands (a revoking thread
    // issues an expedited barrier between withdrawing the bias and reading the record).
    // With its record full the thread takes the lock word.
    bool EnterBiased()
    {
        mutexbias::Record* const record = mutexbias::t_Record;
        if (__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != record)
            return false;
#ifndef NDEBUG
        if (void (*const hook)(const Mutex&) = __atomic_load_n(&mutexbias::g_BeforeAnnouncing, __ATOMIC_RELAXED))
            hook(*this);
#endif
        const Mutex** const slot = record->FreeSlot();
        if (slot == nullptr)
            return false;
        __atomic_store_n(slot, this, __ATOMIC_RELAXED);
        if (ProcessBarriersAvailable())
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST); // a forked child without barriers
        if (__atomic_load_n(&m_Bias, __ATOMIC_ACQUIRE) == record)
            return true;
        __atomic_store_n(slot, nullptr, __ATOMIC_RELEASE);
        return false;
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
    // Takes the lock word; then the bias is withdrawn and its holder gone, and the run of
    // takes by one thread counted (a long run biases the lock to that thread).
    void LockWord(uintptr_t self);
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

    // Takes in a row by one thread before the lock is biased to it; each withdrawn bias
    // makes the next one four times harder to get, up to the limit: a withdrawal (an
    // expedited barrier, some microseconds) then comes at most once per 64K takes.
    static constexpr int32_t kFirstBiasThreshold = 256;
    static constexpr int32_t kBiasThresholdLimit = 1 << 16;

    // 0 free, 1 held; sleepers wait on it in the kernel.
    int32_t m_State;
    int32_t m_Depth;
    uintptr_t m_Owner;
    // Threads spinning before they sleep; threads in the sleeping part of a lock, and
    // those of them waiting in the kernel.
    int32_t m_Spinners;
    int32_t m_Sleepers;
    int32_t m_InKernel;
    // 1 while a woken sleeper has not yet looked at the lock: releases meanwhile wake
    // nobody else, so a contended lock makes one wake-up call at a time, not one per release.
    int32_t m_Waking;
    // The record of the thread the lock is biased to (null: none): that thread takes and
    // releases the lock without the lock word, listing it in its record meanwhile. The
    // others take the word and withdraw the bias first.
    mutexbias::Record* m_Bias;
    // Changed with the lock word held: the record of a withdrawn bias whose thread may
    // still be inside (a try-lock that found it inside leaves it for the next taker).
    mutexbias::Record* m_Revoked;
    // Changed with the lock word held.
    uintptr_t m_LastTaker;
    int32_t m_Streak;
    int32_t m_BiasThreshold;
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
