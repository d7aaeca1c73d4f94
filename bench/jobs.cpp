// Job system and lock-free queue throughput against baselines doing the same work, each
// pair interleaved in one benchmark loop (bench/Interleaved.h): every ratio is engine time /
// baseline time, so below 1 means the engine is faster.
//
// EmptyJobsAgainstTbb/N: batches of 1,000, 10,000 and 100,000 empty jobs handed out by the
// engine's queue against oneTBB's task group, both with N workers and the calling thread
// (which schedules, then helps while it waits), both pools' threads running and warmed
// before timing; every job count runs in every iteration, interleaved. Both sides queue
// every job for whichever thread takes it first: the engine's caller-runs bound (its
// calling thread running each new job itself past 4,096 waiting ones) is off, since
// oneTBB has none. Goal: at most 1 at every N and job count, and a cost per job that
// stays flat as the count grows (printed per worker count as min/median/max over samples
// of 100,000 jobs each). Each ratio line gives the share of the jobs that each side's
// calling thread ran. engine_workers and tbb_workers count the workers that took part.
// WorkJobsAgainstTbb/N: the same with jobs of 1-5 us of real work, 1,000 and 10,000 a batch.
// ParallelFor1M*: one function over 1M floats in blocks against oneTBB's parallel_for, a
// standard-library pool with the same split, and the same loop on one thread.
// QueueHandOff: 2 producers and 2 consumers passing 200,000 items through the lock-free
// queue against a mutex with a deque.
#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/jobs/JobQueue.h"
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

// Jobs run on the calling thread, counted by every job of the oneTBB comparisons on both
// sides (a plain add to a thread's own counter), so that the share of a batch's jobs that
// the thread which scheduled them ran itself is known for each side.
thread_local uint64_t t_JobsRunHere = 0;

void CountedEmptyJob(void*)
{
    ++t_JobsRunHere;
}

// At one job count, each side's cost per job in every sample, the ratio engine / oneTBB
// of each sample, and the jobs the calling thread ran on each side.
struct PerJobSamples
{
    std::vector<double> engine, tbb, ratio;
    uint64_t engineJobs = 0, engineHere = 0, tbbJobs = 0, tbbHere = 0;
};

std::string MinMedianMax(const std::vector<double>& values, const char* format)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    char text[128];
    std::snprintf(text, sizeof(text), format, sorted.front(), sorted[sorted.size() / 2], sorted.back());
    return text;
}

// Times batches of every job count in every iteration: each sample spans sampleJobs jobs
// per count and side (sampleJobs / count batches), the counts in turn (the first one
// rotates) and the two sides alternating batch by batch, so that every sample spans the
// same number of jobs and about the same time: load that comes and goes on a shared
// machine, and the thread being interrupted, fall on all counts and both sides alike
// instead of reading as growth (a median of short batches leaves the interrupted ones out,
// a long batch always has some). engineBatch(jobs) and tbbBatch(jobs) run one batch.
// Prints a ratio line per job count with each side's share of jobs run by the calling
// thread, and one line per worker count with each side's cost per job.
template <class EngineBatch, class TbbBatch>
void CompareJobCounts(benchmark::State& state, const char* what, int workers, const std::vector<int>& jobCounts,
                      int sampleJobs, EngineBatch&& engineBatch, TbbBatch&& tbbBatch)
{
    const size_t counts = jobCounts.size();
    std::vector<PerJobSamples> samples(counts);
    size_t rotation = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < counts; ++k) {
            const size_t c = (k + rotation) % counts;
            const int jobs = jobCounts[c];
            PerJobSamples& sample = samples[c];
            auto engine = [&] { engineBatch(jobs); };
            auto baseline = [&] { tbbBatch(jobs); };
            double engineUs = 0, tbbUs = 0;
            for (int b = 0; b < sampleJobs / jobs; ++b) {
                for (int side = 0; side < 2; ++side) {
                    const bool engineSide = (side == 0) == (((rotation + static_cast<size_t>(b)) & 1) == 0);
                    const uint64_t here = t_JobsRunHere;
                    if (engineSide)
                        engineUs += BenchInterleaved::TimeBatch(engine);
                    else
                        tbbUs += BenchInterleaved::TimeBatch(baseline);
                    (engineSide ? sample.engineHere : sample.tbbHere) += t_JobsRunHere - here;
                    (engineSide ? sample.engineJobs : sample.tbbJobs) += static_cast<uint64_t>(jobs);
                }
            }
            sample.engine.push_back(engineUs * 1000.0 / sampleJobs);
            sample.tbb.push_back(tbbUs * 1000.0 / sampleJobs);
            sample.ratio.push_back(tbbUs > 0 ? engineUs / tbbUs : 0);
        }
        ++rotation;
    }
    if (samples[0].ratio.empty())
        return;
    std::string growth = std::string(what) + " per job, workers " + std::to_string(workers) + ":";
    for (size_t c = 0; c < counts; ++c) {
        const PerJobSamples& sample = samples[c];
        const std::string count = std::to_string(jobCounts[c]);
        const double engineShare =
            100.0 * static_cast<double>(sample.engineHere) / static_cast<double>(sample.engineJobs);
        const double tbbShare = 100.0 * static_cast<double>(sample.tbbHere) / static_cast<double>(sample.tbbJobs);
        state.counters["engine_ns_" + count] = BenchInterleaved::Median(sample.engine);
        state.counters["tbb_ns_" + count] = BenchInterleaved::Median(sample.tbb);
        state.counters["ratio_median_" + count] = BenchInterleaved::Median(sample.ratio);
        state.counters["engine_caller_pct_" + count] = engineShare;
        state.counters["tbb_caller_pct_" + count] = tbbShare;
        const std::string label = count + " " + what + " vs oneTBB, workers " + std::to_string(workers);
        char share[96];
        std::snprintf(share, sizeof(share), "; calling thread ran %.1f%% (engine) and %.1f%% (oneTBB) of the jobs",
                      engineShare, tbbShare);
        BenchInterleaved::SetSummaryLine(
            label, label + ": " + MinMedianMax(sample.ratio, "ratio min %.2f median %.2f max %.2f") + " (" +
                       std::to_string(sample.ratio.size()) + " samples" + share + ")");
        growth += " " + count + " jobs engine " + MinMedianMax(sample.engine, "%.1f/%.1f/%.1f ns") + " tbb " +
                  MinMedianMax(sample.tbb, "%.1f/%.1f/%.1f ns") + ";";
    }
    BenchInterleaved::SetSummaryLine(std::string(what) + " growth " + std::to_string(workers),
                                     growth + " (min/median/max)");
}

// Both pools with N workers, their threads running and warmed before timing: every worker
// of each pool started and held at a gate while the calling thread hands out `jobs` jobs
// of `job`, so that as many jobs are outstanding at once as ever can be and each side's
// pools reach the size that a batch can ever need. Neither side's timed batches pay for
// starting threads or growing pools.
void WarmBothPools(int workers, int jobs, tbb::task_arena& arena, WorkerGate& engineGate, WorkerGate& tbbGate)
{
    std::vector<JobGroupHandle> held(static_cast<size_t>(workers));
    std::vector<JobGroupHandle> handles(static_cast<size_t>(jobs));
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
    arena.execute([&] {
        tbb::task_group group;
        for (int i = 0; i < workers; ++i)
            group.run([&] { tbbGate.Hold(); });
        tbbGate.WaitForArrivals(workers);
        for (int i = 0; i < jobs; ++i)
            group.run([] {});
        tbbGate.open.store(true);
        group.wait();
    });
}

// N workers on both sides, plus the calling thread, which hands out the jobs and runs
// some itself while it waits (oneTBB: an arena of concurrency N + 1 with one slot for the
// calling thread), and the same rule for who runs a job: every job is queued and taken by
// whichever thread comes first. The engine's calling thread would otherwise run every job
// itself once 4,096 of its jobs wait (the game's setting, kept by the engine's default),
// which oneTBB's task group has no counterpart for; the bound is off on the engine's side.
struct TbbComparison
{
    explicit TbbComparison(int workerCount)
        : workers(workerCount),
          control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workerCount + 1)),
          queue(workerCount), arena(workerCount + 1, 1)
    {
    }
    struct EngineQueue
    {
        explicit EngineQueue(int workers)
        {
            CreateJobQueue("Vorla Job System", "Worker Thread", workers);
            GetJobQueue()->SetCallerRunsBound(0);
        }
        ~EngineQueue() { DestroyJobQueue(); }
    };
    int workers;
    tbb::global_control control;
    EngineQueue queue;
    tbb::task_arena arena;
    WorkerGate engineGate, tbbGate;
};

void EmptyJobsAgainstTbb(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    // 100 batches of 1,000, 10 of 10,000 and one of 100,000 jobs per sample.
    const std::vector<int> jobCounts = {1000, 10000, 100000};
    const int maxJobs = jobCounts.back();
    TbbComparison pools(workers);
    std::vector<JobGroupHandle> handles(static_cast<size_t>(maxJobs));
    auto engineBatch = [&](int jobs) {
        for (int i = 0; i < jobs; ++i)
            ScheduleJob(handles[i], CountedEmptyJob, nullptr, kJobScheduleImmediate);
        for (int i = 0; i < jobs; ++i)
            WaitForJobGroup(handles[i]);
    };
    auto tbbBatch = [&](int jobs) {
        pools.arena.execute([jobs] {
            tbb::task_group group;
            for (int i = 0; i < jobs; ++i)
                group.run([] { ++t_JobsRunHere; });
            group.wait();
        });
    };
    WarmBothPools(workers, maxJobs, pools.arena, pools.engineGate, pools.tbbGate);
    for (int jobs : jobCounts) {
        engineBatch(jobs);
        tbbBatch(jobs);
    }
    CompareJobCounts(state, "empty jobs", workers, jobCounts, 100000, engineBatch, tbbBatch);
    state.counters["engine_workers"] = pools.engineGate.arrived.load();
    state.counters["tbb_workers"] = pools.tbbGate.arrived.load();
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

// A job of real work: a chain of multiplies and shifts the compiler cannot shorten (each
// step needs the last), whose result the job stores, so that nothing of it can be dropped.
struct WorkItem
{
    uint64_t steps;
    uint64_t seed;
    uint64_t result;
};

__attribute__((noinline)) uint64_t MixSteps(uint64_t value, uint64_t steps)
{
    for (uint64_t i = 0; i < steps; ++i) {
        value = value * 6364136223846793005ull + 1442695040888963407ull;
        value ^= value >> 29;
    }
    return value;
}

void WorkJob(void* data)
{
    WorkItem* item = static_cast<WorkItem*>(data);
    item->result = MixSteps(item->seed, item->steps);
    ++t_JobsRunHere;
}

// Steps of MixSteps per microsecond on this machine, from the best of a few timed runs.
double StepsPerMicrosecond()
{
    const uint64_t steps = 200000;
    double best = 1e30;
    uint64_t sink = 0;
    for (int run = 0; run < 20; ++run) {
        const double start = BenchInterleaved::ThreadCpuMicroseconds();
        sink += MixSteps(sink + static_cast<uint64_t>(run), steps);
        best = std::min(best, BenchInterleaved::ThreadCpuMicroseconds() - start);
    }
    benchmark::DoNotOptimize(sink);
    return static_cast<double>(steps) / best;
}

// Batches of 1,000 and 10,000 single jobs of 1-5 us of work each (the same spread of
// lengths on both sides, every job's length fixed up front), under the same rule as the
// empty jobs. Goal: at most 1 at every N and job count. The calling thread's share shows
// whether the workers took their part.
void WorkJobsAgainstTbb(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    const std::vector<int> jobCounts = {1000, 10000};
    const int maxJobs = jobCounts.back();
    TbbComparison pools(workers);
    const double stepsPerUs = StepsPerMicrosecond();
    std::vector<WorkItem> engineItems(static_cast<size_t>(maxJobs)), tbbItems;
    uint64_t lengths = 0;
    for (int i = 0; i < maxJobs; ++i) {
        // 1 to 5 us in steps of 1/64 us, spread by a fixed hash of the index.
        const uint64_t spread = (static_cast<uint64_t>(i) * 2654435761u >> 7) % 257;
        const double us = 1.0 + 4.0 * static_cast<double>(spread) / 256.0;
        engineItems[i] = WorkItem{static_cast<uint64_t>(us * stepsPerUs), static_cast<uint64_t>(i) + 1, 0};
        lengths += engineItems[i].steps;
    }
    tbbItems = engineItems;
    std::vector<JobGroupHandle> handles(static_cast<size_t>(maxJobs));
    auto engineBatch = [&](int jobs) {
        for (int i = 0; i < jobs; ++i)
            ScheduleJob(handles[i], WorkJob, &engineItems[i], kJobScheduleImmediate);
        for (int i = 0; i < jobs; ++i)
            WaitForJobGroup(handles[i]);
    };
    auto tbbBatch = [&](int jobs) {
        pools.arena.execute([&, jobs] {
            tbb::task_group group;
            for (int i = 0; i < jobs; ++i)
                group.run([item = &tbbItems[i]] { WorkJob(item); });
            group.wait();
        });
    };
    WarmBothPools(workers, maxJobs, pools.arena, pools.engineGate, pools.tbbGate);
    for (int jobs : jobCounts) {
        engineBatch(jobs);
        tbbBatch(jobs);
    }
    CompareJobCounts(state, "1-5 us jobs", workers, jobCounts, maxJobs, engineBatch, tbbBatch);
    int wrong = 0;
    for (int i = 0; i < maxJobs; ++i)
        wrong += engineItems[i].result != tbbItems[i].result;
    if (wrong != 0)
        state.SkipWithError("the two sides' jobs computed different results");
    state.counters["job_us_mean"] = static_cast<double>(lengths) / maxJobs / stepsPerUs;
}
// 20 samples of 10,000 jobs per job count, side and worker count.
BENCHMARK(WorkJobsAgainstTbb)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(20)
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
