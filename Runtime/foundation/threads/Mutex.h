// Recursive mutex and its scoped lock. Every engine mutex is recursive, and adaptive:
// engine locks are held for short work, so a contended lock is retried with a growing
// pause (the holder usually finishes meanwhile, and a thread that releases and takes it
// again keeps its cache lines) before the thread sleeps in the kernel.
#pragma once

#include <cstdint>

class Mutex
{
public:
    Mutex() : m_State(0), m_Depth(0), m_Owner(0) {}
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
        int32_t expected = 0;
        if (!__atomic_compare_exchange_n(&m_State, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            LockContended();
        SetOwner(self);
    }
    void Unlock()
    {
        if (--m_Depth != 0)
            return;
        __atomic_store_n(&m_Owner, uintptr_t(0), __ATOMIC_RELAXED);
        if (__atomic_exchange_n(&m_State, 0, __ATOMIC_RELEASE) == 2)
            WakeOne();
    }
    bool TryLock()
    {
        const uintptr_t self = CurrentThreadTag();
        if (OwnedBy(self)) {
            ++m_Depth;
            return true;
        }
        int32_t expected = 0;
        if (!__atomic_compare_exchange_n(&m_State, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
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
    void LockContended();
    void WakeOne();

    // 0 free, 1 held, 2 held with sleepers.
    int32_t m_State;
    int32_t m_Depth;
    uintptr_t m_Owner;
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
