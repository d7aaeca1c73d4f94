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
#pragma once

#include <cstdint>

class Mutex
{
public:
    Mutex() : m_State(0), m_Depth(0), m_Owner(0), m_Spinners(0), m_Sleepers(0), m_InKernel(0), m_Waking(0) {}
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
        if (__atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
            LockContended();
        SetOwner(self);
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        __atomic_store_n(&m_Owner, uintptr_t(0), __ATOMIC_RELAXED);
        __atomic_store_n(&m_State, 0, __ATOMIC_RELEASE);
        if (__atomic_load_n(&s_UnlockWithoutFence, __ATOMIC_RELAXED))
            __atomic_signal_fence(__ATOMIC_SEQ_CST); // keeps the store before the load below
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST);
        // Sleepers get a wake-up call unless a thread spinning, or one woken, will look.
        if (__atomic_load_n(&m_Sleepers, __ATOMIC_RELAXED) != 0 &&
            (__atomic_load_n(&m_Spinners, __ATOMIC_RELAXED) | __atomic_load_n(&m_Waking, __ATOMIC_RELAXED)) == 0)
            WakeSleeper();
    }
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (OwnedBy(self)) {
            ++m_Depth;
            return true;
        }
        if (__atomic_load_n(&m_State, __ATOMIC_RELAXED) != 0 || __atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
            return false;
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
    bool Spin(int rounds);
    void LockContended();
    void WakeSleeper();
    // Called after a change that lets releases skip their wake-up call, before the next
    // look at the lock.
    static void OrderAgainstReleases();

    // Set once the process is registered for expedited memory barriers.
    static bool s_UnlockWithoutFence;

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
