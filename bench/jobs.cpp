// Job system and lock-free queue throughput against baselines on the same work: oneTBB
// (when installed) and a standard-library pool for single-producer submission of empty
// jobs and a parallel-for over 1M floats, and a mutex with a deque for a 2-producer,
// 2-consumer hand-off. Both pools get the worker count the process's processors allow.
// After the run the ratios (baseline time / engine time; above 1 means the engine is
// faster) are printed.
//
// EmptyJobsAgainstTbb/N: 100,000 empty jobs handed out by the engine's queue against
// oneTBB's task group, both with N workers and the calling thread (which schedules, then
// helps while it waits), both pools' threads running and warmed before timing,
// interleaved per iteration; its ratio line is engine time / oneTBB time (goal: at most
// 1, that is at least oneTBB's rate). engine_workers and tbb_workers count the workers
// that took part on each side.
#include "Platform/system/ProcessorCount.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/AtomicNode.h"
#include "Runtime/foundation/lockfree/AtomicNodePool.h"
#include "Runtime/foundation/lockfree/AtomicQueue.h"

#include <benchmark/benchmark.h>

#include "bench/Interleaved.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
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

const int kEmptyJobs = 100000;
const int kFloatCount = 1 << 20;

void EmptyJob(void*) {}

void BM_JobSystem_EmptyJobs(benchmark::State& state)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", WorkerCount());
    std::vector<JobGroupHandle> handles(kEmptyJobs);
    for (auto _ : state) {
        for (JobGroupHandle& h : handles)
            ScheduleJob(h, EmptyJob, nullptr, kJobScheduleImmediate);
        for (JobGroupHandle& h : handles)
            WaitForJobGroup(h);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
    DestroyJobQueue();
}
BENCHMARK(BM_JobSystem_EmptyJobs)->UseRealTime();

void BM_StdPool_EmptyJobs(benchmark::State& state)
{
    StdThreadPool pool(WorkerCount());
    for (auto _ : state) {
        for (int i = 0; i < kEmptyJobs; ++i)
            pool.Submit([] {});
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_StdPool_EmptyJobs)->UseRealTime();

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

void BM_JobSystem_ParallelFor1M(benchmark::State& state)
{
    CreateJobQueue("Vorla Job System", "Worker Thread", WorkerCount());
    FloatWork work;
    work.values.assign(kFloatCount, 1.0f);
    for (auto _ : state) {
        int jobs = SplitIntoBlocksWithMinimum(work.blocks, kFloatCount, 4096);
        JobGroupHandle handle;
        ScheduleJobForEach(handle, ScaleJob, &work, jobs, nullptr, kJobScheduleImmediate);
        WaitForJobGroup(handle);
    }
    benchmark::DoNotOptimize(work.values[12345]);
    state.SetItemsProcessed(state.iterations() * kFloatCount);
    DestroyJobQueue();
}
BENCHMARK(BM_JobSystem_ParallelFor1M)->UseRealTime();

// The same loop on one thread: what the pools' splitting and hand-off have to beat.
void BM_Serial_ParallelFor1M(benchmark::State& state)
{
    std::vector<float> values(kFloatCount, 1.0f);
    for (auto _ : state)
        ScaleBlock(values.data(), 0, kFloatCount);
    benchmark::DoNotOptimize(values[12345]);
    state.SetItemsProcessed(state.iterations() * kFloatCount);
}
BENCHMARK(BM_Serial_ParallelFor1M)->UseRealTime();

void BM_StdPool_ParallelFor1M(benchmark::State& state)
{
    int workers = WorkerCount();
    StdThreadPool pool(workers);
    std::vector<float> values(kFloatCount, 1.0f);
    int jobs = 2 * workers + 2 < 16 ? 2 * workers + 2 : 16; // the same split as the engine's
    int64_t perJob = (kFloatCount + jobs - 1) / jobs;
    for (auto _ : state) {
        for (int j = 0; j < jobs; ++j) {
            int64_t start = j * perJob;
            int64_t count = start + perJob > kFloatCount ? kFloatCount - start : perJob;
            pool.Submit([&values, start, count] { ScaleBlock(values.data(), start, count); });
        }
        pool.WaitAll();
    }
    benchmark::DoNotOptimize(values[12345]);
    state.SetItemsProcessed(state.iterations() * kFloatCount);
}
BENCHMARK(BM_StdPool_ParallelFor1M)->UseRealTime();

#if VORLA_BENCH_HAVE_TBB
// oneTBB with the same number of threads as the engine's default queue: its workers and
// the submitting thread. Held only while a benchmark runs, so that it does not cap the
// worker count of another one.
int TbbThreads()
{
    return WorkerCount() + 1;
}

void BM_Tbb_EmptyJobs(benchmark::State& state)
{
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(TbbThreads()));
    for (auto _ : state) {
        tbb::task_group group;
        for (int i = 0; i < kEmptyJobs; ++i)
            group.run([] {});
        group.wait();
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_Tbb_EmptyJobs)->UseRealTime();

void BM_Tbb_ParallelFor1M(benchmark::State& state)
{
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(TbbThreads()));
    std::vector<float> values(kFloatCount, 1.0f);
    for (auto _ : state)
        tbb::parallel_for(tbb::blocked_range<int64_t>(0, kFloatCount, 4096),
                          [&values](const tbb::blocked_range<int64_t>& range) {
                              ScaleBlock(values.data(), range.begin(), range.end() - range.begin());
                          });
    benchmark::DoNotOptimize(values[12345]);
    state.SetItemsProcessed(state.iterations() * kFloatCount);
}
BENCHMARK(BM_Tbb_ParallelFor1M)->UseRealTime();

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

void EmptyJobsAgainstTbb(benchmark::State& state)
{
    // N workers on both sides, plus the calling thread, which hands out the jobs and runs
    // some itself while it waits (oneTBB: an arena of concurrency N + 1 with one slot for
    // the calling thread).
    const int workers = static_cast<int>(state.range(0));
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers + 1));
    CreateJobQueue("Vorla Job System", "Worker Thread", workers);
    tbb::task_arena arena(workers + 1, 1);
    std::vector<JobGroupHandle> handles(kEmptyJobs);
    auto engineBatch = [&] {
        for (JobGroupHandle& h : handles)
            ScheduleJob(h, EmptyJob, nullptr, kJobScheduleImmediate);
        for (JobGroupHandle& h : handles)
            WaitForJobGroup(h);
    };
    auto tbbBatch = [&] {
        arena.execute([] {
            tbb::task_group group;
            for (int i = 0; i < kEmptyJobs; ++i)
                group.run([] {});
            group.wait();
        });
    };

    // Untimed: every worker of both pools started and held at a gate while the calling
    // thread hands out one batch, so that all of its jobs are outstanding at once and each
    // side's pools reach the size that a batch can ever need; then one batch of each side
    // as timed. Neither side's timed batches pay for starting threads or growing pools.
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
        for (int i = 0; i < kEmptyJobs; ++i)
            group.run([] {});
        tbbGate.open.store(true);
        group.wait();
    });
    engineBatch();
    tbbBatch();

    BenchInterleaved::Run(state, "100,000 empty jobs vs oneTBB, workers " + std::to_string(workers), engineBatch,
                          tbbBatch);
    state.counters["engine_workers"] = engineGate.arrived.load();
    state.counters["tbb_workers"] = tbbGate.arrived.load();
    DestroyJobQueue();
}
BENCHMARK(EmptyJobsAgainstTbb)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Iterations(20)->Repetitions(1)->UseRealTime();
#endif

const int kQueueItems = 200000;
const int kProducers = 2, kConsumers = 2;

void BM_AtomicQueue_ProducerConsumer(benchmark::State& state)
{
    AtomicNodePool pool(1024, kMemLabelThread);
    AtomicQueue* queue = CreateAtomicQueue();
    for (auto _ : state) {
        std::atomic<int> consumed{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < kProducers; ++p)
            threads.emplace_back([&] {
                for (int i = 0; i < kQueueItems / kProducers; ++i) {
                    AtomicNode* node = pool.Take();
                    node->SetData(0, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
                    queue->Enqueue(node);
                }
            });
        for (int c = 0; c < kConsumers; ++c)
            threads.emplace_back([&] {
                while (consumed.load(std::memory_order_relaxed) < kQueueItems) {
                    if (AtomicNode* node = queue->Dequeue()) {
                        pool.Push(node);
                        consumed.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            });
        for (std::thread& t : threads)
            t.join();
    }
    DestroyAtomicQueue(queue);
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_AtomicQueue_ProducerConsumer)->UseRealTime();

void BM_MutexDeque_ProducerConsumer(benchmark::State& state)
{
    std::deque<intptr_t> queue;
    std::mutex mutex;
    for (auto _ : state) {
        std::atomic<int> consumed{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < kProducers; ++p)
            threads.emplace_back([&] {
                for (int i = 0; i < kQueueItems / kProducers; ++i) {
                    std::lock_guard<std::mutex> lock(mutex);
                    queue.push_back(i);
                }
            });
        for (int c = 0; c < kConsumers; ++c)
            threads.emplace_back([&] {
                while (consumed.load(std::memory_order_relaxed) < kQueueItems) {
                    bool got = false;
                    {
                        std::lock_guard<std::mutex> lock(mutex);
                        if (!queue.empty()) {
                            queue.pop_front();
                            got = true;
                        }
                    }
                    if (got)
                        consumed.fetch_add(1, std::memory_order_relaxed);
                }
            });
        for (std::thread& t : threads)
            t.join();
    }
    state.SetItemsProcessed(state.iterations() * kQueueItems);
}
BENCHMARK(BM_MutexDeque_ProducerConsumer)->UseRealTime();

// Console output as usual, plus each run's time per iteration kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark; a single run stands for
        // itself.
        for (const Run& run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    m_Medians[name] = run.GetAdjustedRealTime();
            } else
                m_Times[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const
    {
        const char* pairs[][3] = {
            {"empty jobs vs oneTBB", "BM_Tbb_EmptyJobs/real_time", "BM_JobSystem_EmptyJobs/real_time"},
            {"parallel-for vs oneTBB", "BM_Tbb_ParallelFor1M/real_time", "BM_JobSystem_ParallelFor1M/real_time"},
            {"empty jobs", "BM_StdPool_EmptyJobs/real_time", "BM_JobSystem_EmptyJobs/real_time"},
            {"parallel-for 1M floats", "BM_StdPool_ParallelFor1M/real_time", "BM_JobSystem_ParallelFor1M/real_time"},
            {"parallel-for vs one thread", "BM_Serial_ParallelFor1M/real_time", "BM_JobSystem_ParallelFor1M/real_time"},
            {"queue hand-off", "BM_MutexDeque_ProducerConsumer/real_time", "BM_AtomicQueue_ProducerConsumer/real_time"},
        };
        std::map<std::string, double> times = m_Times;
        for (const auto& median : m_Medians)
            times[median.first] = median.second;
        std::printf("\nBaseline / engine time (above 1: the engine is faster)\n");
        for (auto& pair : pairs) {
            auto baseline = times.find(pair[1]);
            auto engine = times.find(pair[2]);
            if (baseline != times.end() && engine != times.end() && engine->second > 0)
                std::printf("  %-28s %.2f\n", pair[0], baseline->second / engine->second);
            else if (baseline == times.end())
                std::printf("  %-28s (no baseline in this run)\n", pair[0]);
        }
    }

private:
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_Medians;
};
} // namespace

int main(int argc, char** argv)
{
    // By default five repetitions, taken in a random interleaving of the benchmarks, so
    // that a slow minute of this shared machine falls on every contender alike rather than
    // on the one that runs then; flags given on the command line come later and win.
    std::vector<char*> args = {argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                               const_cast<char*>("--benchmark_enable_random_interleaving=true")};
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
