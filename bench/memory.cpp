// The TLSF heap, the default allocator and the per-thread stack against the system
// malloc on one mixed small-block workload: alloc/free pairs, then a batch freed in
// random order. Run single-threaded and with 4 threads; the Ratios benchmark prints
// each allocator's time relative to glibc malloc and mimalloc measured in the same run,
// and each one's slow-down when four threads share it.
//
// EngineAllocatorsAgainstMalloc interleaves each engine path with glibc malloc per
// iteration (the ratio is engine time / malloc time): /0 the default label through
// LabelledMalloc after the engine's memory start-up, with the heap already used by a
// fragmenting warm-up (goal: at most 1.5); /1 a fresh default allocator, as a new process
// has it; /2 temporary allocations through VORLA_MALLOC and VORLA_FREE, the entry
// engine code uses (goal: at most 1/3, three times faster than malloc); /3 a stack
// allocator called directly; /4 glibc malloc asked for the default allocator's system
// requests (the user's size with its header and padding) on the same used heap, what
// the system heap alone costs the default allocator, against malloc of the user's size;
// /5 global operator new and delete after the engine's memory start-up (the new/delete
// label's allocator, whose record answers ownership on every delete; goal: at most 1.5); /6 the
// TLSF heap (a locking dynamic heap) called directly on one thread (goal: at most 1).
#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/DynamicHeapAllocator.h"
#include "Runtime/foundation/memory/HeapBlockHeader.h"
#include "Runtime/foundation/memory/LowLevelAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/VorlaDefaultAllocator.h"
#include "bench/Interleaved.h"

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

// The system block the default allocator asks for: the user's size, its header and the
// padding of the usual alignment.
struct SystemRequestApi
{
    static constexpr size_t kOverhead =
        HeapBlockHeader::kHeaderSize + HeapBlockHeader::AlignedPadding(HeapBlockHeader::kSystemAlignment);
    void* Allocate(size_t size) { return static_cast<char*>(std::malloc(size + kOverhead)) + kOverhead; }
    void Free(void* ptr) { std::free(static_cast<char*>(ptr) - kOverhead); }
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

template <MemoryLabel kLabel> struct EngineEntryApi
{
    void* Allocate(size_t size) { return VORLA_MALLOC(kLabel, size); }
    void Free(void* ptr) { VORLA_FREE(kLabel, ptr); }
};

struct NewDeleteApi
{
    void* Allocate(size_t size) { return ::operator new(size); }
    void Free(void* ptr) { ::operator delete(ptr); }
};

// The engine's memory start-up once, then a heap that has been used: 20,000 blocks of 16
// bytes to 4 KiB through the default label, every third kept for the rest of the run.
void StartEngineMemory()
{
    static const bool started = [] {
        InitializeMemory();
        static std::vector<void*> kept;
        std::vector<void*> blocks;
        uint32_t state = 777;
        for (int i = 0; i < 20000; ++i) {
            state = state * 1664525u + 1013904223u;
            blocks.push_back(VORLA_MALLOC(kMemLabelDefault, 16 + state % 4081));
        }
        for (size_t i = 0; i < blocks.size(); ++i) {
            if (i % 3 == 0)
                kept.push_back(blocks[i]);
            else
                LabelledFree(blocks[i], kMemLabelDefault);
        }
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

void EngineAllocatorsAgainstMalloc(benchmark::State& state)
{
    StartEngineMemory();
    std::vector<void*> engineLive(kBatch), mallocLive(kBatch);
    MallocApi malloc;
    auto baseline = [&] { RunRound(malloc, mallocLive); };
    StackAllocator stack(0x100000, kMemLabelTempOverflow, "BENCH_STACK");
    AllocatorApi<VorlaDefaultAllocator<LowLevelAllocator>> fresh{SharedDefaultAllocator()};
    EngineEntryApi<kMemLabelDefault> defaultLabel;
    EngineEntryApi<kMemLabelTempAlloc> tempLabel;
    AllocatorApi<StackAllocator> stackApi{stack};
    switch (state.range(0)) {
    case 0:
        BenchInterleaved::Run(
            state, "default label after engine start-up vs malloc", [&] { RunRound(defaultLabel, engineLive); },
            baseline);
        break;
    case 1:
        BenchInterleaved::Run(
            state, "fresh default allocator vs malloc", [&] { RunRound(fresh, engineLive); }, baseline);
        break;
    case 2:
        BenchInterleaved::Run(
            state, "temporary allocations (VORLA_MALLOC kMemLabelTempAlloc) vs malloc",
            [&] { RunRound(tempLabel, engineLive); }, baseline);
        break;
    case 3:
        BenchInterleaved::Run(
            state, "stack allocator, direct, vs malloc", [&] { RunRound(stackApi, engineLive); }, baseline);
        break;
    case 6: {
        AllocatorApi<DynamicHeapAllocator<LowLevelAllocator>> tlsf{SharedTlsfHeap()};
        BenchInterleaved::Run(
            state, "TLSF heap, one thread, vs malloc", [&] { RunRound(tlsf, engineLive); }, baseline);
        break;
    }
    case 5: {
        NewDeleteApi newDelete;
        BenchInterleaved::Run(
            state, "operator new and delete after engine start-up vs malloc", [&] { RunRound(newDelete, engineLive); },
            baseline);
        break;
    }
    default: {
        SystemRequestApi systemRequest;
        BenchInterleaved::Run(
            state, "malloc of the default allocator's system requests vs malloc",
            [&] { RunRound(systemRequest, engineLive); }, baseline);
        break;
    }
    }
}
BENCHMARK(EngineAllocatorsAgainstMalloc)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_Malloc)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_TlsfHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_DefaultAllocator)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_ThreadStack)->Threads(1)->Threads(4)->UseRealTime();

// mimalloc, when installed, loaded privately: linked normally it would replace malloc
// for the whole process, and with it the glibc baseline.
struct Mimalloc
{
    void* (*allocate)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
    Mimalloc()
    {
        void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            library = dlopen("libmimalloc.so", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
        free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
    }
    bool Available() const { return allocate != nullptr && free != nullptr; }
};

const Mimalloc& GetMimalloc()
{
    static Mimalloc mimalloc;
    return mimalloc;
}

struct MimallocApi
{
    void* Allocate(size_t size) { return GetMimalloc().allocate(size); }
    void Free(void* ptr) { GetMimalloc().free(ptr); }
};

// Wall time of `threads` threads doing `rounds` rounds each at once (each its own Api,
// made by the factory on its thread).
template <class MakeApi> double TimeThreads(MakeApi makeApi, int threads, int rounds)
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            auto api = makeApi();
            std::vector<void*> live(kBatch);
            RunRound(api, live); // warm up
            ready++;
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < rounds; ++i)
                RunRound(api, live);
        });
    while (ready.load() != threads)
        std::this_thread::yield();
    auto start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& worker : workers)
        worker.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Contender
{
    const char* name;
    std::function<double(int threads, int rounds)> time;
};

// The median of a set of ratios.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Prints, for one thread, each allocator's time against glibc malloc (and mimalloc),
// and for four threads sharing each allocator, a round's time against its own
// single-thread round (1 = no slow-down under contention).
//
// This machine (a virtual one) runs for stretches of a second at a time up to half
// slower, for every contender alike. So each iteration times every contender back to
// back, the single-thread runs together, then the four-thread runs, each in turn
// starting with the next contender; a ratio is taken within one iteration and the
// figure printed is the median over the iterations. Times printed are the best runs.
void BM_Ratios(benchmark::State& state)
{
    const int rounds = 400;
    auto make = [](auto factory) {
        return [factory](int threads, int count) { return TimeThreads(factory, threads, count); };
    };
    std::vector<Contender> contenders = {
        {"malloc", make([] { return MallocApi{}; })},
        {"tlsf", make([] { return AllocatorApi<DynamicHeapAllocator<LowLevelAllocator>>{SharedTlsfHeap()}; })},
        {"default",
         make([] { return AllocatorApi<VorlaDefaultAllocator<LowLevelAllocator>>{SharedDefaultAllocator()}; })},
    };
    if (GetMimalloc().Available())
        contenders.insert(contenders.begin() + 1, Contender{"mimalloc", make([] { return MimallocApi{}; })});
    const size_t count = contenders.size();
    std::vector<std::vector<double>> single(count), shared(count);
    std::vector<double> stack;
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (k + turn) % count;
            single[i].push_back(contenders[i].time(1, rounds));
        }
        stack.push_back(TimeThreads(
            [] {
                static thread_local StackAllocator stack(0x100000, kMemLabelTempOverflow, "BENCH_STACK");
                return AllocatorApi<StackAllocator>{stack};
            },
            1, rounds));
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (k + turn) % count;
            shared[i].push_back(contenders[i].time(4, rounds));
        }
        ++turn;
    }
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
        std::vector<double> ratios;
        for (size_t n = 0; n < a.size(); ++n)
            ratios.push_back(a[n] / b[n]);
        return Median(ratios);
    };
    auto best = [](const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); };
    std::printf("\nMicroseconds a round (%d allocations and frees), one thread / four threads, best runs:\n",
                4 * kBatch);
    for (size_t i = 0; i < count; ++i)
        std::printf("  %-9s %.1f / %.1f\n", contenders[i].name, best(single[i]) / rounds * 1e6,
                    best(shared[i]) / rounds * 1e6);
    std::printf("One thread, time against glibc malloc (below 1 is faster; median of %zu):\n", stack.size());
    for (size_t i = 1; i < count; ++i) {
        const double r = ratio(single[i], single[0]);
        std::printf("  %-9s %.2f\n", contenders[i].name, r);
        state.counters[std::string(contenders[i].name) + "_vs_malloc"] = r;
    }
    const double stackRatio = ratio(stack, single[0]);
    std::printf("  %-9s %.2f (%.1fx faster)\n", "stack", stackRatio, 1 / stackRatio);
    state.counters["stack_vs_malloc"] = stackRatio;
    if (GetMimalloc().Available()) {
        std::printf("One thread, time against mimalloc:\n");
        for (size_t i = 2; i < count; ++i)
            std::printf("  %-9s %.2f\n", contenders[i].name, ratio(single[i], single[1]));
    } else
        std::printf("(mimalloc not installed: no mimalloc baseline)\n");
    std::printf("Four threads sharing each allocator, round time against its one-thread round:\n");
    for (size_t i = 0; i < count; ++i) {
        const double r = ratio(shared[i], single[i]);
        std::printf("  %-9s %.2f\n", contenders[i].name, r);
        state.counters[std::string(contenders[i].name) + "_4_threads"] = r;
    }
}
BENCHMARK(BM_Ratios)->Iterations(25)->Unit(benchmark::kMillisecond);
} // namespace
