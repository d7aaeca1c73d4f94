// The reader-writer spin word of GPU programs and passes: 0 free, n > 0 readers, -15 one
// writer. Readers spin while a writer holds it; a writer spins until it can swap 0 for -15.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace ShaderDesc {
class VariantLock
{
public:
    void LockShared() const
    {
        for (;;) {
            int64_t word = m_Word.load(std::memory_order_relaxed);
            if (word >= 0 && m_Word.compare_exchange_weak(word, word + 1, std::memory_order_acquire))
                return;
            std::this_thread::yield();
        }
    }
    void UnlockShared() const { m_Word.fetch_sub(1, std::memory_order_release); }
    void Lock() const
    {
        for (;;) {
            int64_t expected = 0;
            if (m_Word.compare_exchange_weak(expected, kWriter, std::memory_order_acquire))
                return;
            std::this_thread::yield();
        }
    }
    void Unlock() const { m_Word.store(0, std::memory_order_release); }

private:
    static const int64_t kWriter = -15;
    mutable std::atomic<int64_t> m_Word{0};
};

class SharedLockScope
{
public:
    explicit SharedLockScope(const VariantLock& lock) : m_Lock(lock) { m_Lock.LockShared(); }
    ~SharedLockScope() { m_Lock.UnlockShared(); }
    SharedLockScope(const SharedLockScope&) = delete;
    SharedLockScope& operator=(const SharedLockScope&) = delete;

private:
    const VariantLock& m_Lock;
};

class ExclusiveLockScope
{
public:
    explicit ExclusiveLockScope(const VariantLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
    ~ExclusiveLockScope() { m_Lock.Unlock(); }
    ExclusiveLockScope(const ExclusiveLockScope&) = delete;
    ExclusiveLockScope& operator=(const ExclusiveLockScope&) = delete;

private:
    const VariantLock& m_Lock;
};
} // namespace ShaderDesc
