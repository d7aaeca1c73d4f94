// Main-thread CPU time of player-loop frames split by phase, shared by the benchmarks that
// run whole frames of a stage: culling (the cameras' cull), shadows (the shadow maps and the
// screen-space depth pass), the forward loop (without its shadow maps), particles (the
// systems' update and end of frame), animation (the director's time advance and its phases),
// canvas (the canvases' rect updates, the will-render rebuild of the UI graphics, their
// batches and the overlay's draw), scripts (the behaviours' FixedUpdate, Update with its
// coroutines, and LateUpdate, when the script markers are installed) and the rest of the
// frame. The frame's time is the main thread's CPU clock read at its start and end; its
// phases read that clock only around intervals long enough to matter (below), so that the
// timers add little to the frame they measure.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <utility>

#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/renderloops/ForwardShaderRenderLoop.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "bench/Interleaved.h"

namespace BenchPhases {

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
    kScripts,
    kPhaseCount
};
inline const char* const kPhaseNames[kPhaseCount] = {"rest",      "culling",   "shadows", "forward_loop",
                                                     "particles", "animation", "canvas",  "scripts"};

// Where the main thread's time goes, at low cost. The thread's CPU clock is a system call (a
// microsecond or more on a loaded machine) and a frame changes phase some fifty times, most
// of them around hooks that run for well under a microsecond. So each change of phase reads
// the cheap monotonic clock, and the CPU clock only after an interval of kShortMicroseconds
// or more: a shorter interval is given its wall time (too short to hold a wait or a time
// slice of another thread), and the CPU time since the last CPU read, less those short
// intervals, goes to the long one. The frame's total is the CPU clock read at its start and
// end, so the phases add up to it.
inline const double kShortMicroseconds = 4.0;
inline int gPhase = kRest;
inline double gPhaseMicroseconds[kPhaseCount];
inline double gLastCpu = 0.0, gLastChange = 0.0, gShortSinceCpu = 0.0;
// CPU clock reads, frame start and end included: a counter shows them per frame.
inline int64_t gCpuReads = 0, gPhaseChanges = 0;

inline double WallMicroseconds()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Ends the interval of the current phase at a CPU clock reading.
inline void CloseAtCpuReading(double cpu)
{
    ++gCpuReads;
    gPhaseMicroseconds[gPhase] += std::max(cpu - gLastCpu - gShortSinceCpu, 0.0);
    gLastCpu = cpu;
    gShortSinceCpu = 0.0;
}

inline void StartFrameClock()
{
    gPhase = kRest;
    gShortSinceCpu = 0.0;
    gLastCpu = BenchInterleaved::ThreadCpuMicroseconds();
    ++gCpuReads;
    gLastChange = WallMicroseconds();
}

// Makes `phase` current and returns the phase it replaces (to go back to on leaving).
inline int EnterPhase(int phase)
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
inline const SlotPhase kSlotPhases[] = {
    {28, kParticles}, {35, kParticles}, {8, kAnimation},  {9, kAnimation},  {11, kAnimation}, {16, kAnimation},
    {22, kAnimation}, {24, kAnimation}, {26, kAnimation}, {32, kAnimation}, {37, kAnimation}, {6, kCanvas},
    {30, kCanvas},    {39, kCanvas},    {40, kCanvas},    {41, kCanvas},    {42, kCanvas}};
inline PlayerLoopHook gEngineSlots[kPlayerLoopSlotCount];
inline int gSlotPhase[kPlayerLoopSlotCount];
inline PlayerLoopDisplayHook gEngineDisplayHook = nullptr;

// The behaviours' passes run between slots: FixedUpdate after slot 9 (and 10 in a frame's
// first step) up to 11, Update after 21 up to 23 (with the delayed calls and coroutines that
// follow it), LateUpdate after 29 up to 30. With the script markers those intervals are the
// scripts' phase.
inline bool gTimedSlot[kPlayerLoopSlotCount];
inline bool gBeginsScripts[kPlayerLoopSlotCount];
inline bool gEndsScripts[kPlayerLoopSlotCount];
struct ScriptMarker
{
    int slot;
    bool begins;
};
inline const ScriptMarker kScriptMarkers[] = {{9, true},   {10, true}, {11, false}, {21, true},
                                              {23, false}, {29, true}, {30, false}};

template <int Slot> void TimedSlot()
{
    if (gEndsScripts[Slot] && gPhase == kScripts)
        EnterPhase(kRest);
    if (gEngineSlots[Slot] != nullptr) {
        if (gTimedSlot[Slot]) {
            const int previous = EnterPhase(gSlotPhase[Slot]);
            gEngineSlots[Slot]();
            EnterPhase(previous);
        } else {
            gEngineSlots[Slot]();
        }
    }
    if (gBeginsScripts[Slot] && gPhase != kScripts)
        EnterPhase(kScripts);
}

template <int... Slots> constexpr PlayerLoopHook TimedSlotHook(int slot, std::integer_sequence<int, Slots...>)
{
    PlayerLoopHook hook = nullptr;
    ((hook = Slots == slot ? &TimedSlot<Slots> : hook), ...);
    return hook;
}

inline void TimedDisplayHook(int display)
{
    const int previous = EnterPhase(kCanvas);
    gEngineDisplayHook(display);
    EnterPhase(previous);
}

// Wraps each phase slot the engine filled with its timer, and with `scriptMarkers` the
// slots around the behaviours' passes (filled or not); the number of slots wrapped.
inline int WrapPhaseSlots(bool scriptMarkers)
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    int wrapped = 0;
    auto wrap = [&](int slot) {
        if (loop.slots[slot] == TimedSlotHook(slot, std::make_integer_sequence<int, kPlayerLoopSlotCount>()))
            return;
        gEngineSlots[slot] = loop.slots[slot];
        loop.slots[slot] = TimedSlotHook(slot, std::make_integer_sequence<int, kPlayerLoopSlotCount>());
        ++wrapped;
    };
    for (const SlotPhase& entry : kSlotPhases) {
        if (loop.slots[entry.slot] == nullptr)
            continue;
        gSlotPhase[entry.slot] = entry.phase;
        gTimedSlot[entry.slot] = true;
        wrap(entry.slot);
    }
    for (const ScriptMarker& marker : kScriptMarkers) {
        if (!scriptMarkers)
            break;
        (marker.begins ? gBeginsScripts : gEndsScripts)[marker.slot] = true;
        wrap(marker.slot);
    }
    if (loop.displayHook != nullptr) {
        gEngineDisplayHook = loop.displayHook;
        loop.displayHook = &TimedDisplayHook;
    }
    return wrapped;
}

inline CameraRenderHooks gEngineHooks;
inline RenderLoopSteps gEngineSteps;

inline void TimedCull(Camera& camera, CullResults& results)
{
    const int previous = EnterPhase(kCulling);
    gEngineHooks.cull(camera, results);
    EnterPhase(previous);
}

inline void TimedDepthPass(Camera& camera, CullResults& results, ShaderPassState& state)
{
    const int previous = EnterPhase(kShadows);
    gEngineSteps.depthPass(camera, results, state);
    EnterPhase(previous);
}

// The forward loop's shadow maps, which the loop times itself, count as shadows.
inline double gForwardShadowMicroseconds = 0.0;

inline void TimedForwardLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque,
                             bool disableDynamicBatching, bool clearFrameBuffer, int flags)
{
    const int previous = EnterPhase(kForward);
    gEngineSteps.forwardShaderRenderLoop(context, list, opaque, disableDynamicBatching, clearFrameBuffer, flags);
    EnterPhase(previous);
    gForwardShadowMicroseconds += static_cast<double>(GetLastForwardLoopStats(opaque).shadowCpuNanoseconds) * 1e-3;
}

// The timers put around the engine's cull, depth pass and forward loop; false when the engine
// has not filled them (no camera has rendered yet).
inline bool InstallRenderTimers()
{
    gEngineHooks = GetCameraRenderHooks();
    gEngineSteps = GetRenderLoopSteps();
    if (gEngineHooks.cull == nullptr || gEngineSteps.depthPass == nullptr ||
        gEngineSteps.forwardShaderRenderLoop == nullptr)
        return false;
    GetCameraRenderHooks().cull = &TimedCull;
    GetRenderLoopSteps().depthPass = &TimedDepthPass;
    GetRenderLoopSteps().forwardShaderRenderLoop = &TimedForwardLoop;
    return true;
}

// Clears the totals before the timed frames.
inline void ResetTotals()
{
    for (double& phase : gPhaseMicroseconds)
        phase = 0.0;
    gCpuReads = 0;
    gPhaseChanges = 0;
    gForwardShadowMicroseconds = 0.0;
}

// The totals with the forward loop's own shadow maps moved to the shadows' phase.
inline void Totals(double (&totals)[kPhaseCount])
{
    std::copy(gPhaseMicroseconds, gPhaseMicroseconds + kPhaseCount, totals);
    const double forwardShadows = std::min(gForwardShadowMicroseconds, totals[kForward]);
    totals[kForward] -= forwardShadows;
    totals[kShadows] += forwardShadows;
}

} // namespace BenchPhases
