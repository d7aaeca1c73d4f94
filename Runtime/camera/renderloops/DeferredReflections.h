// The reflection pass of the deferred shading loop: the default reflection and every enabled
// reflection probe drawn into "Deferred Reflections" (a full-screen quad, or the probe's
// box, stencil-marked first when it lies between the clip planes), then added into the
// lighting target.
#pragma once

#include <cstdint>

class RenderLoopContext;
class RenderTexture;
struct ForwardLightProbeContext;

// Refreshes the reflections material; true when deferred reflections are enabled and it exists.
bool PrepareDeferredReflections();
// The reflections texture (built-in target 14), or null when it can not be made.
RenderTexture* RenderDeferredReflections(RenderLoopContext& context, RenderTexture* cameraTarget,
                                         const ForwardLightProbeContext& probes);
// Pass 1 of the reflections shader into the lighting target (when the shader has it).
void CompositeDeferredReflections(RenderLoopContext& context, RenderTexture* reflections, RenderTexture* lighting,
                                  bool hdr);
// Probes drawn by the last pass (the default reflection not counted); -1 when none was drawn.
int32_t GetLastDeferredReflectionProbeCount();
// Whether the last pass drew each probe as a quad (q), front-culled (n) or stencil-marked (m).
const char* GetLastDeferredReflectionShapes();
void CleanupDeferredReflectionStatics();
