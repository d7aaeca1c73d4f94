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
// (below), so that the timers add little to the frame they measure.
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
#include "bench/GLESBenchDevice.h"
#include "bench/Interleaved.h"
#include "bench/PlayerBench.h"

namespace {

const int kSide = 256;

// The phases a frame's main-thread time is split into; the rest is what no phase covers.
enum Phase
{
    kRest,
    kCulling,
    kShadows,
    kForward,
    kParticles,
    kAnimation,
    kCanvas,
    kPhaseCount
};
const char* const kPhaseNames[kPhaseCount] = {"rest",      "culling",   "shadows", "forward_loop",
                                              "particles", "animation", "canvas"};

// Where the main thread's time goes, at low cost. The thread's CPU clock is a system call (a
// microsecond or more on a loaded machine) and a frame changes phase some fifty times, most
// of them around hooks that run for well under a microsecond. So each change of phase reads
// the cheap monotonic clock, and the CPU clock only after an interval of kShortMicroseconds
// or more: a shorter interval is given its wall time (too short to hold a wait or a time
// slice of another thread), and the CPU time since the last CPU read, less those short
// intervals, goes to the long one. The frame's total is the CPU clock read at its start and
// end, so the phases add up to it.
const double kShortMicroseconds = 4.0;
int gPhase = kRest;
double gPhaseMicroseconds[kPhaseCount];
double gLastCpu = 0.0, gLastChange = 0.0, gShortSinceCpu = 0.0;
// CPU clock reads, frame start and end included: a counter shows them per frame.
int64_t gCpuReads = 0, gPhaseChanges = 0;

double WallMicroseconds()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ends the interval of the current phase at a CPU clock reading.
void CloseAtCpuReading(double cpu)
{
    ++gCpuReads;
    gPhaseMicroseconds[gPhase] += std::max(cpu - gLastCpu - gShortSinceCpu, 0.0);
    gLastCpu = cpu;
    gShortSinceCpu = 0.0;
}

void StartFrameClock()
{
    gPhase = kRest;
    gShortSinceCpu = 0.0;
    gLastCpu = BenchInterleaved::ThreadCpuMicroseconds();
    ++gCpuReads;
    gLastChange = WallMicroseconds();
}

// Makes `phase` current and returns the phase it replaces (to go back to on leaving).
int EnterPhase(int phase)
{
    const int previous = gPhase;
    ++gPhaseChanges;
    const double now = WallMicroseconds();
    if (now - gLastChange < kShortMicroseconds) {
        gPhaseMicroseconds[previous] += now - gLastChange;
        gShortSinceCpu += now - gLastChange;
        gLastChange = now;
    } else {
        CloseAtCpuReading(BenchInterleaved::ThreadCpuMicroseconds());
        gLastChange = WallMicroseconds();
    }
    gPhase = phase;
    return previous;
}

// The player-loop slots each phase's systems fill: the particle systems' update and end of
// frame; the director's frame and fixed time advance and its phases; the canvases' rect
// updates, camera alignment, will-render event and world-space and camera canvases (their
// overlay draw is the display hook).
struct SlotPhase
{
    int slot;
    int phase;
};
const SlotPhase kSlotPhases[] = {
    {28, kParticles}, {35, kParticles}, {8, kAnimation},  {9, kAnimation},  {11, kAnimation}, {16, kAnimation},
    {22, kAnimation}, {24, kAnimation}, {26, kAnimation}, {32, kAnimation}, {37, kAnimation}, {6, kCanvas},
    {30, kCanvas},    {39, kCanvas},    {40, kCanvas},    {41, kCanvas},    {42, kCanvas}};
PlayerLoopHook gEngineSlots[kPlayerLoopSlotCount];
int gSlotPhase[kPlayerLoopSlotCount];
PlayerLoopDisplayHook gEngineDisplayHook = nullptr;

template <int Slot> void TimedSlot()
{
    const int previous = EnterPhase(gSlotPhase[Slot]);
    gEngineSlots[Slot]();
    EnterPhase(previous);
}

template <int... Slots> constexpr PlayerLoopHook TimedSlotHook(int slot, std::integer_sequence<int, Slots...>)
{
    PlayerLoopHook hook = nullptr;
    ((hook = Slots == slot ? &TimedSlot<Slots> : hook), ...);
    return hook;
}

void TimedDisplayHook(int display)
{
    const int previous = EnterPhase(kCanvas);
    gEngineDisplayHook(display);
    EnterPhase(previous);
}

// Wraps each phase slot the engine filled with its timer; the number of slots wrapped.
int WrapPhaseSlots()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    int wrapped = 0;
    for (const SlotPhase& entry : kSlotPhases) {
        if (loop.slots[entry.slot] == nullptr)
            continue;
        gEngineSlots[entry.slot] = loop.slots[entry.slot];
        gSlotPhase[entry.slot] = entry.phase;
        loop.slots[entry.slot] = TimedSlotHook(entry.slot, std::make_integer_sequence<int, kPlayerLoopSlotCount>());
        ++wrapped;
    }
    if (loop.displayHook != nullptr) {
        gEngineDisplayHook = loop.displayHook;
        loop.displayHook = &TimedDisplayHook;
    }
    return wrapped;
}

CameraRenderHooks gEngineHooks;
RenderLoopSteps gEngineSteps;

void TimedCull(Camera& camera, CullResults& results)
{
    const int previous = EnterPhase(kCulling);
    gEngineHooks.cull(camera, results);
    EnterPhase(previous);
}

void TimedDepthPass(Camera& camera, CullResults& results, ShaderPassState& state)
{
    const int previous = EnterPhase(kShadows);
    gEngineSteps.depthPass(camera, results, state);
    EnterPhase(previous);
}

// The forward loop's shadow maps, which the loop times itself, count as shadows.
double gForwardShadowMicroseconds = 0.0;

void TimedForwardLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool disableDynamicBatching,
                      bool clearFrameBuffer, int flags)
{
    const int previous = EnterPhase(kForward);
    gEngineSteps.forwardShaderRenderLoop(context, list, opaque, disableDynamicBatching, clearFrameBuffer, flags);
    EnterPhase(previous);
    gForwardShadowMicroseconds += static_cast<double>(GetLastForwardLoopStats(opaque).shadowCpuNanoseconds) * 1e-3;
}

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
        gEngineHooks = GetCameraRenderHooks();
        gEngineSteps = GetRenderLoopSteps();
        // The particles', animation's and canvases' slots are filled once the level made them.
        ready = ready && gEngineHooks.cull != nullptr && gEngineSteps.depthPass != nullptr &&
                gEngineSteps.forwardShaderRenderLoop != nullptr && GetPlayerLoopCallbacks().slots[28] != nullptr &&
                GetPlayerLoopCallbacks().slots[40] != nullptr && GetPlayerLoopCallbacks().displayHook != nullptr;
        if (ready) {
            WrapPhaseSlots();
            GetCameraRenderHooks().cull = &TimedCull;
            GetRenderLoopSteps().depthPass = &TimedDepthPass;
            GetRenderLoopSteps().forwardShaderRenderLoop = &TimedForwardLoop;
        }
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
    for (double& phase : gPhaseMicroseconds)
        phase = 0.0;
    gCpuReads = 0;
    gPhaseChanges = 0;
    gForwardShadowMicroseconds = 0.0;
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
    std::copy(gPhaseMicroseconds, gPhaseMicroseconds + kPhaseCount, totals);
    const double forwardShadows = std::min(gForwardShadowMicroseconds, totals[kForward]);
    totals[kForward] -= forwardShadows;
    totals[kShadows] += forwardShadows;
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
