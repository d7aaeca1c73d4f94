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
// takes and releases it with plain stores. Any other thread takes the lock word,
// withdraws the bias with an expedited barrier and waits for the biased thread to leave;
// each withdrawal makes the next bias four times harder to get (up to 64K takes in a
// row), so contended locks stay on the lock word.
#pragma once

#include <cstdint>

#include "Runtime/foundation/threads/ProcessBarrier.h"

class Mutex
{
public:
    Mutex()
        : m_State(0), m_Depth(0), m_Owner(0), m_Spinners(0), m_Sleepers(0), m_InKernel(0), m_Waking(0), m_Bias(0),
          m_BiasHeld(0), m_LastTaker(0), m_Streak(0), m_BiasThreshold(kFirstBiasThreshold)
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
        if (__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != self || !EnterBiased(self))
            LockWord(self);
        SetOwner(self);
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        __atomic_store_n(&m_Owner, uintptr_t(0), __ATOMIC_RELAXED);
        if (__atomic_load_n(&m_BiasHeld, __ATOMIC_RELAXED) == CurrentThreadTag())
            __atomic_store_n(&m_BiasHeld, uintptr_t(0), __ATOMIC_RELEASE);
        else
            Release();
    }
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (OwnedBy(self)) {
            ++m_Depth;
            return true;
        }
        if (__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != self || !EnterBiased(self)) {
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
    // The thread the lock is biased to enters without an atomic operation: it announces
    // itself, then checks that the bias still stands (a revoking thread issues an
    // expedited barrier between withdrawing the bias and looking for the announcement).
    bool EnterBiased(uintptr_t self)
    {
        __atomic_store_n(&m_BiasHeld, self, __ATOMIC_RELAXED);
        if (ProcessBarriersAvailable())
            __atomic_signal_fence(__ATOMIC_SEQ_CST);
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST); // a forked child without barriers
        if (__atomic_load_n(&m_Bias, __ATOMIC_ACQUIRE) == self)
            return true;
        __atomic_store_n(&m_BiasHeld, uintptr_t(0), __ATOMIC_RELEASE);
        return false;
    }
    bool NeedsRevoke() const
    {
        return (__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) | __atomic_load_n(&m_BiasHeld, __ATOMIC_ACQUIRE)) != 0;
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
    void GrantBias(uintptr_t self);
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
    // The thread the lock is biased to (0: none): it takes and releases the lock without
    // the lock word while m_BiasHeld holds its tag. The others take the word and withdraw
    // the bias first.
    uintptr_t m_Bias;
    uintptr_t m_BiasHeld;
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
