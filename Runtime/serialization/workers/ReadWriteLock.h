// Many readers or one writer over a shared structure. The state is one 64-bit word of
// three 21-bit counters changed by compare-and-swap, so an uncontended lock or unlock
// is a single swap; only a thread that must wait touches a semaphore. Writers take
// precedence: once a writer holds or waits, newly arriving readers queue behind it, and
// when it leaves, every reader queued at that moment is admitted together before the
// next writer. Not recursive: a thread holding either side must not lock again.
#pragma once

#include <cstdint>

#include "Runtime/foundation/threads/Semaphore.h"

class ReadWriteLock
{
public:
    // Each counter holds at most 2^21 - 1 threads.
    static constexpr int kCounterBits = 21;
    static constexpr int64_t kCounterMask = (int64_t(1) << kCounterBits) - 1;
    static constexpr int kWaitingReadersShift = kCounterBits;
    static constexpr int kWritersShift = 2 * kCounterBits;

    ReadWriteLock() : m_State(0) {}
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    // The state word and its counters, for diagnostics.
    int64_t GetState() const { return __atomic_load_n(&m_State, __ATOMIC_ACQUIRE); }
    static int64_t HoldingReaders(int64_t state) { return state & kCounterMask; }
    static int64_t WaitingReaders(int64_t state) { return (state >> kWaitingReadersShift) & kCounterMask; }
    static int64_t Writers(int64_t state) { return (state >> kWritersShift) & kCounterMask; }

private:
    int64_t m_State;
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};

class ReadLockScope
{
public:
    explicit ReadLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
    ~ReadLockScope() { m_Lock.ReadUnlock(); }
    ReadLockScope(const ReadLockScope&) = delete;
    ReadLockScope& operator=(const ReadLockScope&) = delete;

private:
    ReadWriteLock& m_Lock;
};

class WriteLockScope
{
public:
    explicit WriteLockScope(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~WriteLockScope() { m_Lock.WriteUnlock(); }
    WriteLockScope(const WriteLockScope&) = delete;
    WriteLockScope& operator=(const WriteLockScope&) = delete;

private:
    ReadWriteLock& m_Lock;
};
