// Main-thread CPU time of one frame of the lit stage (the data builder's "-lit-stage": a
// skybox, linear fog, a lit cube and ground under a directional light with soft shadows and
// a point light, a particle emitter, an Animator without a controller on the cube, an overlay
// canvas with a UI text) through the player loop on the OpenGL ES device, split by phase:
// culling (the cameras' cull), shadows (the shadow maps and the screen-space depth pass), the
// forward loop (without its shadow maps; the particles' and the cube's draws among its
// own), particles (the systems' update and end of frame), animation (the director's time
// advance and its phases, where the Animator runs), canvas (the canvases' rect updates, the
// will-render rebuild of the UI graphics, their batches and the overlay's draw) and the rest
// of the frame; each phase's time per frame and its share of the frame are the counters and
// a summary line at the end. The frame's time is the main thread's CPU clock read at its
// start and end; its phases read that clock only around intervals long enough to matter
// (bench/FramePhases.h), so that the timers add little to the frame they measure.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "bench/FramePhases.h"
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"
#include "bench/PlayerBench.h"

namespace {

const int kSide = 256;

using namespace BenchPhases;

// The stage started as vorla-player starts it, on a square stand-in display, with the phase
// timers wrapped around the engine's own steps.
struct StageFrames
{
    TempFolder bundle;
    std::unique_ptr<GLESBenchDevice> gles;
    bool ready = false;

    StageFrames()
    {
        ready = !bundle.Path().empty() && BenchPlayer::WriteData(bundle.Path() + "/Data", {"-lit-stage"}) &&
                BenchPlayer::Start("bench_lit_stage", bundle.Path(), kSide, gles);
        // The particles', animation's and canvases' slots are filled once the level made them.
        ready = ready && GetPlayerLoopCallbacks().slots[28] != nullptr &&
                GetPlayerLoopCallbacks().slots[40] != nullptr && GetPlayerLoopCallbacks().displayHook != nullptr &&
                InstallRenderTimers();
        if (ready)
            WrapPhaseSlots(false);
    }
};

StageFrames& Frames()
{
    static StageFrames* frames = new StageFrames();
    return *frames;
}

void BM_LitStageFramePhases(benchmark::State& state)
{
    StageFrames& frames = Frames();
    if (!frames.ready) {
        state.SkipWithError("the lit stage could not be started on a headless OpenGL ES 3 device");
        return;
    }
    // Warm: programs compiled, the shadow map and screen-space textures made.
    for (int i = 0; i < 10; ++i)
        PlayerLoop();
    frames.gles->device->GetApi().gl.glFinish();
    ResetTotals();
    double frameMicroseconds = 0.0;
    int64_t count = 0;
    for (auto _ : state) {
        StartFrameClock();
        const double start = gLastCpu;
        PlayerLoop();
        const double end = BenchInterleaved::ThreadCpuMicroseconds();
        CloseAtCpuReading(end);
        frameMicroseconds += end - start;
        ++count;
        // The GPU's work is waited for outside the frame's time.
        state.PauseTiming();
        frames.gles->device->GetApi().gl.glFinish();
        state.ResumeTiming();
    }
    if (count == 0 || frameMicroseconds <= 0.0)
        return;
    double totals[kPhaseCount];
    Totals(totals);
    const double frames_ = static_cast<double>(count);
    std::string line;
    const int order[] = {kCulling, kShadows, kForward, kParticles, kAnimation, kCanvas, kRest};
    for (int phase : order) {
        const double perFrame = totals[phase] / frames_;
        state.counters[std::string(kPhaseNames[phase]) + "_us"] = perFrame;
        state.counters[std::string(kPhaseNames[phase]) + "_share"] = totals[phase] / frameMicroseconds;
        char part[96];
        std::snprintf(part, sizeof(part), "%s %.1f us (%.0f%%)  ", kPhaseNames[phase], perFrame,
                      100.0 * totals[phase] / frameMicroseconds);
        line += part;
    }
    state.counters["frame_us"] = frameMicroseconds / frames_;
    state.counters["cpu_reads"] = static_cast<double>(gCpuReads) / frames_;
    state.counters["phase_changes"] = static_cast<double>(gPhaseChanges) / frames_;
    char part[64];
    std::snprintf(part, sizeof(part), "frame %.1f us", frameMicroseconds / frames_);
    line += part;
    BenchInterleaved::SetSummaryLine("lit stage frame, main-thread CPU per frame by phase", line);
}
BENCHMARK(BM_LitStageFramePhases)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
