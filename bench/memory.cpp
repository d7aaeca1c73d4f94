// The TLSF heap, the default allocator and the per-thread stack against the system
// malloc on one mixed small-block workload: alloc/free pairs, then a batch freed in
// random order. Run single-threaded and with 4 threads; the Ratios benchmark reports
// each allocator's time relative to malloc (below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocator.h"

namespace {
constexpr int kBatch = 512;

struct Workload
{
    std::vector<size_t> sizes;
    std::vector<int> freeOrder;

    Workload()
    {
        uint32_t state = 12345;
        auto next = [&state] { return state = state * 1664525u + 1013904223u; };
        for (int i = 0; i < kBatch; ++i)
            sizes.push_back(16 + next() % 241);
        for (int i = 0; i < kBatch; ++i)
            freeOrder.push_back(i);
        for (int i = kBatch - 1; i > 0; --i)
            std::swap(freeOrder[i], freeOrder[next() % (i + 1)]);
    }
};

const Workload& GetWorkload()
{
    static Workload workload;
    return workload;
}

struct MallocApi
{
    void* Allocate(size_t size) { return std::malloc(size); }
    void Free(void* ptr) { std::free(ptr); }
};

template <class Allocator> struct AllocatorApi
{
    Allocator& allocator;
    void* Allocate(size_t size) { return allocator.Allocate(size, 16); }
    void Free(void* ptr) { allocator.Deallocate(ptr); }
};

// One round: kBatch alloc/free pairs, then kBatch live blocks freed in random order.
template <class Api> void RunRound(Api& api, std::vector<void*>& live)
{
    const Workload& workload = GetWorkload();
    for (int i = 0; i < kBatch; ++i) {
        void* ptr = api.Allocate(workload.sizes[i]);
        static_cast<char*>(ptr)[0] = 1;
        benchmark::DoNotOptimize(ptr);
        api.Free(ptr);
    }
    for (int i = 0; i < kBatch; ++i) {
        live[i] = api.Allocate(workload.sizes[i]);
        static_cast<char*>(live[i])[0] = 1;
    }
    for (int i = 0; i < kBatch; ++i)
        api.Free(live[workload.freeOrder[i]]);
}

DynamicHeapAllocator<LowLevelAllocator>& SharedTlsfHeap()
{
    // A heap in use is never empty: one long-lived block keeps the first pool (an
    // emptied pool goes back to the system).
    static DynamicHeapAllocator<LowLevelAllocator> heap(0x100000, 0, true, "BENCH_TLSF");
    static void* keeper = heap.Allocate(64, 16);
    benchmark::DoNotOptimize(keeper);
    return heap;
}

VorlaDefaultAllocator<LowLevelAllocator>& SharedDefaultAllocator()
{
    // Likewise one long-lived block keeps the upper nodes of the tracking tree.
    static VorlaDefaultAllocator<LowLevelAllocator> allocator("BENCH_DEFAULT");
    static void* keeper = allocator.Allocate(64, 16);
    benchmark::DoNotOptimize(keeper);
    return allocator;
}

template <class Api> void RunBenchmark(benchmark::State& state, Api api)
{
    std::vector<void*> live(kBatch);
    for (auto _ : state)
        RunRound(api, live);
    state.SetItemsProcessed(state.iterations() * kBatch * 2);
}

void BM_Malloc(benchmark::State& state)
{
    RunBenchmark(state, MallocApi{});
}

void BM_TlsfHeap(benchmark::State& state)
{
    RunBenchmark(state, AllocatorApi<DynamicHeapAllocator<LowLevelAllocator>>{SharedTlsfHeap()});
}

void BM_DefaultAllocator(benchmark::State& state)
{
    RunBenchmark(state, AllocatorApi<VorlaDefaultAllocator<LowLevelAllocator>>{SharedDefaultAllocator()});
}

void BM_ThreadStack(benchmark::State& state)
{
    // Each thread has its own stack, as the engine gives every thread one.
    StackAllocator stack(0x100000, kMemLabelTempOverflow, "BENCH_STACK");
    RunBenchmark(state, AllocatorApi<StackAllocator>{stack});
}

BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_TlsfHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DefaultAllocator)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_ThreadStack)->Threads(1)->Threads(4)->UseRealTime();

template <class Api> double TimeRounds(Api api, int rounds)
{
    std::vector<void*> live(kBatch);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        RunRound(api, live);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Single-threaded time of each allocator divided by malloc's on the same rounds.
void BM_Ratios(benchmark::State& state)
{
    const int rounds = 200;
    double tlsf = 0, defaults = 0, stackTime = 0, system = 0;
    StackAllocator stack(0x100000, kMemLabelTempOverflow, "BENCH_STACK");
    for (auto _ : state) {
        system += TimeRounds(MallocApi{}, rounds);
        tlsf += TimeRounds(AllocatorApi<DynamicHeapAllocator<LowLevelAllocator>>{SharedTlsfHeap()}, rounds);
        defaults +=
            TimeRounds(AllocatorApi<VorlaDefaultAllocator<LowLevelAllocator>>{SharedDefaultAllocator()}, rounds);
        stackTime += TimeRounds(AllocatorApi<StackAllocator>{stack}, rounds);
    }
    state.counters["tlsf_vs_malloc"] = tlsf / system;
    state.counters["default_vs_malloc"] = defaults / system;
    state.counters["stack_vs_malloc"] = stackTime / system;
}
BENCHMARK(BM_Ratios)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
