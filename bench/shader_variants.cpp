// A cached variant look-up of a GPU program with 64 variants (ShaderDesc::Program::
// GetSubProgram: the shared lock, the hash of the 256-bit keyword set and the probe) against
// a std::unordered_map look-up of the same 256-bit keys with the same hash. Rounds of the
// two alternate in one run; min, median and max nanoseconds per look-up of each side and the
// ratio of the medians (engine over map; the goal is at most 1.5) are reported as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/runtime/ShaderProgram.h"

namespace {
typedef std::chrono::steady_clock Clock;
const int kVariants = 64;
const int kLookupsPerRound = 1 << 14;
const int kRounds = 31;

struct KeyHash
{
    size_t operator()(const ShaderKeywordSet& key) const
    {
        return static_cast<size_t>(XXHash64(key.words, sizeof(key.words), 0x9747B287));
    }
};

// Variant i has keywords i and 64 + (i * 5) % 128, so the keys spread over all four words.
std::vector<ShaderKeywordSet> MakeKeys()
{
    std::vector<ShaderKeywordSet> keys(kVariants);
    for (int i = 0; i < kVariants; ++i) {
        keys[i].Enable(i);
        keys[i].Enable(64 + (i * 5) % 128);
        keys[i].Enable(192 + i % 64);
    }
    return keys;
}

template <class F> double NanosecondsPerLookup(const std::vector<ShaderKeywordSet>& keys, F lookup)
{
    const auto start = Clock::now();
    for (int i = 0; i < kLookupsPerRound; ++i)
        benchmark::DoNotOptimize(lookup(keys[static_cast<size_t>(i * 37) % keys.size()]));
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kLookupsPerRound;
}

void Report(benchmark::State& state, const char* prefix, std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    state.counters[std::string(prefix) + "_min_ns"] = samples.front();
    state.counters[std::string(prefix) + "_median_ns"] = samples[samples.size() / 2];
    state.counters[std::string(prefix) + "_max_ns"] = samples.back();
}

void BM_CachedGetSubProgramAgainstUnorderedMap(benchmark::State& state)
{
    const std::vector<ShaderKeywordSet> keys = MakeKeys();
    ShaderDesc::Program* program = new ShaderDesc::Program(kVariants, 1);
    std::unordered_map<ShaderKeywordSet, ShaderDesc::SubProgram*, KeyHash> map;
    for (const ShaderKeywordSet& key : keys) {
        ShaderDesc::SubProgram* variant = VorlaNew<ShaderDesc::SubProgram>(kMemLabelShader, 0, key, nullptr);
        program->AddSubProgram(variant);
        map.emplace(key, variant);
    }
    auto engine = [program](const ShaderKeywordSet& key) {
        int32_t status;
        return program->GetSubProgram(nullptr, nullptr, key, nullptr, status);
    };
    auto baseline = [&map](const ShaderKeywordSet& key) { return map.find(key)->second; };
    for (const ShaderKeywordSet& key : keys)
        engine(key); // fill the cache

    std::vector<double> engineSamples, mapSamples;
    for (auto _ : state) {
        engineSamples.clear();
        mapSamples.clear();
        for (int round = 0; round < kRounds; ++round) {
            engineSamples.push_back(NanosecondsPerLookup(keys, engine));
            mapSamples.push_back(NanosecondsPerLookup(keys, baseline));
        }
    }
    Report(state, "engine", engineSamples);
    Report(state, "map", mapSamples);
    std::sort(engineSamples.begin(), engineSamples.end());
    std::sort(mapSamples.begin(), mapSamples.end());
    state.counters["x_unordered_map"] = engineSamples[kRounds / 2] / mapSamples[kRounds / 2];
    program->Release();
}
BENCHMARK(BM_CachedGetSubProgramAgainstUnorderedMap)->Iterations(3)->Unit(benchmark::kMillisecond);
} // namespace
