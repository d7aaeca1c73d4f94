// A 12-entry property sheet built, copied, hashed and searched 12 times, against the same
// work on a std::unordered_map of vectors. "x_unordered_map" is the sheet's time over the
// map's (below 1: the sheet is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/hash/Hash.h"

namespace {
typedef std::chrono::steady_clock Clock;
const int kEntries = 12;

const int32_t* Ids()
{
    static int32_t ids[kEntries];
    static bool made = [] {
        InitializeFastPropertyNames();
        static const char* const kNames[kEntries] = {
            "_Color",  "_MainTex_ST", "_BumpScale",         "_Glossiness",           "_Metallic",  "_EmissionColor",
            "_Cutoff", "_Parallax",   "_OcclusionStrength", "_DetailNormalMapScale", "_SpecColor", "_RimColor"};
        for (int i = 0; i < kEntries; ++i)
            ids[i] = FastPropertyName(kNames[i]).GetIndex();
        return true;
    }();
    (void)made;
    return ids;
}

float SheetWork()
{
    const int32_t* ids = Ids();
    ShaderPropertySheet sheet;
    sheet.ReserveProperties(kEntries);
    for (int i = 0; i < kEntries; ++i)
        sheet.SetVector(ids[i], Vector4f(float(i), 1, 2, 3), kShaderPropFlagAppend);
    ShaderPropertySheet copy(sheet);
    benchmark::DoNotOptimize(copy.ComputeHash());
    float sum = 0;
    for (int i = kEntries - 1; i >= 0; --i)
        sum += copy.GetValuesAt(copy.FindVector(ids[i]))[0];
    return sum;
}

float MapWork()
{
    const int32_t* ids = Ids();
    std::unordered_map<int32_t, Vector4f> map;
    map.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
        map.emplace(ids[i], Vector4f(float(i), 1, 2, 3));
    std::unordered_map<int32_t, Vector4f> copy(map);
    uint32_t hash = 0x9747B28C;
    for (const auto& entry : copy) {
        hash = MurmurHash2A(&entry.first, sizeof(entry.first), hash);
        hash = MurmurHash2A(&entry.second, sizeof(entry.second), hash);
    }
    benchmark::DoNotOptimize(hash);
    float sum = 0;
    for (int i = kEntries - 1; i >= 0; --i)
        sum += copy.find(ids[i])->second.x;
    return sum;
}

template <class F> double SecondsPerCall(F work)
{
    double best = 1e30;
    for (int pass = 0; pass < 5; ++pass) {
        const auto start = Clock::now();
        for (int i = 0; i < 20000; ++i)
            benchmark::DoNotOptimize(work());
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / 20000);
    }
    return best;
}

void BM_PropertySheet12(benchmark::State& state)
{
    const double mapSeconds = SecondsPerCall(MapWork);
    for (auto _ : state)
        benchmark::DoNotOptimize(SheetWork());
    state.counters["x_unordered_map"] = SecondsPerCall(SheetWork) / mapSeconds;
}
BENCHMARK(BM_PropertySheet12);

void BM_UnorderedMap12(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(MapWork());
}
BENCHMARK(BM_UnorderedMap12);
} // namespace
