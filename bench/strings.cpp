// Engine strings and dynamic arrays: short strings stay off the allocator, appends
// and pushes are amortised constant time.
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/strings/SmallString.h"

#include <benchmark/benchmark.h>

static void BM_EngineStringShortCopy(benchmark::State& state)
{
    EngineString source("Main Camera");
    for (auto _ : state) {
        EngineString copy(source);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_EngineStringShortCopy);

static void BM_EngineStringAppend(benchmark::State& state)
{
    for (auto _ : state) {
        EngineString s;
        for (int64_t i = 0; i < state.range(0); ++i)
            s += 'x';
        benchmark::DoNotOptimize(s.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineStringAppend)->Arg(64)->Arg(4096);

static void BM_SmallStringAssign(benchmark::State& state)
{
    SmallString s;
    for (auto _ : state) {
        s.Assign("_MainTex", 8);
        s.Assign("_Color", 6);
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_SmallStringAssign);

static void BM_DynamicArrayPush(benchmark::State& state)
{
    for (auto _ : state) {
        dynamic_array<int> a;
        for (int64_t i = 0; i < state.range(0); ++i)
            a.push_back(static_cast<int>(i));
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynamicArrayPush)->Arg(1024)->Arg(65536);
