// The forward render loop: per object the subshader and the passes meant for forward
// rendering, its lights, the pass list sorted, then every pass drawn in order through the
// draw batcher while render state is kept from draw to draw. Render-queue callback nodes of
// the node queue run at their render queue.
#pragma once

#include <cstdint>

#include "Runtime/camera/renderloops/RenderLoop.h"

// Light modes a pass may draw with in the forward loop.
// Soft vegetation and pass flags, the pass's light mode, whether the object is lightmapped,
// whether the device uses RGBM lightmaps, whether the subshader is vertex lit and whether
// the object has pixel lights.
bool IsForwardPassEligible(bool softVegetation, int32_t passFlags, int32_t lightMode, bool lightmapped,
                           bool rgbmLightmaps, bool vertexLit, bool hasPixelLights);

// RGBM-encoded lightmaps: a desktop-class OpenGL device with at least 3 texture units.
bool DeviceUsesRGBMLightmaps();

// The loop over one list of a camera (the driver's steps 6 and 10, and the objects the
// deferred loops hand back).
void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectList& list, bool opaque,
                               bool disableDynamicBatching, bool clearAfterShadows, int cameraSetupFlags);

// What the last opaque or transparent loop did, for tests and statistics: pass entries,
// chunks, applied passes, shadows.
struct ForwardLoopStats
{
    int32_t passEntries = 0;
    int32_t chunks = 0;
    int32_t appliedPasses = 0;
    // Shadowed lights with a record, maps drawn and maps found in the camera's cache.
    int32_t shadowRecords = 0;
    int32_t shadowMapsRendered = 0;
    int32_t shadowMapsReused = 0;
    // The loop drew soft shadows.
    bool softShadows = false;
    // Main-thread CPU time of the loop's shadow maps (drawn or taken from the cache).
    int64_t shadowCpuNanoseconds = 0;
};
const ForwardLoopStats& GetLastForwardLoopStats(bool opaque);
