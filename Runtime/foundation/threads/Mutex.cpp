#include "Runtime/foundation/threads/Mutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/ProcessBarrier.h"

namespace {
// Test-and-test-and-set with the pause doubling from one: about half a millisecond of
// pauses before sleeping, a quarter after a wake-up. Engine locks are held for short
// work, so a waiter nearly always gets the lock while it spins, and meanwhile releases
// need neither a fence nor a wake-up call; sleeping is for locks held long.
constexpr int kFirstSpinRound = 3;
constexpr int kSpinRounds = 15;
constexpr int kWokenSpinRounds = 14;

long Futex(int32_t* word, int op, int32_t value)
{
    return syscall(SYS_futex, word, op, value, nullptr, nullptr, 0);
}

using mutexbias::Record;

// What a thread's record pointer holds before the thread is first biased and while it
// ends: empty records that no bias names.
Record g_Unassigned{};
Record g_Ending{};
// Every record ever made, newest first; records are only added.
Record* g_Records = nullptr;
pthread_key_t g_RecordKey;
pthread_once_t g_RecordKeyOnce = PTHREAD_ONCE_INIT;

// At thread exit: the thread is outside every lock, so its record is free for another.
void ReturnRecord(void* record)
{
    mutexbias::t_Record = &g_Ending;
    __atomic_store_n(&static_cast<Record*>(record)->inUse, 0u, __ATOMIC_RELEASE);
}

void CreateRecordKey()
{
    if (pthread_key_create(&g_RecordKey, ReturnRecord) != 0)
        g_RecordKey = pthread_key_t(-1);
}

// A free record for the calling thread, or null. Records come from pages of their own
// (not the engine's allocators, which take mutexes).
Record* TakeRecord()
{
    pthread_once(&g_RecordKeyOnce, CreateRecordKey);
    if (g_RecordKey == pthread_key_t(-1))
        return nullptr;
    Record* record = nullptr;
    for (Record* r = __atomic_load_n(&g_Records, __ATOMIC_ACQUIRE); r != nullptr && record == nullptr; r = r->next) {
        uint32_t expected = 0;
        if (__atomic_load_n(&r->inUse, __ATOMIC_RELAXED) == 0 &&
            __atomic_compare_exchange_n(&r->inUse, &expected, 1u, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
            record = r;
    }
    if (record == nullptr) {
        constexpr size_t kPage = 4096;
        void* page = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return nullptr;
        Record* const records = static_cast<Record*>(page);
        const size_t count = kPage / sizeof(Record);
        records[0].inUse = 1;
        for (size_t i = 0; i + 1 < count; ++i)
            records[i].next = &records[i + 1];
        Record* head = __atomic_load_n(&g_Records, __ATOMIC_RELAXED);
        do
            records[count - 1].next = head;
        while (!__atomic_compare_exchange_n(&g_Records, &head, records, true, __ATOMIC_RELEASE, __ATOMIC_RELAXED));
        record = records;
    }
    if (pthread_setspecific(g_RecordKey, record) != 0) {
        __atomic_store_n(&record->inUse, 0u, __ATOMIC_RELEASE);
        return nullptr;
    }
    mutexbias::t_Record = record;
    return record;
}

} // namespace

__thread Record* mutexbias::t_Record = &g_Unassigned;
#ifndef NDEBUG
void (*mutexbias::g_BeforeAnnouncing)(const Mutex&) = nullptr;
#endif

void Mutex::LockWord(uintptr_t self)
{
    if (__atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
        LockContended();
    if (NeedsRevoke())
        RevokeBias(true);
    if (m_LastTaker != self) {
        m_LastTaker = self;
        m_Streak = 0;
    } else if (++m_Streak == m_BiasThreshold)
        GrantBias();
}

bool Mutex::Spin(int rounds)
{
    // The first look after 8 pauses: a thread that just lost the lock does not take it
    // straight back, so the holder keeps it (and its cache lines) for a run of takes.
    for (int round = kFirstSpinRound; round < rounds; ++round) {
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
    // Counted as spinning: releases meanwhile wake nobody, this thread looks at the lock.
    __atomic_fetch_add(&m_Spinners, 1, __ATOMIC_SEQ_CST);
    if (Spin(kSpinRounds)) {
        __atomic_fetch_sub(&m_Spinners, 1, __ATOMIC_SEQ_CST);
        return;
    }
    // From spinning to sleeping: counted as a sleeper before no longer spinning, then
    // every running thread passes a full barrier, so a release that still saw this
    // thread spinning has its store visible to the exchange below.
    __atomic_fetch_add(&m_Sleepers, 1, __ATOMIC_SEQ_CST);
    __atomic_fetch_sub(&m_Spinners, 1, __ATOMIC_SEQ_CST);
    OrderAgainstReleases();
    bool woken = false;
    while (true) {
        if (woken) {
            // A woken thread spins with the wake-up flag still set, so releases meanwhile
            // wake nobody else; it clears the flag before it looks at the lock again.
            bool taken = Spin(kWokenSpinRounds);
            __atomic_store_n(&m_Waking, 0, __ATOMIC_SEQ_CST);
            if (taken)
                break;
            OrderAgainstReleases();
        }
        if (__atomic_exchange_n(&m_State, 1, __ATOMIC_SEQ_CST) == 0)
            break;
        __atomic_fetch_add(&m_InKernel, 1, __ATOMIC_SEQ_CST);
        woken = Futex(&m_State, FUTEX_WAIT_PRIVATE, 1) == 0;
        __atomic_fetch_sub(&m_InKernel, 1, __ATOMIC_SEQ_CST);
    }
    __atomic_fetch_sub(&m_Sleepers, 1, __ATOMIC_SEQ_CST);
}

bool Mutex::RevokeBias(bool wait)
{
    if (Record* const biased = __atomic_load_n(&m_Bias, __ATOMIC_RELAXED)) {
        m_Revoked = biased;
        __atomic_store_n(&m_Bias, static_cast<Record*>(nullptr), __ATOMIC_SEQ_CST);
        // The biased thread's listing is visible below, or it sees the bias gone.
        if (ProcessBarriersAvailable())
            IssueProcessBarrier();
        else
            __atomic_thread_fence(__ATOMIC_SEQ_CST);
        m_BiasThreshold = m_BiasThreshold < kBiasThresholdLimit / 4 ? m_BiasThreshold * 4 : kBiasThresholdLimit;
        m_Streak = 0;
    }
    if (m_Revoked == nullptr)
        return true;
    for (int round = 0; Listed(*m_Revoked); ++round) {
        if (!wait)
            return false;
        if (round < 64)
            ProcessorYield();
        else
            sched_yield();
    }
    m_Revoked = nullptr;
    return true;
}

bool Mutex::Listed(const mutexbias::Record& record) const
{
    for (const Mutex* const& slot : record.held)
        if (__atomic_load_n(&slot, __ATOMIC_ACQUIRE) == this)
            return true;
    return false;
}

void Mutex::GrantBias()
{
    // Withdrawing a bias needs the expedited barrier.
    if (!ProcessBarriersAvailable())
        return;
    Record* record = mutexbias::t_Record;
    if (record == &g_Ending || (record == &g_Unassigned && (record = TakeRecord()) == nullptr))
        return;
    __atomic_store_n(&m_Bias, record, __ATOMIC_RELEASE);
}

void Mutex::OrderAgainstReleases()
{
    // Releases read the counts and the flag without a fence when barriers are available;
    // otherwise they are fenced and the sequentially consistent changes above suffice.
    if (ProcessBarriersAvailable())
        IssueProcessBarrier();
}

void Mutex::WakeSleeper()
{
    for (int attempt = 0;; ++attempt) {
        // The release store comes before the look at the counts and the flag (a spinner
        // leaving, or a woken thread clearing the flag, looks at the lock afterwards).
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
        if (__atomic_load_n(&m_Spinners, __ATOMIC_SEQ_CST) != 0)
            return; // a spinning thread takes the lock, or sleeps and is counted then
        int32_t expected = 0;
        if (__atomic_load_n(&m_Waking, __ATOMIC_SEQ_CST) != 0 ||
            !__atomic_compare_exchange_n(&m_Waking, &expected, 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST))
            return; // a woken thread is on its way to the lock
        if (Futex(&m_State, FUTEX_WAKE_PRIVATE, 1) > 0)
            return;
        // Nobody was asleep in the kernel. A sleeper that goes there later finds the lock
        // free, or held by a thread whose release sees the flag clear again. Only a
        // thread that went to sleep while the flag was set can be missed: then the lock
        // is free with a thread counted as waiting in the kernel, and the wake-up is
        // tried again.
        __atomic_store_n(&m_Waking, 0, __ATOMIC_SEQ_CST);
        OrderAgainstReleases();
        if (__atomic_load_n(&m_State, __ATOMIC_SEQ_CST) != 0 || __atomic_load_n(&m_InKernel, __ATOMIC_SEQ_CST) == 0)
            return;
        if (attempt >= 2)
            sched_yield();
    }
}
