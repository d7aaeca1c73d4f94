#include "Runtime/foundation/threads/Mutex.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/foundation/threads/CurrentThread.h"

namespace {
// Test-and-test-and-set with the pause doubling from one: about 15 microseconds of
// pauses before sleeping, and a short try after each wake-up.
constexpr int kSpinRounds = 10;
constexpr int kSpinRoundsAfterWake = 4;

long Futex(int32_t* word, int op, int32_t value)
{
    return syscall(SYS_futex, word, op, value, nullptr, nullptr, 0);
}

long Membarrier(int command)
{
    return syscall(SYS_membarrier, command, 0, 0);
}

// Registers the process for expedited barriers once; true when sleepers issue them
// (and releases may skip their fence).
bool SleepersIssueBarriers()
{
    static const bool registered = [] {
        if (Membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) != 0)
            return false;
        return true;
    }();
    return registered;
}
} // namespace

// Registered while the program starts; mutexes used before that release with a fence.
bool Mutex::s_UnlockWithoutFence = SleepersIssueBarriers();

bool Mutex::Spin(int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (int pause = 0; pause < (1 << round); ++pause)
            ProcessorYield();
        // Read first: trying only when it looks free keeps the line shared meanwhile.
        if (__atomic_load_n(&m_State, __ATOMIC_RELAXED) == 0 && __atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) == 0)
            return true;
    }
    return false;
}

void Mutex::LockContended()
{
    if (Spin(kSpinRounds))
        return;
    if (SleepersIssueBarriers()) {
        __atomic_fetch_add(&m_Sleepers, 1, __ATOMIC_SEQ_CST);
        // Every running thread passes a full barrier: a release that missed the count
        // above has its store visible to the exchange below.
        Membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
    } else
        __atomic_fetch_add(&m_Sleepers, 1, __ATOMIC_SEQ_CST);
    while (__atomic_exchange_n(&m_State, 1, __ATOMIC_SEQ_CST) != 0) {
        if (Futex(&m_State, FUTEX_WAIT_PRIVATE, 1) == 0) {
            // Woken (or spuriously back): the next release may wake another sleeper.
            __atomic_store_n(&m_Waking, 0, __ATOMIC_SEQ_CST);
            if (Spin(kSpinRoundsAfterWake))
                break;
        }
    }
    __atomic_fetch_sub(&m_Sleepers, 1, __ATOMIC_SEQ_CST);
}

void Mutex::WakeSleeper()
{
    for (int attempt = 0;; ++attempt) {
        // The release store comes before the look at the flag (and the woken thread
        // clears the flag before its next look at the lock).
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        int32_t expected = 0;
        if (__atomic_load_n(&m_Waking, __ATOMIC_SEQ_CST) != 0 ||
            !__atomic_compare_exchange_n(&m_Waking, &expected, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return; // a woken thread is on its way to the lock
        if (Futex(&m_State, FUTEX_WAKE_PRIVATE, 1) > 0)
            return;
        // Nobody was asleep in the kernel yet. A sleeper on its way there finds the lock
        // free, or held by a thread whose release sees the flag clear again; only a free
        // lock with sleepers still counted needs another try.
        __atomic_store_n(&m_Waking, 0, __ATOMIC_SEQ_CST);
        if (__atomic_load_n(&m_State, __ATOMIC_SEQ_CST) != 0 || __atomic_load_n(&m_Sleepers, __ATOMIC_SEQ_CST) == 0)
            return;
        if (attempt >= 2)
            sched_yield();
    }
}
