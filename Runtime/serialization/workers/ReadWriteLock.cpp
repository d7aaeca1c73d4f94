#include "Runtime/serialization/workers/ReadWriteLock.h"

namespace {
constexpr int64_t kOneWaitingReader = int64_t(1) << ReadWriteLock::kWaitingReadersShift;
constexpr int64_t kOneWriter = int64_t(1) << ReadWriteLock::kWritersShift;

// Replaces the state with next(old) until the swap succeeds; returns the replaced value.
template <class Next> int64_t Update(int64_t* state, Next next)
{
    int64_t old = __atomic_load_n(state, __ATOMIC_RELAXED);
    while (!__atomic_compare_exchange_n(state, &old, next(old), true, __ATOMIC_ACQ_REL, __ATOMIC_RELAXED)) {
    }
    return old;
}
} // namespace

void ReadWriteLock::ReadLock()
{
    const int64_t old =
        Update(&m_State, [](int64_t value) { return Writers(value) == 0 ? value + 1 : value + kOneWaitingReader; });
    if (Writers(old) != 0)
        m_ReadSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    const int64_t old = Update(&m_State, [](int64_t value) { return value - 1; });
    if (HoldingReaders(old) == 1 && Writers(old) != 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const int64_t old = Update(&m_State, [](int64_t value) { return value + kOneWriter; });
    if (HoldingReaders(old) != 0 || Writers(old) != 0)
        m_WriteSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    const int64_t old = Update(&m_State, [](int64_t value) {
        // The waiting readers become the holding readers in the same swap.
        const int64_t waiting = WaitingReaders(value);
        int64_t next = value - kOneWriter;
        next &= ~(kCounterMask << kWaitingReadersShift);
        return next + waiting;
    });
    const int64_t admitted = WaitingReaders(old);
    if (admitted > 0) {
        for (int64_t i = 0; i < admitted; ++i)
            m_ReadSemaphore.Signal();
    } else if (Writers(old) >= 2) {
        m_WriteSemaphore.Signal();
    }
}
