// Counts the GL calls a batch makes through the OpenGL ES layer's function table, so that a
// benchmark can show how many calls its contender and its baseline make for the same work.
// Counting swaps every filled slot of the table for a trampoline that counts and forwards;
// the table is restored before anything is timed, so the timed batches run unwrapped.
// With VORLA_BENCH_GL_CALLS set in the environment, every function's count is printed too.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

namespace BenchGLCalls {

inline std::array<long, kGLESFunctionCount>& Counts()
{
    static std::array<long, kGLESFunctionCount> counts{};
    return counts;
}

template <int Index, class Function> struct CountingSlot;

template <int Index, class Result, class... Args> struct CountingSlot<Index, Result (*)(Args...)>
{
    static inline Result (*original)(Args...) = nullptr;
    static Result Call(Args... args)
    {
        ++Counts()[Index];
        return original(args...);
    }
    static void Wrap(Result (*&slot)(Args...))
    {
        if (slot == nullptr)
            return;
        original = slot;
        slot = &Call;
    }
};

// The counts of one batch, function by function.
template <class Batch> std::array<long, kGLESFunctionCount> CountCalls(GLESFunctionTable& table, Batch&& batch)
{
    const GLESFunctionTable saved = table;
#define BENCH_GL_WRAP(name, type) CountingSlot<kGLESFunction_##name, type>::Wrap(table.name);
    GLES_ALL_FUNCTIONS(BENCH_GL_WRAP)
#undef BENCH_GL_WRAP
    Counts().fill(0);
    batch();
    table = saved;
    return Counts();
}

inline long Total(const std::array<long, kGLESFunctionCount>& counts)
{
    long total = 0;
    for (long count : counts)
        total += count;
    return total;
}

// Prints the totals of both sides, and each function's counts when asked for.
inline void Print(const std::string& label, const std::array<long, kGLESFunctionCount>& contender,
                  const std::array<long, kGLESFunctionCount>& baseline)
{
    std::printf("%s: GL calls per batch: contender %ld, baseline %ld\n", label.c_str(), Total(contender),
                Total(baseline));
    if (std::getenv("VORLA_BENCH_GL_CALLS") == nullptr)
        return;
    for (int i = 0; i < kGLESFunctionCount; ++i) {
        if (contender[static_cast<size_t>(i)] != 0 || baseline[static_cast<size_t>(i)] != 0)
            std::printf("  %-36s %8ld %8ld\n", GetGLESFunctionName(i), contender[static_cast<size_t>(i)],
                        baseline[static_cast<size_t>(i)]);
    }
}

// Once per label: a few settled frames of both sides first (so that pools and caches have
// grown to their steady size), then one counted batch of each, printed.
template <class Contender, class Baseline, class Settle>
void CountOnce(GLESFunctionTable& table, const std::string& label, Contender&& contender, Baseline&& baseline,
               Settle&& settle)
{
    static std::vector<std::string> done;
    if (std::find(done.begin(), done.end(), label) != done.end())
        return;
    done.push_back(label);
    for (int i = 0; i < 8; ++i) {
        contender();
        settle();
        baseline();
        settle();
    }
    const auto contenderCalls = CountCalls(table, contender);
    settle();
    const auto baselineCalls = CountCalls(table, baseline);
    settle();
    Print(label, contenderCalls, baselineCalls);
}

} // namespace BenchGLCalls
