// Uncontended lock-unlock of ReadWriteLock against std::shared_mutex, read and write
// side. The engine lock should cost one compare-and-swap per operation; each engine
// benchmark reports "x_shared_mutex": its time per lock-unlock divided by that of
// std::shared_mutex on the same side.
#include <benchmark/benchmark.h>

#include <chrono>
#include <shared_mutex>

#include "Runtime/serialization/workers/ReadWriteLock.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kTimedRounds = 1 << 22;

template <class Lock, class Unlock> double SecondsPerRound(Lock lock, Unlock unlock)
{
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kTimedRounds; ++i) {
        lock();
        benchmark::ClobberMemory();
        unlock();
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / kTimedRounds;
}

double SharedMutexSeconds(bool write)
{
    std::shared_mutex mutex;
    if (write)
        return SecondsPerRound([&] { mutex.lock(); }, [&] { mutex.unlock(); });
    return SecondsPerRound([&] { mutex.lock_shared(); }, [&] { mutex.unlock_shared(); });
}

void Report(benchmark::State& state, bool write, ReadWriteLock& lock)
{
    const double ours = write ? SecondsPerRound([&] { lock.WriteLock(); }, [&] { lock.WriteUnlock(); })
                              : SecondsPerRound([&] { lock.ReadLock(); }, [&] { lock.ReadUnlock(); });
    state.counters["x_shared_mutex"] = ours / SharedMutexSeconds(write);
}

void BM_ReadWriteLock_Read(benchmark::State& state)
{
    ReadWriteLock lock;
    for (auto _ : state) {
        lock.ReadLock();
        benchmark::ClobberMemory();
        lock.ReadUnlock();
    }
    Report(state, false, lock);
}
BENCHMARK(BM_ReadWriteLock_Read);

void BM_ReadWriteLock_Write(benchmark::State& state)
{
    ReadWriteLock lock;
    for (auto _ : state) {
        lock.WriteLock();
        benchmark::ClobberMemory();
        lock.WriteUnlock();
    }
    Report(state, true, lock);
}
BENCHMARK(BM_ReadWriteLock_Write);

void BM_SharedMutex_Read(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock_shared();
        benchmark::ClobberMemory();
        mutex.unlock_shared();
    }
}
BENCHMARK(BM_SharedMutex_Read);

void BM_SharedMutex_Write(benchmark::State& state)
{
    std::shared_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}
BENCHMARK(BM_SharedMutex_Write);
} // namespace
