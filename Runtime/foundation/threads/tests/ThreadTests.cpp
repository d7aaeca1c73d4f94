#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <atomic>
#include <cstring>
#include <string>

#include "Platform/system/PlatformThread.h"
#include "Runtime/foundation/threads/AtomicOps.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/Thread.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/foundation/utility/Sanitizers.h"
#include "Runtime/testing/LogCapture.h"

namespace {
// What a test thread saw of itself.
struct Observation
{
    char name[32] = {};
    size_t stackSize = 0;
    int policy = -1;
    int priority = -100;
    bool isMainThread = true;
    Thread* self = nullptr;
};

void* Observe(void* data)
{
    Observation& seen = *static_cast<Observation*>(data);
    if (!PlatformGetCurrentThreadName(seen.name, sizeof(seen.name)))
        strcpy(seen.name, "<unreadable>");
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &seen.stackSize);
        pthread_attr_destroy(&attr);
    }
    sched_param param;
    pthread_getschedparam(pthread_self(), &seen.policy, &param);
    seen.priority = param.sched_priority;
    seen.isMainThread = CurrentThreadIsMainThread();
    return nullptr;
}

Observation RunAndObserve(Thread& thread, size_t stackSize)
{
    Observation seen;
    thread.Run(Observe, &seen, stackSize);
    thread.WaitForExit();
    return seen;
}

TEST(Thread, DefaultsAndLifecycle)
{
    Thread thread;
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    EXPECT_EQ(0x10000u, thread.GetTempMemorySize());
    EXPECT_EQ(nullptr, thread.GetName());

    Observation seen = RunAndObserve(thread, 0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(seen.isMainThread);
    EXPECT_TRUE(CurrentThreadIsMainThread());
    // A Thread runs again once joined.
    seen = RunAndObserve(thread, 0);
    EXPECT_FALSE(seen.isMainThread);
}

TEST(Thread, NamesAndStackSizes)
{
    char ownName[32];
    ASSERT_TRUE(PlatformGetCurrentThreadName(ownName, sizeof(ownName)));

    Thread named;
    named.SetName("VorlaPreload");
    Observation seen = RunAndObserve(named, 0x20000);
    EXPECT_STREQ("VorlaPreload", seen.name);
#if VORLA_THREAD_SANITIZER
    EXPECT_GE(seen.stackSize, 0x20000u); // the sanitizer enlarges small stacks
#else
    EXPECT_EQ(0x20000u, seen.stackSize);
#endif

    // Names longer than the platform allows are cut to 15 characters.
    Thread longName;
    longName.SetName("VorlaGfxDeviceWorker");
    EXPECT_STREQ("VorlaGfxDeviceW", RunAndObserve(longName, 0).name);

    // An unnamed thread keeps the name it inherits; stack size 0 is the default.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    size_t defaultStack = 0;
    pthread_attr_getstacksize(&attr, &defaultStack);
    pthread_attr_destroy(&attr);
    Thread unnamed;
    seen = RunAndObserve(unnamed, 0);
    EXPECT_STREQ(ownName, seen.name);
    EXPECT_EQ(defaultStack, seen.stackSize);
}

TEST(Thread, PriorityMapping)
{
    const struct
    {
        int32_t priority;
        int expected;
    } cases[] = {{4, 99}, {2, 40}, {1, 20}, {3, 1}, {0, 1}, {-1, 1}, {7, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Thread::MapPriority(c.priority, 40, 1, 99)) << c.priority;
    // Halfway rounds toward zero, also below the minimum.
    EXPECT_EQ(2, Thread::MapPriority(kBelowNormalPriority, 4, 1, 99));
    EXPECT_EQ(0, Thread::MapPriority(kBelowNormalPriority, -1, 0, 0));

    // Under the default policy the range is one value: every priority runs at it.
    for (int32_t priority : {0, 1, 2, 3, 4}) {
        Thread thread;
        thread.SetPriority(priority);
        Observation seen = RunAndObserve(thread, 0);
        EXPECT_EQ(sched_get_priority_min(seen.policy), seen.priority) << priority;
    }
}

void* WaitForQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        ThreadYield();
    return nullptr;
}

TEST(Thread, WaitForExitCanRequestQuit)
{
    Thread thread;
    thread.Run(WaitForQuit, &thread);
    EXPECT_TRUE(thread.IsRunning());
    thread.WaitForExit(kThreadWaitSignalQuit);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.IsQuitSignaled());
    // Waiting again on a joined thread does nothing.
    thread.WaitForExit();
}

void* JoinItself(void* data)
{
    static_cast<Thread*>(data)->WaitForExit();
    return nullptr;
}

TEST(Thread, JoiningItselfIsReported)
{
    LogCapture log(LogCapture::kConsoleSilenced);
    Thread thread;
    thread.SetName("SelfJoiner");
    thread.Run(JoinItself, &thread);
    thread.WaitForExit();
    std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("***Thread 'SelfJoiner' tried to join itself!***", reports[0].message);
    EXPECT_EQ(kLogTypeError, reports[0].logType);
}

TEST(ThreadSleep, SplitsWholeSecondsAndMicroseconds)
{
    const struct
    {
        double seconds;
        int64_t whole;
        int64_t nanoseconds;
    } cases[] = {{0.0015, 0, 1500000}, {2.5, 2, 500000000}, {1.0, 1, 0}, {3.0000004, 3, 0}, {0.0, 0, 0}};
    for (const auto& c : cases) {
        int64_t whole, nanoseconds;
        SplitSleepDuration(c.seconds, whole, nanoseconds);
        EXPECT_EQ(c.whole, whole) << c.seconds;
        EXPECT_EQ(c.nanoseconds, nanoseconds) << c.seconds;
    }
    // Zero and negative durations only yield.
    ThreadSleep(0);
    ThreadSleep(-1.0);
    ThreadSleep(0.0001);
}

TEST(Mutex, IsRecursive)
{
    Mutex mutex;
    MutexAutoLock outer(mutex);
    EXPECT_TRUE(mutex.TryLock());
    mutex.Unlock();
    {
        MutexAutoLock inner(mutex);
    }
    // Another thread cannot take it while this one holds it.
    struct Probe
    {
        Mutex* mutex;
        bool got;
    } probe{&mutex, true};
    Thread other;
    other.Run(
        [](void* data) -> void* {
            Probe* p = static_cast<Probe*>(data);
            p->got = p->mutex->TryLock();
            if (p->got)
                p->mutex->Unlock();
            return nullptr;
        },
        &probe);
    other.WaitForExit();
    EXPECT_FALSE(probe.got);
}

namespace {
// Threads that take one mutex `rounds` times each; every `holdEvery` rounds the threads
// with index divisible by `holderStride` hold it for `holdSeconds`; with `breaks` they
// pause for a random short time between rounds. Counts the entries and the overlaps.
struct ContentionRun
{
    int threads, rounds, holderStride, holdEvery;
    double holdSeconds;
    bool recursive, breaks;

    void Run(int64_t& entries, int& overlaps) const
    {
        Mutex mutex;
        int inside = 0;
        std::atomic<int> overlapCount{0};
        entries = 0;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                uint32_t random = 2654435761u * static_cast<uint32_t>(t + 1);
                for (int i = 0; i < rounds; ++i) {
                    random = random * 1664525u + 1013904223u;
                    {
                        MutexAutoLock lock(mutex);
                        if (recursive)
                            mutex.Lock();
                        if (++inside != 1)
                            overlapCount++;
                        ++entries;
                        if (t % holderStride == 0 && i % holdEvery == holdEvery / 2)
                            ThreadSleep(holdSeconds);
                        --inside;
                        if (recursive)
                            mutex.Unlock();
                    }
                    // A short pause between holds, kept by the compiler.
                    for (uint32_t k = 0; breaks && k < (random >> 26); ++k)
                        __asm__ __volatile__("" ::: "memory");
                }
            });
        for (std::thread& worker : workers)
            worker.join();
        overlaps = overlapCount.load();
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }
};
} // namespace

// Threads that contend never enter together and lose no update: some hold the lock
// for milliseconds (the others go to sleep in the kernel and must all be woken), and
// with more threads than processors the rest take it for short work between short
// breaks (releases that skip the wake-up call while someone spins must lose nobody).
TEST(Mutex, ExcludesUnderContention)
{
    const ContentionRun runs[] = {
        {4, 20000, 4, 2000, 0.001, true, false},
        {12, 3000, 4, 1000, 0.003, false, true},
    };
    for (const ContentionRun& run : runs) {
        int64_t entries = 0;
        int overlaps = 0;
        run.Run(entries, overlaps);
        EXPECT_EQ(entries, int64_t(run.threads) * run.rounds) << run.threads;
        EXPECT_EQ(overlaps, 0) << run.threads;
    }
}

// A thread that takes the lock without pause holds its bias; threads that want the lock
// meanwhile get it handed over (or withdraw the bias) and are never shut out, and one
// biased thread that stops taking it leaves the lock to the others.
TEST(Mutex, BiasedHolderLetsWaitersIn)
{
    Mutex mutex;
    std::atomic<bool> stop{false};
    int inside = 0, overlaps = 0;
    int64_t busyTakes = 0, waiterTakes = 0;
    std::thread busy([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            MutexAutoLock lock(mutex);
            if (++inside != 1)
                ++overlaps;
            ++busyTakes;
            --inside;
        }
    });
    // The busy thread runs long enough to be biased before the others come.
    while (true) {
        MutexAutoLock lock(mutex);
        if (busyTakes > 100000)
            break;
    }
    std::vector<std::thread> waiters;
    for (int t = 0; t < 3; ++t)
        waiters.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                MutexAutoLock lock(mutex);
                if (++inside != 1)
                    ++overlaps;
                ++waiterTakes;
                --inside;
            }
        });
    for (std::thread& waiter : waiters)
        waiter.join();
    stop = true;
    busy.join();
    EXPECT_EQ(waiterTakes, 3 * 2000);
    EXPECT_EQ(overlaps, 0);
    // The busy thread is gone with the bias; the lock is still free for everyone.
    bool got = false;
    std::thread other([&] {
        got = mutex.TryLock();
        if (got)
            mutex.Unlock();
    });
    other.join();
    EXPECT_TRUE(got);
    MutexAutoLock lock(mutex);
}

#ifndef NDEBUG
namespace {
// Counts a thread's entries through the bias; holds the thread marked to be held just
// after it found the lock biased to it, before it announces itself, until let go.
thread_local bool t_HoldBeforeAnnouncing = false;
thread_local int t_BiasedEntries = 0;
std::atomic<int> g_HoldPhase{0}; // 1: the marked thread is held, 2: let go

void HoldBeforeAnnouncing(const Mutex&)
{
    ++t_BiasedEntries;
    if (!t_HoldBeforeAnnouncing)
        return;
    g_HoldPhase.store(1);
    while (g_HoldPhase.load() != 2)
        sched_yield();
}

// Takes the lock alone until the calling thread enters it through the bias (or gives up).
void TakeUntilBiased(Mutex& mutex)
{
    for (int i = 0; i < 1000000 && t_BiasedEntries == 0; ++i) {
        mutex.Lock();
        mutex.Unlock();
    }
}
} // namespace

// A thread that found the lock biased to it is held before it announces itself; the bias
// is withdrawn meanwhile and another thread gets the next one and goes in. The late
// thread then comes back: it must not get in beside that thread, nor make the lock look
// free to the next taker.
TEST(Mutex, LateBiasedThreadStaysOut)
{
    Mutex mutex;
    g_HoldPhase.store(0);
    __atomic_store_n(&mutexbias::g_BeforeAnnouncing, &HoldBeforeAnnouncing, __ATOMIC_RELAXED);
    std::atomic<int> lateBiased{-1}, lateGot{-1}, otherInside{0};
    std::atomic<bool> otherBiased{false}, otherLeave{false};
    std::thread late([&] {
        TakeUntilBiased(mutex);
        lateBiased = t_BiasedEntries > 0 ? 1 : 0;
        if (t_BiasedEntries == 0)
            return;
        t_HoldBeforeAnnouncing = true;
        const bool got = mutex.TryLock();
        t_HoldBeforeAnnouncing = false;
        lateGot = got ? 1 : 0;
        if (got)
            mutex.Unlock();
    });
    while (lateBiased.load() < 0)
        sched_yield();
    if (lateBiased.load() == 0) {
        late.join();
        __atomic_store_n(&mutexbias::g_BeforeAnnouncing, nullptr, __ATOMIC_RELAXED);
        EXPECT_FALSE(ProcessBarriersAvailable()) << "a lock taken alone is biased";
        GTEST_SKIP() << "no bias without process barriers";
    }
    while (g_HoldPhase.load() != 1)
        sched_yield();
    // Withdraws the late thread's bias.
    mutex.Lock();
    mutex.Unlock();
    std::thread other([&] {
        TakeUntilBiased(mutex);
        otherBiased = t_BiasedEntries > 0;
        mutex.Lock();
        otherInside = 1;
        while (!otherLeave.load())
            sched_yield();
        otherInside = 0;
        mutex.Unlock();
    });
    while (otherInside.load() != 1)
        sched_yield();
    EXPECT_TRUE(otherBiased.load());
    g_HoldPhase.store(2);
    late.join();
    EXPECT_EQ(lateGot.load(), 0) << "the late thread got in beside the biased one";
    // While the other thread is inside nobody else gets in.
    auto tryFromAnotherThread = [&mutex] {
        bool taken = false;
        std::thread([&] {
            taken = mutex.TryLock();
            if (taken)
                mutex.Unlock();
        }).join();
        return taken;
    };
    EXPECT_FALSE(tryFromAnotherThread());
    otherLeave = true;
    other.join();
    __atomic_store_n(&mutexbias::g_BeforeAnnouncing, nullptr, __ATOMIC_RELAXED);
    // Once it left, the lock is free and still excludes.
    mutex.Lock();
    EXPECT_FALSE(tryFromAnotherThread());
    mutex.Unlock();
    EXPECT_TRUE(tryFromAnotherThread());
}
#endif

TEST(Semaphore, ResetDropsPendingSignals)
{
    struct Waiter
    {
        Semaphore semaphore;
        std::atomic<bool> woke{false};
    } waiter;
    waiter.semaphore.Signal();
    waiter.semaphore.Signal();
    waiter.semaphore.Reset();
    Thread partner;
    partner.Run(
        [](void* data) -> void* {
            Waiter* w = static_cast<Waiter*>(data);
            w->semaphore.WaitForSignal();
            w->woke = true;
            return nullptr;
        },
        &waiter);
    usleep(20000);
    EXPECT_FALSE(waiter.woke); // the two signals before the reset are gone
    waiter.semaphore.Signal();
    partner.WaitForExit();
    EXPECT_TRUE(waiter.woke);
}

TEST(Semaphore, CountsSignals)
{
    Semaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.WaitForSignal();
    semaphore.WaitForSignal();

    // A waiter wakes once per signal, in a ping-pong between two threads.
    struct PingPong
    {
        Semaphore ping, pong;
        int rounds = 0;
    } game;
    Thread partner;
    partner.Run(
        [](void* data) -> void* {
            PingPong* g = static_cast<PingPong*>(data);
            for (int i = 0; i < 100; ++i) {
                g->ping.WaitForSignal();
                ++g->rounds;
                g->pong.Signal();
            }
            return nullptr;
        },
        &game);
    for (int i = 0; i < 100; ++i) {
        game.ping.Signal();
        game.pong.WaitForSignal();
        EXPECT_EQ(i + 1, game.rounds);
    }
    partner.WaitForExit();
}

TEST(Atomics, ReturnNewValues)
{
    volatile int32_t value = 5;
    EXPECT_EQ(6, AtomicIncrement(&value));
    EXPECT_EQ(4, AtomicAdd(&value, -2));
    EXPECT_EQ(3, AtomicDecrement(&value));
    EXPECT_FALSE(AtomicCompareExchange(&value, 7, 9));
    EXPECT_EQ(3, AtomicLoad(&value));
    EXPECT_TRUE(AtomicCompareExchange(&value, 3, 9));
    EXPECT_EQ(9, AtomicExchange(&value, 1));
    AtomicStore(&value, 2);
    AtomicMemoryBarrier();
    EXPECT_EQ(2, value);
}

std::atomic<int> g_Destroyed{0};

class Shared : public ThreadSharedObject
{
public:
    ~Shared() override { g_Destroyed.fetch_add(1); }
};

TEST(ThreadSharedObject, CountsFromOneAndDeletesAtZero)
{
    g_Destroyed = 0;
    Shared* shared = new Shared;
    EXPECT_EQ(1, shared->GetRefCount());
    shared->AddRef();
    EXPECT_EQ(2, shared->GetRefCount());
    shared->Release();
    EXPECT_EQ(0, g_Destroyed.load());
    shared->Release();
    EXPECT_EQ(1, g_Destroyed.load());
}

// A shared object holding a Mutex (cache-line aligned) keeps its alignment through
// the class's own operator new.
TEST(ThreadSharedObject, OverAlignedObjectsKeepTheirAlignment)
{
    struct Locked : ThreadSharedObject
    {
        Mutex lock;
    };
    static_assert(alignof(Locked) > __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    for (int i = 0; i < 8; ++i) {
        Locked* locked = new Locked;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(locked) % alignof(Locked));
        locked->Release();
    }
}

TEST(ThreadSharedObject, ConcurrentReleasesDestroyOnce)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    g_Destroyed = 0;
    for (int round = 0; round < kRounds; ++round) {
        Shared* shared = new Shared;
        for (int i = 1; i < kThreads; ++i)
            shared->AddRef();
        // Every thread drops one reference as soon as all are started.
        struct Start
        {
            Shared* object;
            std::atomic<int> ready{0};
        } start;
        start.object = shared;
        Thread threads[kThreads];
        for (Thread& thread : threads)
            thread.Run(
                [](void* data) -> void* {
                    Start* s = static_cast<Start*>(data);
                    s->ready.fetch_add(1);
                    while (s->ready.load() < kThreads)
                        ProcessorYield();
                    s->object->Release();
                    return nullptr;
                },
                &start);
        for (Thread& thread : threads)
            thread.WaitForExit();
    }
    EXPECT_EQ(kRounds, g_Destroyed.load());
}

TEST(MainThread, IsRecordedAndCompared)
{
    ThreadID saved = GetMainThreadID();
    EXPECT_TRUE(pthread_equal(GetCurrentThreadID(), pthread_self()));
    EXPECT_TRUE(CurrentThreadIsMainThread());
    struct Probe
    {
        ThreadID id;
        bool main;
    } probe{};
    Thread thread;
    thread.Run(
        [](void* data) -> void* {
            Probe* p = static_cast<Probe*>(data);
            p->id = GetCurrentThreadID();
            SetMainThreadID(p->id);
            p->main = CurrentThreadIsMainThread();
            return nullptr;
        },
        &probe);
    thread.WaitForExit();
    EXPECT_TRUE(probe.main);
    EXPECT_FALSE(CurrentThreadIsMainThread());
    SetMainThreadID(saved);
    EXPECT_TRUE(CurrentThreadIsMainThread());
}
} // namespace
