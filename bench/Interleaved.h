// A contender and its baseline timed alternately inside one benchmark loop: every iteration
// times one batch of each (the order swaps per iteration, so drift and load on a busy machine
// fall on both), and keeps the ratio contender/baseline of that iteration. The counters give
// min, median and max of the per-iteration ratios and each side's median time; the ratio
// line is printed again when the program ends, so that a run's summary is easy to collect.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace BenchInterleaved {

// Label and line of each pair; a later run of the same pair (the benchmark library runs a
// benchmark again with more iterations) replaces the earlier line.
inline std::vector<std::pair<std::string, std::string>>& SummaryLines()
{
    static std::vector<std::pair<std::string, std::string>> lines;
    return lines;
}

inline void PrintSummary()
{
    for (const auto& line : SummaryLines())
        std::printf("%s\n", line.second.c_str());
}

inline void SetSummaryLine(const std::string& label, const std::string& line)
{
    if (SummaryLines().empty())
        std::atexit(PrintSummary);
    for (auto& entry : SummaryLines()) {
        if (entry.first == label) {
            entry.second = line;
            return;
        }
    }
    SummaryLines().emplace_back(label, line);
}

// What a batch's time is: the wall clock, the CPU time of the calling thread (which
// leaves out what other threads do and the time the thread waits or is not scheduled), or
// the CPU time of every thread of the process (workers and driver threads included).
enum class Clock
{
    kWall,
    kThreadCpu,
    kProcessCpu,
};

inline double CpuMicroseconds(clockid_t id)
{
    timespec now{};
    clock_gettime(id, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) * 1e-3;
}

inline double ThreadCpuMicroseconds()
{
    return CpuMicroseconds(CLOCK_THREAD_CPUTIME_ID);
}

template <class Batch> double TimeBatch(Batch& batch, Clock clock = Clock::kWall)
{
    if (clock != Clock::kWall) {
        const clockid_t id = clock == Clock::kThreadCpu ? CLOCK_THREAD_CPUTIME_ID : CLOCK_PROCESS_CPUTIME_ID;
        const double start = CpuMicroseconds(id);
        batch();
        return CpuMicroseconds(id) - start;
    }
    const auto start = std::chrono::steady_clock::now();
    batch();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline void Nothing() {}

// Runs the benchmark loop; `contender` and `baseline` each run one batch. `label` names the
// pair in the printed summary. `settle` runs untimed after each batch (say, waiting for the
// GPU, so that a batch's time is the CPU's own). `clock` says how a batch is timed.
template <class Contender, class Baseline, class Settle = void (*)()>
void Run(benchmark::State& state, const std::string& label, Contender&& contender, Baseline&& baseline,
         Settle&& settle = Nothing, Clock clock = Clock::kWall)
{
    std::vector<double> contenderTimes, baselineTimes, ratios;
    bool contenderFirst = true;
    for (auto _ : state) {
        double c, b;
        if (contenderFirst) {
            c = TimeBatch(contender, clock);
            settle();
            b = TimeBatch(baseline, clock);
            settle();
        } else {
            b = TimeBatch(baseline, clock);
            settle();
            c = TimeBatch(contender, clock);
            settle();
        }
        contenderFirst = !contenderFirst;
        contenderTimes.push_back(c);
        baselineTimes.push_back(b);
        ratios.push_back(b > 0 ? c / b : 0);
    }
    if (ratios.empty())
        return;
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    state.counters["ratio_min"] = sorted.front();
    state.counters["ratio_median"] = median;
    state.counters["ratio_max"] = sorted.back();
    state.counters["contender_us"] = Median(contenderTimes);
    state.counters["baseline_us"] = Median(baselineTimes);
    char line[256];
    std::snprintf(line, sizeof(line), "%s: ratio min %.2f median %.2f max %.2f (contender %.2f us, baseline %.2f us)",
                  label.c_str(), sorted.front(), median, sorted.back(), Median(contenderTimes), Median(baselineTimes));
    SetSummaryLine(label, line);
}

} // namespace BenchInterleaved
