// The block a graph passes to every pass over its tree.
#pragma once

#include <cstdint>

struct DirectorFrameData
{
    int32_t frameCounter = 0;
    double time = 0.0;
    double previousTime = 0.0;
    float timeScale = 0.0f;
    // 1 when every node reached at bind time is native.
    uint8_t allNative = 1;
    // Bit 0: some root's topology changed in this frame (set from workers: atomic).
    int32_t flags = 0;
};

enum
{
    kDirectorFrameTopologyChanged = 1 << 0,
};
