// Hooks the render-loop tests on Mesa install in place of the player's.
#pragma once

#include <cstdint>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/camera/culling/SharedRendererScene.h"
#include "Runtime/camera/renderloops/DepthPasses.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"

// The desired colour space: gamma.
inline int32_t GammaSpace()
{
    return 0;
}

// The camera's depth pass over the cull's nodes (the screen-space shadows read its texture).
inline void DepthPass(Camera& camera, CullResults& results, ShaderPassState& state)
{
    if (SharedRendererScene* scene = results.GetSharedRendererScene())
        RenderDepthPass(scene->m_RenderNodeQueue, camera.GetWorldToCameraMatrix(), ReplacementShaderInfo{}, false,
                        state);
}
