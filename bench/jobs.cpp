// Job system and lock-free queue throughput against baselines doing the same work, each
// pair interleaved in one benchmark loop (bench/Interleaved.h): every ratio is engine time /
// baseline time, so below 1 means the engine is faster.
//
// EmptyJobsAgainstTbb/N: batches of 1,000, 10,000 and 100,000 empty jobs handed out by the
// engine's queue against oneTBB's task group, both with N workers and the calling thread
// (which schedules, then helps while it waits), both pools' threads running and warmed
// before timing; every job count runs in every iteration, interleaved. Goal: at most 1 at
// every N and job count, and a cost per job that stays flat as the count grows (printed
// per worker count as min/median/max over samples of 100,000 jobs each). engine_workers
// and tbb_workers count the workers that took part on each side.
// ParallelFor1M*: one function over 1M floats in blocks against oneTBB's parallel_for, a
// standard-library pool with the same split, and the same loop on one thread.
// QueueHandOff: 2 producers and 2 consumers passing 200,000 items through the lock-free
// queue against a mutex with a deque.
#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"

#include <benchmark/benchmark.h>

#include "bench/Interleaved.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#if VORLA_BENCH_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#endif

namespace {
// The engine's default: the processors this process may use, less the main thread.
int WorkerCount()
{
    int processors = GetProcessorCount();
    return processors > 1 ? processors - 1 : 1;
}

// The baseline: a mutex and condition variable guarding a deque of tasks.
class StdThreadPool
{
public:
    explicit StdThreadPool(int workers)
    {
        for (int i = 0; i < workers; ++i)
            m_Threads.emplace_back([this] { Loop(); });
    }
    ~StdThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_Wake.notify_all();
        for (std::thread& t : m_Threads)
            t.join();
    }
    void Submit(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Tasks.push_back(std::move(task));
            ++m_Outstanding;
        }
        m_Wake.notify_one();
    }
    void WaitAll()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Done.wait(lock, [this] { return m_Outstanding == 0; });
    }

private:
    void Loop()
    {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
                if (m_Tasks.empty())
                    return;
                task = std::move(m_Tasks.front());
                m_Tasks.pop_front();
            }
            task();
            std::lock_guard<std::mutex> lock(m_Mutex);
            if (--m_Outstanding == 0)
                m_Done.notify_all();
        }
    }

    std::vector<std::thread> m_Threads;
    std::deque<std::function<void()>> m_Tasks;
    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    int m_Outstanding = 0;
    bool m_Quit = false;
};

const int kFloatCount = 1 << 20;

void EmptyJob(void*) {}

struct FloatWork
{
    std::vector<float> values;
    IndexBlock blocks[16];
};

// Not inlined, so that every pool and the serial loop run the same machine code.
__attribute__((noinline)) void ScaleBlock(float* values, int64_t start, int64_t count)
{
    for (int64_t i = start; i < start + count; ++i)
        values[i] = values[i] * 1.0001f + 0.5f;
}

void ScaleJob(void* data, uint32_t index)
{
    FloatWork* work = static_cast<FloatWork*>(data);
    ScaleBlock(work->values.data(), work->blocks[index].m_StartIndex, work->blocks[index].m_Count);
}

// The engine's parallel-for over work.values, as a frame's systems call it.
void EngineParallelFor(FloatWork& work)
{
    int jobs = SplitIntoBlocksWithMinimum(work.blocks, kFloatCount, 4096);
    JobGroupHandle handle;
    ScheduleJobForEach(handle, ScaleJob, &work, jobs, nullptr, kJobScheduleImmediate);
    WaitForJobGroup(handle);
}

// The engine's single jobs, one group each, then a wait on every handle.
void EngineEmptyJobs(JobGroupHandle* handles, int count)
{
    for (int i = 0; i < count; ++i)
        ScheduleJob(handles[i], EmptyJob, nullptr, kJobScheduleImmediate);
    for (int i = 0; i < count; ++i)
        WaitForJobGroup(handles[i]);
}

void EmptyJobsAgainstStdPool(benchmark::State& state)
{
    const int jobs = 100000;
    CreateJobQueue("Vorla Job System", "Worker Thread", WorkerCount());
    StdThreadPool pool(WorkerCount());
    std::vector<JobGroupHandle> handles(jobs);
    BenchInterleaved::Run(
        state, "100,000 empty jobs vs a mutex pool", [&] { EngineEmptyJobs(handles.data(), jobs); },
        [&] {
            for (int i = 0; i < jobs; ++i)
                pool.Submit([] {});
            pool.WaitAll();
        });
    DestroyJobQueue();
}
BENCHMARK(EmptyJobsAgainstStdPool)->Iterations(20)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ParallelFor1MAgainstSerial(benchmark::State& state)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", WorkerCount());
    FloatWork work;
    work.values.assign(kFloatCount, 1.0f);
    std::vector<float> serial(kFloatCount, 1.0f);
    BenchInterleaved::Run(
        state, "parallel-for 1M floats vs one thread", [&] { EngineParallelFor(work); },
        [&] { ScaleBlock(serial.data(), 0, kFloatCount); });
    benchmark::DoNotOptimize(work.values[12345]);
    benchmark::DoNotOptimize(serial[12345]);
    DestroyJobQueue();
}
BENCHMARK(ParallelFor1MAgainstSerial)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ParallelFor1MAgainstStdPool(benchmark::State& state)
{
    const int workers = WorkerCount();
    CreateJobQueue("Vorla Job System", "Worker Thread", workers);
    StdThreadPool pool(workers);
    FloatWork work;
    work.values.assign(kFloatCount, 1.0f);
    std::vector<float> values(kFloatCount, 1.0f);
    const int jobs = 2 * workers + 2 < 16 ? 2 * workers + 2 : 16; // the same split as the engine's
    const int64_t perJob = (kFloatCount + jobs - 1) / jobs;
    BenchInterleaved::Run(
        state, "parallel-for 1M floats vs a mutex pool", [&] { EngineParallelFor(work); },
        [&] {
            for (int j = 0; j < jobs; ++j) {
                int64_t start = j * perJob;
                int64_t count = start + perJob > kFloatCount ? kFloatCount - start : perJob;
                pool.Submit([&values, start, count] { ScaleBlock(values.data(), start, count); });
            }
            pool.WaitAll();
        });
    benchmark::DoNotOptimize(work.values[12345]);
    benchmark::DoNotOptimize(values[12345]);
    DestroyJobQueue();
}
BENCHMARK(ParallelFor1MAgainstStdPool)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

#if VORLA_BENCH_HAVE_TBB
// Holds the workers of a pool: each job of a batch of one per worker counts its thread in
// and spins until the gate opens (or two seconds have passed), so that no worker can run
// two of them. The count that arrived is the number of workers that really took part.
struct WorkerGate
{
    std::atomic<int> arrived{0};
    std::atomic<bool> open{false};

    void Hold()
    {
        arrived.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!open.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    // On the calling thread, which runs none of the held jobs meanwhile.
    void WaitForArrivals(int expected) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (arrived.load() < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
};

void HoldJob(void* gate)
{
    static_cast<WorkerGate*>(gate)->Hold();
}

void ParallelFor1MAgainstTbb(benchmark::State& state)
{
    // The same thread count on both sides: the engine's workers and the calling thread.
    const int workers = WorkerCount();
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers + 1));
    CreateJobQueue("Vorla Job System", "Worker Thread", workers);
    tbb::task_arena arena(workers + 1, 1);
    FloatWork work;
    work.values.assign(kFloatCount, 1.0f);
    std::vector<float> values(kFloatCount, 1.0f);
    BenchInterleaved::Run(
        state, "parallel-for 1M floats vs oneTBB", [&] { EngineParallelFor(work); },
        [&] {
            arena.execute([&] {
                tbb::parallel_for(tbb::blocked_range<int64_t>(0, kFloatCount, 4096),
                                  [&values](const tbb::blocked_range<int64_t>& range) {
                                      ScaleBlock(values.data(), range.begin(), range.end() - range.begin());
                                  });
            });
        });
    benchmark::DoNotOptimize(work.values[12345]);
    benchmark::DoNotOptimize(values[12345]);
    DestroyJobQueue();
}
BENCHMARK(ParallelFor1MAgainstTbb)->Iterations(200)->UseRealTime()->Unit(benchmark::kMicrosecond);

// At one job count, each side's cost per job in every sample and the ratio engine /
// oneTBB of each sample.
struct PerJobSamples
{
    std::vector<double> engine, tbb, ratio;
};

std::string MinMedianMax(const std::vector<double>& values, const char* format)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char text[128];
    std::snprintf(text, sizeof(text), format, sorted.front(), sorted[sorted.size() / 2], sorted.back());
    return text;
}

void EmptyJobsAgainstTbb(benchmark::State& state)
{
    // N workers on both sides, plus the calling thread, which hands out the jobs and runs
    // some itself while it waits (oneTBB: an arena of concurrency N + 1 with one slot for
    // the calling thread).
    const int workers = static_cast<int>(state.range(0));
    // Every iteration times 100,000 jobs at each job count (100 batches of 1,000, 10 of
    // 10,000, one of 100,000), the counts in turn (the first one rotates) and the two sides
    // alternating batch by batch, so that every sample spans the same number of jobs and
    // about the same time: load that comes and goes on a shared machine, and the thread
    // being interrupted, fall on all counts and both sides alike instead of reading as
    // growth (a median of short batches leaves the interrupted ones out, a long batch
    // always has some).
    const int kJobCounts[] = {1000, 10000, 100000};
    const int kCounts = 3;
    const int maxJobs = kJobCounts[kCounts - 1];
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers + 1));
    CreateJobQueue("Vorla Job System", "Worker Thread", workers);
    tbb::task_arena arena(workers + 1, 1);
    std::vector<JobGroupHandle> handles(static_cast<size_t>(maxJobs));
    auto engineBatch = [&](int jobs) { EngineEmptyJobs(handles.data(), jobs); };
    auto tbbBatch = [&](int jobs) {
        arena.execute([jobs] {
            tbb::task_group group;
            for (int i = 0; i < jobs; ++i)
                group.run([] {});
            group.wait();
        });
    };

    // Untimed: every worker of both pools started and held at a gate while the calling
    // thread hands out the largest batch, so that as many of its jobs are outstanding at
    // once as ever can be (all of oneTBB's; the engine's calling thread runs what passes
    // its backlog bound itself) and each side's pools reach the size that a batch can
    // ever need; then one batch of each size and side as timed. Neither side's timed
    // batches pay for starting threads or growing pools.
    WorkerGate engineGate, tbbGate;
    {
        std::vector<JobGroupHandle> held(static_cast<size_t>(workers));
        for (JobGroupHandle& h : held)
            ScheduleJob(h, HoldJob, &engineGate, kJobScheduleImmediate);
        engineGate.WaitForArrivals(workers);
        for (JobGroupHandle& h : handles)
            ScheduleJob(h, EmptyJob, nullptr, kJobScheduleImmediate);
        engineGate.open.store(true);
        for (JobGroupHandle& h : held)
            WaitForJobGroup(h);
        for (JobGroupHandle& h : handles)
            WaitForJobGroup(h);
    }
    arena.execute([&] {
        tbb::task_group group;
        for (int i = 0; i < workers; ++i)
            group.run([&] { tbbGate.Hold(); });
        tbbGate.WaitForArrivals(workers);
        for (int i = 0; i < maxJobs; ++i)
            group.run([] {});
        tbbGate.open.store(true);
        group.wait();
    });
    for (int jobs : kJobCounts) {
        engineBatch(jobs);
        tbbBatch(jobs);
    }

    PerJobSamples samples[kCounts];
    int rotation = 0;
    for (auto _ : state) {
        for (int k = 0; k < kCounts; ++k) {
            const int c = (k + rotation) % kCounts;
            const int jobs = kJobCounts[c];
            auto engine = [&] { engineBatch(jobs); };
            auto baseline = [&] { tbbBatch(jobs); };
            double engineUs = 0, tbbUs = 0;
            for (int b = 0; b < maxJobs / jobs; ++b) {
                if (((rotation + b) & 1) == 0) {
                    engineUs += BenchInterleaved::TimeBatch(engine);
                    tbbUs += BenchInterleaved::TimeBatch(baseline);
                } else {
                    tbbUs += BenchInterleaved::TimeBatch(baseline);
                    engineUs += BenchInterleaved::TimeBatch(engine);
                }
            }
            samples[c].engine.push_back(engineUs * 1000.0 / maxJobs);
            samples[c].tbb.push_back(tbbUs * 1000.0 / maxJobs);
            samples[c].ratio.push_back(tbbUs > 0 ? engineUs / tbbUs : 0);
        }
        ++rotation;
    }
    state.counters["engine_workers"] = engineGate.arrived.load();
    state.counters["tbb_workers"] = tbbGate.arrived.load();
    DestroyJobQueue();
    if (samples[0].ratio.empty())
        return;

    // A ratio line per job count, and one line per worker count with each side's cost per
    // job (min, median, max) at every job count.
    std::string growth = "empty jobs per job, workers " + std::to_string(workers) + ":";
    for (int c = 0; c < kCounts; ++c) {
        const std::string count = std::to_string(kJobCounts[c]);
        const double engineMedian = BenchInterleaved::Median(samples[c].engine);
        const double tbbMedian = BenchInterleaved::Median(samples[c].tbb);
        state.counters["engine_ns_" + count] = engineMedian;
        state.counters["tbb_ns_" + count] = tbbMedian;
        state.counters["ratio_median_" + count] = BenchInterleaved::Median(samples[c].ratio);
        const std::string label = count + " empty jobs vs oneTBB, workers " + std::to_string(workers);
        BenchInterleaved::SetSummaryLine(
            label, label + ": " + MinMedianMax(samples[c].ratio, "ratio min %.2f median %.2f max %.2f") + " (" +
                       std::to_string(samples[c].ratio.size()) + " samples)");
        growth += " " + count + " jobs engine " + MinMedianMax(samples[c].engine, "%.1f/%.1f/%.1f ns") + " tbb " +
                  MinMedianMax(samples[c].tbb, "%.1f/%.1f/%.1f ns") + ";";
    }
    BenchInterleaved::SetSummaryLine("growth " + std::to_string(workers), growth + " (min/median/max)");
}
// The same workers and queue for every job count; 60 samples of 100,000 jobs per job count,
// side and worker count.
BENCHMARK(EmptyJobsAgainstTbb)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(60)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

const int kQueueItems = 200000;
const int kProducers = 2, kConsumers = 2;

// Starts the producers and consumers of one hand-off and waits for them.
template <class Produce, class Consume> void RunHandOff(Produce&& produce, Consume&& consume)
{
    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
        threads.emplace_back(produce);
    for (int c = 0; c < kConsumers; ++c)
        threads.emplace_back(consume);
    for (std::thread& t : threads)
        t.join();
}

void QueueHandOff(benchmark::State& state)
{
    AtomicNodePool pool(1024, kMemLabelThread);
    AtomicQueue* queue = CreateAtomicQueue();
    std::deque<intptr_t> deque;
    std::mutex mutex;
    auto lockFree = [&] {
        std::atomic<int> consumed{0};
        RunHandOff(
            [&] {
                for (int i = 0; i < kQueueItems / kProducers; ++i) {
                    AtomicNode* node = pool.Take();
                    node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                    queue->Enqueue(node);
                }
            },
            [&] {
                while (consumed.load(std::memory_order_relaxed) < kQueueItems) {
                    if (AtomicNode* node = queue->Dequeue()) {
                        pool.Push(node);
                        consumed.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            });
    };
    auto locked = [&] {
        std::atomic<int> consumed{0};
        RunHandOff(
            [&] {
                for (int i = 0; i < kQueueItems / kProducers; ++i) {
                    std::lock_guard<std::mutex> lock(mutex);
                    deque.push_back(i);
                }
            },
            [&] {
                while (consumed.load(std::memory_order_relaxed) < kQueueItems) {
                    bool got = false;
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        if (!deque.empty()) {
                            deque.pop_front();
                            got = true;
                        }
                    }
                    if (got)
                        consumed.fetch_add(1, std::memory_order_relaxed);
                }
            });
    };
    BenchInterleaved::Run(state, "queue hand-off 2x2 vs a mutex deque", lockFree, locked);
    DestroyAtomicQueue(queue);
}
BENCHMARK(QueueHandOff)->Iterations(30)->UseRealTime()->Unit(benchmark::kMicrosecond);
} // namespace
