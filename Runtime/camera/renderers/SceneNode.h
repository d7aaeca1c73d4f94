// SceneNode: what culling reads of one registered renderer, without touching it.
#pragma once

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null for a cleared slot
    int32_t layer = 0;
    int32_t staticIndex = -1;
    uint16_t lodDataIndex = 0;
    uint16_t lodGroupIndex = 0;
    uint32_t lodMask = 0;
    bool needsWillRenderCallback = false;
    bool boundsUpdateQueued = false;
    bool pendingRemoval = false;
};
