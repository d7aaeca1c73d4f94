// Job system and lock-free queue throughput against baselines doing the same work, each
// pair interleaved in one benchmark loop (bench/Interleaved.h): every ratio is engine time /
// baseline time, so below 1 means the engine is faster.
//
// EmptyJobsAgainstTbb/N/J: J empty jobs (1,000, 10,000 and 100,000) handed out by the
// engine's queue against oneTBB's task group, both with N workers and the calling thread
// (which schedules, then helps while it waits), both pools' threads running and warmed
// before timing. Goal: at most 1 at every N, and a cost per job that stays flat as J grows
// (the growth series is printed per worker count). engine_workers and tbb_workers count
// the workers that took part on each side.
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
void EngineEmptyJobs(std::vector<JobGroupHandle>& handles)
{
    for (JobGroupHandle& h : handles)
        ScheduleJob(h, EmptyJob, nullptr, kJobScheduleImmediate);
    for (JobGroupHandle& h : handles)
        WaitForJobGroup(h);
}

void EmptyJobsAgainstStdPool(benchmark::State& state)
{
    const int jobs = 100000;
    CreateJobQueue("Vorla Job System", "Worker Thread", WorkerCount());
    StdThreadPool pool(WorkerCount());
    std::vector<JobGroupHandle> handles(jobs);
    BenchInterleaved::Run(
        state, "100,000 empty jobs vs a mutex pool", [&] { EngineEmptyJobs(handles); },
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

// The cost per job of each side by worker count and job count, printed as one growth line
// per worker count when the program ends.
std::map<int, std::map<int, std::pair<double, double>>>& PerJobCosts()
{
    static std::map<int, std::map<int, std::pair<double, double>>> costs;
    return costs;
}

void RecordPerJobCost(int workers, int jobs, double engineUs, double tbbUs)
{
    PerJobCosts()[workers][jobs] = {engineUs * 1000.0 / jobs, tbbUs * 1000.0 / jobs};
    std::string line = "empty jobs per job, workers " + std::to_string(workers) + ":";
    for (const auto& entry : PerJobCosts()[workers]) {
        char part[96];
        std::snprintf(part, sizeof(part), " %d jobs engine %.1f ns tbb %.1f ns;", entry.first, entry.second.first,
                      entry.second.second);
        line += part;
    }
    BenchInterleaved::SetSummaryLine("growth " + std::to_string(workers), line);
}

void EmptyJobsAgainstTbb(benchmark::State& state)
{
    // N workers on both sides, plus the calling thread, which hands out the jobs and runs
    // some itself while it waits (oneTBB: an arena of concurrency N + 1 with one slot for
    // the calling thread).
    const int workers = static_cast<int>(state.range(0));
    const int jobs = static_cast<int>(state.range(1));
    tbb::global_control control(tbb::global_control::max_allowed_parallelism, static_cast<size_t>(workers + 1));
    CreateJobQueue("Vorla Job System", "Worker Thread", workers);
    tbb::task_arena arena(workers + 1, 1);
    std::vector<JobGroupHandle> handles(static_cast<size_t>(jobs));
    auto engineBatch = [&] { EngineEmptyJobs(handles); };
    auto tbbBatch = [&] {
        arena.execute([jobs] {
            tbb::task_group group;
            for (int i = 0; i < jobs; ++i)
                group.run([] {});
            group.wait();
        });
    };

    // Untimed: every worker of both pools started and held at a gate while the calling
    // thread hands out one batch, so that as many of its jobs are outstanding at once as
    // ever can be (all of oneTBB's; the engine's calling thread runs what passes its
    // backlog bound itself) and each side's pools reach the size that a batch can ever
    // need; then one batch of each side as timed. Neither side's timed batches pay for
    // starting threads or growing pools.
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
        for (int i = 0; i < jobs; ++i)
            group.run([] {});
        tbbGate.open.store(true);
        group.wait();
    });
    engineBatch();
    tbbBatch();

    BenchInterleaved::Run(state, std::to_string(jobs) + " empty jobs vs oneTBB, workers " + std::to_string(workers),
                          engineBatch, tbbBatch);
    state.counters["engine_workers"] = engineGate.arrived.load();
    state.counters["tbb_workers"] = tbbGate.arrived.load();
    if (state.counters.count("contender_us") != 0)
        RecordPerJobCost(workers, jobs, state.counters["contender_us"], state.counters["baseline_us"]);
    DestroyJobQueue();
}
// The same workers for each job count, with more iterations for the smaller batches: on a
// shared machine a median needs some sixty pairs to settle.
BENCHMARK(EmptyJobsAgainstTbb)
    ->ArgsProduct({{1, 2, 4, 8}, {1000}})
    ->Iterations(3000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyJobsAgainstTbb)
    ->ArgsProduct({{1, 2, 4, 8}, {10000}})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyJobsAgainstTbb)
    ->ArgsProduct({{1, 2, 4, 8}, {100000}})
    ->Iterations(60)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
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
