#include "Runtime/foundation/threads/Mutex.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <time.h>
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
// A thread asking for the bias looks every 8 pauses (its looks only read lines the
// biased thread reads too), for up to 10 milliseconds before it withdraws the bias.
// An idle biased thread is told apart sooner: every 128th look (some microseconds) also
// reads its count of takes and whether it is inside, costing it cache misses, and four
// such looks in a row finding no new take and the thread outside withdraw the bias. Once
// the thread is seen busy, only every 1024th look reads them.
constexpr int kBiasWaitPauses = 8;
constexpr int kLooksPerClockRead = 256;
constexpr int64_t kBiasWaitNanoseconds = 10000000;
constexpr int kIdleSampleEvery = 128;
constexpr int kBusySampleEvery = 1024;
constexpr int kIdleSamples = 4;
// The biased thread keeps the bias for two milliseconds of takes after a request came: a
// thread taking over a lock takes over the cache lines of the data it guards (and those
// of a heap, many of them: the first rounds of work after a hand-over run at half speed),
// so hand-overs must be rare to cost little. Three waiters in turn still get it well
// within the wait above.
constexpr int64_t kBiasRunNanoseconds = 2000000;
// After a withdrawal no bias is granted for a while: 100 microseconds, doubled (up to
// 10 milliseconds) each time a bias is withdrawn within 200 microseconds of its grant, so
// that withdrawals (some microseconds each) stay rare however the lock is used.
constexpr int64_t kShortBiasNanoseconds = 200000;
constexpr int64_t kFirstBiasPauseNanoseconds = 100000;
constexpr int64_t kBiasPauseLimitNanoseconds = 10000000;

int64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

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

// The calling thread's own record, taken on first need; null while the thread ends or
// when no record can be had.
Record* OwnRecord()
{
    Record* const record = mutexbias::t_Record;
    if (record == &g_Ending)
        return nullptr;
    return record == &g_Unassigned ? TakeRecord() : record;
}

} // namespace

__thread Record* mutexbias::t_Record = &g_Unassigned;
#ifndef NDEBUG
void (*mutexbias::g_BeforeAnnouncing)(const Mutex&) = nullptr;
#endif

const Mutex** Mutex::LockSlow(uintptr_t self)
{
    const bool biased = __atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != nullptr;
    if (biased)
        if (Record* const own = OwnRecord())
            if (const Mutex** const slot = WaitForBias(own))
                return slot;
    return LockWord(self, !biased);
}

int Mutex::AddRequest(Record* self)
{
    for (int slot = 0; slot < kRequestSlots; ++slot) {
        Record* expected = nullptr;
        if (__atomic_load_n(&m_Requesters[slot], __ATOMIC_RELAXED) == nullptr &&
            __atomic_compare_exchange_n(&m_Requesters[slot], &expected, self, false, __ATOMIC_SEQ_CST,
                                        __ATOMIC_RELAXED)) {
            __atomic_fetch_add(&m_Requests, 1, __ATOMIC_SEQ_CST);
            return slot;
        }
    }
    return -1;
}

void Mutex::WithdrawRequest(int slot, Record* self)
{
    Record* expected = self;
    if (slot >= 0 && __atomic_compare_exchange_n(&m_Requesters[slot], &expected, static_cast<Record*>(nullptr), false,
                                                 __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
        __atomic_fetch_sub(&m_Requests, 1, __ATOMIC_SEQ_CST);
}

const Mutex** Mutex::WaitForBias(Record* self)
{
    int slot = -1;
    int idle = 0;
    int32_t lastRun = -1;
    int nextSample = kIdleSampleEvery - 1;
    int64_t deadline = 0;
    for (int look = 0;; ++look) {
        Record* const bias = __atomic_load_n(&m_Bias, __ATOMIC_RELAXED);
        if (bias == self) {
            // Handed over (the thread that served the request cleared it already).
            WithdrawRequest(slot, self);
            return EnterBiased();
        }
        if (bias == nullptr)
            break; // withdrawn: the lock word decides
        if (look % kLooksPerClockRead == 0) {
            const int64_t now = MonotonicNanoseconds();
            if (deadline == 0)
                deadline = now + kBiasWaitNanoseconds;
            else if (now >= deadline)
                break;
        }
        if (look == nextSample) {
            // Idle: no take since the last look (the biased thread counts its takes
            // while requests wait) and not inside either. A thread found busy is looked
            // at less often from then on, as every look costs it cache misses.
            const int32_t run = __atomic_load_n(&m_Run, __ATOMIC_RELAXED);
            nextSample = look + kIdleSampleEvery;
            if (lastRun < 0) {
                // The first look: nothing to compare with yet.
            } else if (run != lastRun || Listed(*bias)) {
                idle = 0;
                nextSample = look + kBusySampleEvery;
            } else if (++idle == kIdleSamples) {
                break;
            }
            lastRun = run;
        }
        // Asked (again, once a request was served or when the slots were full).
        if (slot < 0 || __atomic_load_n(&m_Requesters[slot], __ATOMIC_RELAXED) != self)
            slot = AddRequest(self);
        for (int pause = 0; pause < kBiasWaitPauses; ++pause)
            ProcessorYield();
    }
    WithdrawRequest(slot, self);
    return nullptr;
}

void Mutex::PassBias(int32_t run)
{
    // The run is timed from its first look at the clock.
    const int64_t now = MonotonicNanoseconds();
    if (run == kTakesPerClockRead) {
        __atomic_store_n(&m_RunStart, now, __ATOMIC_RELAXED);
        return;
    }
    if (now - __atomic_load_n(&m_RunStart, __ATOMIC_RELAXED) < kBiasRunNanoseconds)
        return;
    Record* const self = mutexbias::t_Record;
    for (int i = 1; i <= kRequestSlots; ++i) {
        const int slot = (__atomic_load_n(&m_LastServed, __ATOMIC_RELAXED) + i) % kRequestSlots;
        Record* next = __atomic_load_n(&m_Requesters[slot], __ATOMIC_RELAXED);
        if (next == nullptr || !__atomic_compare_exchange_n(&m_Requesters[slot], &next, static_cast<Record*>(nullptr),
                                                            false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED))
            continue;
        __atomic_fetch_sub(&m_Requests, 1, __ATOMIC_SEQ_CST);
        __atomic_store_n(&m_LastServed, slot, __ATOMIC_RELAXED);
        __atomic_store_n(&m_Run, 0, __ATOMIC_RELAXED);
        // This thread is outside the lock, and only it enters through its bias, so the
        // bias passes on with nobody inside. Fails only when a thread withdrew the bias
        // meanwhile; the requester then takes the lock word.
        Record* expected = self;
        __atomic_compare_exchange_n(&m_Bias, &expected, next, false, __ATOMIC_SEQ_CST, __ATOMIC_RELAXED);
        return;
    }
}

const Mutex** Mutex::LockWord(uintptr_t self, bool mayAsk)
{
    bool contended = false;
    if (__atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0) {
        LockContended();
        contended = true;
    }
    if (mayAsk && __atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != nullptr)
        if (Record* const own = OwnRecord()) {
            // Biased while this thread waited for the word: it asks for the bias like the
            // others instead of withdrawing it.
            Release();
            if (const Mutex** const slot = WaitForBias(own))
                return slot;
            if (__atomic_exchange_n(&m_State, 1, __ATOMIC_ACQUIRE) != 0)
                LockContended();
        }
    if (NeedsRevoke())
        RevokeBias(true);
    // A long run of takes by one thread, or a contended take (the lock word then costs
    // more than handing the bias around), biases the lock to the taker.
    if (m_LastTaker != self) {
        m_LastTaker = self;
        m_Streak = 0;
    } else if (++m_Streak % kBiasStreak == 0)
        contended = true;
    if (contended)
        GrantBias();
    return nullptr;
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
    // An exchange: the biased thread may be handing the bias on meanwhile, and the
    // thread to wait for is the one it names last.
    if (__atomic_load_n(&m_Bias, __ATOMIC_RELAXED) != nullptr)
        if (Record* const biased = __atomic_exchange_n(&m_Bias, static_cast<Record*>(nullptr), __ATOMIC_SEQ_CST)) {
            m_Revoked = biased;
            // The biased thread's listing is visible below, or it sees the bias gone.
            if (ProcessBarriersAvailable())
                IssueProcessBarrier();
            else
                __atomic_thread_fence(__ATOMIC_SEQ_CST);
            const int64_t now = MonotonicNanoseconds();
            if (now - m_BiasSince >= kShortBiasNanoseconds)
                m_BiasPause = kFirstBiasPauseNanoseconds;
            else if (m_BiasPause < kBiasPauseLimitNanoseconds)
                m_BiasPause =
                    m_BiasPause * 2 < kBiasPauseLimitNanoseconds ? m_BiasPause * 2 : kBiasPauseLimitNanoseconds;
            m_NoBiasUntil = now + m_BiasPause;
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
    const int64_t now = MonotonicNanoseconds();
    if (now < m_NoBiasUntil)
        return;
    Record* const record = OwnRecord();
    if (record == nullptr)
        return;
    __atomic_store_n(&m_Run, 0, __ATOMIC_RELAXED);
    m_BiasSince = now;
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
