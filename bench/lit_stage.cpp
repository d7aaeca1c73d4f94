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
// a summary line at the end.
#include <benchmark/benchmark.h>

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

// Main-thread CPU microseconds of each phase, summed over the frames run.
struct PhaseTimes
{
    double culling = 0.0, shadows = 0.0, forward = 0.0, particles = 0.0, animation = 0.0, canvas = 0.0, frame = 0.0;
};
PhaseTimes gTimes;

// The player-loop slots each phase's systems fill: the particle systems' update and end of
// frame; the director's frame and fixed time advance and its phases; the canvases' rect
// updates, camera alignment, will-render event and world-space and camera canvases (their
// overlay draw is the display hook).
struct SlotPhase
{
    int slot;
    double PhaseTimes::*phase;
};
const SlotPhase kSlotPhases[] = {
    {28, &PhaseTimes::particles}, {35, &PhaseTimes::particles}, {8, &PhaseTimes::animation},
    {9, &PhaseTimes::animation},  {11, &PhaseTimes::animation}, {16, &PhaseTimes::animation},
    {22, &PhaseTimes::animation}, {24, &PhaseTimes::animation}, {26, &PhaseTimes::animation},
    {32, &PhaseTimes::animation}, {37, &PhaseTimes::animation}, {6, &PhaseTimes::canvas},
    {30, &PhaseTimes::canvas},    {39, &PhaseTimes::canvas},    {40, &PhaseTimes::canvas},
    {41, &PhaseTimes::canvas},    {42, &PhaseTimes::canvas}};
PlayerLoopHook gEngineSlots[kPlayerLoopSlotCount];
double PhaseTimes::*gSlotPhase[kPlayerLoopSlotCount];
PlayerLoopDisplayHook gEngineDisplayHook = nullptr;

template <int Slot> void TimedSlot()
{
    const double start = BenchInterleaved::ThreadCpuMicroseconds();
    gEngineSlots[Slot]();
    gTimes.*gSlotPhase[Slot] += BenchInterleaved::ThreadCpuMicroseconds() - start;
}

template <int... Slots> constexpr PlayerLoopHook TimedSlotHook(int slot, std::integer_sequence<int, Slots...>)
{
    PlayerLoopHook hook = nullptr;
    ((hook = Slots == slot ? &TimedSlot<Slots> : hook), ...);
    return hook;
}

void TimedDisplayHook(int display)
{
    const double start = BenchInterleaved::ThreadCpuMicroseconds();
    gEngineDisplayHook(display);
    gTimes.canvas += BenchInterleaved::ThreadCpuMicroseconds() - start;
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
    const double start = BenchInterleaved::ThreadCpuMicroseconds();
    gEngineHooks.cull(camera, results);
    gTimes.culling += BenchInterleaved::ThreadCpuMicroseconds() - start;
}

void TimedDepthPass(Camera& camera, CullResults& results, ShaderPassState& state)
{
    const double start = BenchInterleaved::ThreadCpuMicroseconds();
    gEngineSteps.depthPass(camera, results, state);
    gTimes.shadows += BenchInterleaved::ThreadCpuMicroseconds() - start;
}

// The forward loop's time less its shadow maps, which count as shadows.
void TimedForwardLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque, bool disableDynamicBatching,
                      bool clearFrameBuffer, int flags)
{
    const double start = BenchInterleaved::ThreadCpuMicroseconds();
    gEngineSteps.forwardShaderRenderLoop(context, list, opaque, disableDynamicBatching, clearFrameBuffer, flags);
    const double total = BenchInterleaved::ThreadCpuMicroseconds() - start;
    const double shadows = static_cast<double>(GetLastForwardLoopStats(opaque).shadowCpuNanoseconds) * 1e-3;
    gTimes.shadows += shadows;
    gTimes.forward += total - shadows;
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
    gTimes = PhaseTimes();
    int64_t count = 0;
    for (auto _ : state) {
        const double start = BenchInterleaved::ThreadCpuMicroseconds();
        PlayerLoop();
        gTimes.frame += BenchInterleaved::ThreadCpuMicroseconds() - start;
        ++count;
        // The GPU's work is waited for outside the frame's time.
        state.PauseTiming();
        frames.gles->device->GetApi().gl.glFinish();
        state.ResumeTiming();
    }
    if (count == 0 || gTimes.frame <= 0.0)
        return;
    const double frames_ = static_cast<double>(count);
    const double rest = gTimes.frame - gTimes.culling - gTimes.shadows - gTimes.forward - gTimes.particles -
                        gTimes.animation - gTimes.canvas;
    const struct
    {
        const char* name;
        double total;
    } phases[] = {{"culling", gTimes.culling},
                  {"shadows", gTimes.shadows},
                  {"forward_loop", gTimes.forward},
                  {"particles", gTimes.particles},
                  {"animation", gTimes.animation},
                  {"canvas", gTimes.canvas},
                  {"rest", rest},
                  {"frame", gTimes.frame}};
    std::string line;
    for (const auto& phase : phases) {
        const double perFrame = phase.total / frames_;
        state.counters[std::string(phase.name) + "_us"] = perFrame;
        if (phase.total != gTimes.frame)
            state.counters[std::string(phase.name) + "_share"] = phase.total / gTimes.frame;
        char part[96];
        std::snprintf(part, sizeof(part), "%s %.1f us (%.0f%%)  ", phase.name, perFrame,
                      100.0 * phase.total / gTimes.frame);
        line += part;
    }
    BenchInterleaved::SetSummaryLine("lit stage frame, main-thread CPU per frame by phase", line);
}
BENCHMARK(BM_LitStageFramePhases)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace
