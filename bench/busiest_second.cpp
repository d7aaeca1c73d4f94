// The busiest second of a stage's recorded playthrough: the stage's replay (its recorded
// input, one pixel per point, the counted run's fixed step) played in this process as
// vorla-player plays it, its state hashes checked against the recorded list, up to the 60 frames around the frame whose
// state hash counts the most live actors (the hash list beside the input gives the counts every 60 frames), and those
// 60 frames timed on the main thread's CPU clock by phase: scripts (the behaviours' passes, where the game's pools,
// collision and enemies run), culling, the forward loop, canvases, particles, animation and the rest
// (bench/FramePhases.h). The scripts' time of each frame is set against a flat loop doing the same frame's bullet and
// actor arithmetic (the live bullets' motion, frame counters and the collision test against the craft's two boxes, the
// other actors' motion; bench/FlatBullets.h) on plain arrays, the two timed one after the other in alternating order;
// goal: at most 1.5x. One stage per process (the engine starts once): the benchmark's argument is the stage, and a
// second stage in the same run is skipped; `--benchmark_filter=BusiestSecond/3` picks stage 3.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/PlayerShell.h"
#include "Classes/VorlaAppController.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Scripting/VorlaEngine/application/GameStateProbe.h"
#include "bench/FlatBullets.h"
#include "bench/FramePhases.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"
#include "bench/PlayerBench.h"

namespace {

using namespace BenchPhases;

// The player's screen at one pixel per point, as the playthroughs were recorded.
const int kScreenWidth = 375, kScreenHeight = 667;
const long kWindow = 60;

std::string PlaythroughFile(int stage, const char* name)
{
    return std::string(VORLA_PLAYTHROUGH_DIR) + "/stage" + std::to_string(stage) + "/" + name;
}

// The live actors by kind in a state summary ("... actors K:N,K:N"); false without them.
bool ActorCounts(const std::string& summary, int (&byKind)[8])
{
    for (int& n : byKind)
        n = 0;
    const size_t at = summary.find("actors ");
    if (at == std::string::npos)
        return false;
    std::istringstream in(summary.substr(at + 7));
    int kind = 0, count = 0;
    char colon = 0, comma = 0;
    while (in >> kind >> colon >> count) {
        if (kind >= 0 && kind < 8)
            byKind[kind] = count;
        in >> comma;
    }
    return true;
}

int Total(const int (&byKind)[8])
{
    int total = 0;
    for (int n : byKind)
        total += n;
    return total;
}

// The frame of the hash list counting the most live actors (the first of equals); 0 when the
// list cannot be read.
long BusiestFrame(int stage)
{
    std::ifstream in(PlaythroughFile(stage, "hashes.txt"));
    std::string line;
    long best = 0;
    int most = -1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        int byKind[8];
        if (!ActorCounts(line, byKind) || Total(byKind) <= most)
            continue;
        most = Total(byKind);
        best = std::atol(line.c_str());
    }
    return best;
}

// The data builder's options of the playthrough ("builder <options>" in its run file).
std::vector<std::string> BuilderOptions(int stage)
{
    std::ifstream in(PlaythroughFile(stage, "run"));
    std::string line, word;
    std::vector<std::string> options;
    while (std::getline(in, line)) {
        if (line.rfind("builder ", 0) != 0)
            continue;
        std::istringstream words(line.substr(8));
        while (words >> word)
            options.push_back(word);
    }
    return options;
}

// The stage's run: started, played up to the window, the timers put around the engine's steps.
struct StageRun
{
    int stage = 0;
    long first = 0; // the window's first frame
    TempFolder bundle;
    std::unique_ptr<GLESBenchDevice> gles;
    std::string problem;
    long played = 0;

    explicit StageRun(int s) : stage(s)
    {
        const long busiest = BusiestFrame(stage);
        if (busiest <= 0) {
            problem = "the playthrough's hash list names no busy frame";
            return;
        }
        first = std::max(1L, busiest - kWindow / 2);
        const std::vector<std::string> options = BuilderOptions(stage);
        if (options.empty() || bundle.Path().empty() || !BenchPlayer::WriteData(bundle.Path() + "/Data", options)) {
            problem = "the data builder did not write the playthrough's Data folder";
            return;
        }
        if (!BenchPlayer::StartAsPlayer("bench_busiest_second", bundle.Path(), kScreenWidth, kScreenHeight, gles,
                                        {"-frames", std::to_string(first + kWindow + 10), "-input",
                                         PlaythroughFile(stage, "input.txt"), "-screen-scale", "1", "-expect-hashes",
                                         PlaythroughFile(stage, "hashes.txt")})) {
            problem = "the player did not start on the playthrough's Data folder";
            return;
        }
        while (played + 1 < first)
            Step();
        if (ShellGetExitStatus() != 0) {
            problem = "the replay left the recorded run (a state hash differs; the log names the frame)";
            return;
        }
        if (!InstallRenderTimers()) {
            problem = "no camera rendered before the busiest second";
            return;
        }
        WrapPhaseSlots(true);
    }
    void Step()
    {
        ShellFrameStep();
        ++played;
        gles->device->GetApi().gl.glFinish();
    }
};

// The counts of the game's state probe now; false outside play.
bool CountsNow(int (&byKind)[8])
{
    VorlaEngine::GameStateReport report;
    const VorlaEngine::GameStateProbe probe = VorlaEngine::GetGameStateProbe();
    return probe != nullptr && probe(report) && ActorCounts(report.summary, byKind);
}

// The other actors' flat form: a place moved by a velocity, kept while inside a box.
struct FlatActors
{
    std::vector<float> x, y, vx, vy;
};

__attribute__((noinline)) int FlatActorFrame(FlatActors& a, float dt)
{
    int alive = 0;
    const int count = static_cast<int>(a.x.size());
    for (int i = 0; i < count; ++i) {
        a.x[i] += a.vx[i] * dt;
        a.y[i] += a.vy[i] * dt;
        alive += a.y[i] < 1e9f && a.x[i] > -1e9f;
    }
    return alive;
}

void BusiestSecond(benchmark::State& state)
{
    static std::unique_ptr<StageRun> run;
    const int stage = static_cast<int>(state.range(0));
    if (run == nullptr)
        run = std::make_unique<StageRun>(stage);
    if (run->stage != stage) {
        state.SkipWithError("one stage per process: pick it with --benchmark_filter=BusiestSecond/N");
        return;
    }
    if (!run->problem.empty() || run->played + 1 != run->first) {
        state.SkipWithError(run->problem.empty() ? "the window was timed already" : run->problem.c_str());
        return;
    }
    ResetTotals();
    const float dt = 0.016667f;
    const BenchFlat::FlatBox boxes[2] = {{0, -500, 4, 4, std::sqrt(32.0f)},
                                         {0, -490, 20, 12, std::sqrt(20.0f * 20 + 12 * 12)}};
    BenchFlat::FlatBullets bullets;
    FlatActors actors;
    std::vector<double> ratios, scriptTimes, flatTimes;
    double frameMicroseconds = 0.0;
    int byKind[8] = {};
    int mostActors = 0, mostBullets = 0, half = 0;
    bool inPlay = CountsNow(byKind);
    for (auto _ : state) {
        // The flat loop over this frame's counts (the last frame's state), before or after it.
        const int bulletCount = byKind[Game::InGame::InGameSystem::kProjectileKind];
        const int actorCount = Total(byKind) - bulletCount;
        BenchFlat::FillGrid(bullets, bulletCount);
        actors.x.assign(actorCount, 0.0f);
        actors.y.assign(actorCount, 0.0f);
        actors.vx.assign(actorCount, 0.001f);
        actors.vy.assign(actorCount, 0.002f);
        auto flat = [&] {
            benchmark::DoNotOptimize(BenchFlat::FlatFrame(bullets, boxes, 2, half ^= 1, dt));
            benchmark::DoNotOptimize(FlatActorFrame(actors, dt));
        };
        const bool flatFirst = (run->played & 1) != 0;
        double flatMicroseconds =
            flatFirst ? BenchInterleaved::TimeBatch(flat, BenchInterleaved::Clock::kThreadCpu) : 0.0;
        const double scriptsBefore = gPhaseMicroseconds[kScripts];
        StartFrameClock();
        const double start = gLastCpu;
        ShellFrameStep();
        const double end = BenchInterleaved::ThreadCpuMicroseconds();
        CloseAtCpuReading(end);
        frameMicroseconds += end - start;
        ++run->played;
        if (!flatFirst)
            flatMicroseconds = BenchInterleaved::TimeBatch(flat, BenchInterleaved::Clock::kThreadCpu);
        const double scripts = gPhaseMicroseconds[kScripts] - scriptsBefore;
        scriptTimes.push_back(scripts);
        flatTimes.push_back(flatMicroseconds);
        if (flatMicroseconds > 0)
            ratios.push_back(scripts / flatMicroseconds);
        // The GPU's work and the probe are outside the frame's time.
        state.PauseTiming();
        run->gles->device->GetApi().gl.glFinish();
        inPlay = CountsNow(byKind) && inPlay;
        mostActors = std::max(mostActors, Total(byKind));
        mostBullets = std::max(mostBullets, byKind[Game::InGame::InGameSystem::kProjectileKind]);
        state.ResumeTiming();
    }
    if (!inPlay)
        state.SkipWithError("the replay was not in play during the busiest second");
    else if (ShellGetExitStatus() != 0)
        state.SkipWithError("the replay left the recorded run during the busiest second");
    const double frames = static_cast<double>(scriptTimes.size());
    if (frames == 0 || frameMicroseconds <= 0.0)
        return;
    double totals[kPhaseCount];
    Totals(totals);
    const std::string label = "stage " + std::to_string(stage) + " busiest second (frames " +
                              std::to_string(run->first) + "-" + std::to_string(run->first + kWindow - 1) + ")";
    std::string line = label + ", main-thread CPU per frame: ";
    const int order[] = {kScripts, kCulling, kForward, kCanvas, kParticles, kAnimation, kShadows, kRest};
    for (int phase : order) {
        state.counters[std::string(kPhaseNames[phase]) + "_us"] = totals[phase] / frames;
        state.counters[std::string(kPhaseNames[phase]) + "_share"] = totals[phase] / frameMicroseconds;
        char part[96];
        std::snprintf(part, sizeof(part), "%s %.1f us (%.0f%%)  ", kPhaseNames[phase], totals[phase] / frames,
                      100.0 * totals[phase] / frameMicroseconds);
        line += part;
    }
    char part[256];
    std::snprintf(part, sizeof(part), "frame %.1f us; most live actors %d, bullets %d", frameMicroseconds / frames,
                  mostActors, mostBullets);
    line += part;
    state.counters["frame_us"] = frameMicroseconds / frames;
    state.counters["actors"] = mostActors;
    state.counters["bullets"] = mostBullets;
    BenchInterleaved::SetSummaryLine(label, line);
    if (!ratios.empty()) {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        state.counters["ratio_min"] = sorted.front();
        state.counters["ratio_median"] = sorted[sorted.size() / 2];
        state.counters["ratio_max"] = sorted.back();
        std::snprintf(part, sizeof(part),
                      "stage %d scripts vs flat bullet and actor loop: ratio min %.2f median %.2f max %.2f "
                      "(scripts %.1f us, flat %.1f us)",
                      stage, sorted.front(), sorted[sorted.size() / 2], sorted.back(),
                      BenchInterleaved::Median(scriptTimes), BenchInterleaved::Median(flatTimes));
        BenchInterleaved::SetSummaryLine(label + " ratio", part);
    }
}
BENCHMARK(BusiestSecond)->DenseRange(1, 5)->Iterations(kWindow)->Unit(benchmark::kMicrosecond);

} // namespace
