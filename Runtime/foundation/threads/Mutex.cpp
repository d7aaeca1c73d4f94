#include "Runtime/foundation/threads/Mutex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
// About 20 microseconds of pauses, doubling from one, before sleeping.
constexpr int kSpinRounds = 10;

void FutexWait(int32_t* word, int32_t value)
{
    syscall(SYS_futex, word, FUTEX_WAIT_PRIVATE, value, nullptr, nullptr, 0);
}
} // namespace

void Mutex::LockContended()
{
    for (int round = 0; round < kSpinRounds; ++round) {
        for (int pause = 0; pause < (1 << round); ++pause)
            ProcessorYield();
        // Read first: trying only when it looks free keeps the line shared meanwhile.
        int32_t expected = 0;
        if (__atomic_load_n(&m_State, __ATOMIC_RELAXED) == 0 &&
            __atomic_compare_exchange_n(&m_State, &expected, 1, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            return;
    }
    // Sleep until woken, marking the lock as having sleepers (2); whoever takes it from
    // here keeps that mark, so its unlock wakes the next sleeper.
    while (__atomic_exchange_n(&m_State, 2, __ATOMIC_ACQUIRE) != 0)
        FutexWait(&m_State, 2);
}

void Mutex::WakeOne()
{
    syscall(SYS_futex, &m_State, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
