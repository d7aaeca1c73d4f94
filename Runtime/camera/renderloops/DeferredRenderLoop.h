// The opaque part of a camera on the deferred paths. Deferred shading (path 3): a G-buffer
// of four targets and the stencil marks of its surfaces, the reflection probes and every
// light added into the lighting target, which is composed into the camera target. The light
// pre-pass (path 2): a normals-specular target, a light buffer, then every object drawn
// again with its final pass. Both hand back the records the forward loop must draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/camera/renderloops/RenderLoop.h"

class CullResults;
class RenderTexture;

void DoDeferredRenderLoop(RenderLoopContext& context, RenderObjectList& opaque, RenderObjectList& forwardList,
                          CullResults& results, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                          bool& separateDepth);
void DoLegacyDeferredRenderLoop(RenderLoopContext& context, RenderObjectList& opaque, RenderObjectList& forwardList,
                                CullResults& results, RenderTexture*& depthSource, RenderTexture*& depthNormals,
                                bool& separateDepth);

// The "Camera DepthNormals" texture made from the G-buffer (built-in target 4), or null
// without the combine shader.
RenderTexture* CombineDepthNormals(RenderLoopContext& context);

// What the last deferred call did, for tests.
struct DeferredLoopStats
{
    bool ran = false;
    int32_t records = 0;
    int32_t gbufferDraws = 0;
    int32_t forwardRecords = 0;
    int32_t jobs = 0;
    bool distanceSort = false;
    bool reflections = false;
    int32_t reflectionProbes = 0;
    bool finalPass = false;
    // The stencil reference of each G-buffer draw, in draw order.
    std::vector<int32_t> stencilRefs;
    // The legacy loop: the light buffer was the 16 x 16 substitute.
    bool fakeLightBuffer = false;
    int32_t finalDraws = 0;
    // The name of the depth source handed back, and whether a "Deferred Depth" copy was made.
    std::string depthSource;
    bool depthCopy = false;
};
const DeferredLoopStats& GetLastDeferredLoopStats();
// The loops' materials forgotten (they are made again from the graphics settings).
void CleanupDeferredRenderLoopStatics();
