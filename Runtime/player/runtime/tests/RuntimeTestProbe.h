// Counts the runs of a start-up and a shut-down callback registered by a static
// initialiser, as engine modules register theirs.
#pragma once

#include "Runtime/foundation/threads/CurrentThread.h"

struct RuntimeTestProbe
{
    int initCalls = 0;
    int cleanupCalls = 0;
    // Whether the allocators were up when the callback ran.
    bool allocatorsUpAtInit = false;
    bool allocatorsUpAtCleanup = false;
};
extern RuntimeTestProbe g_RuntimeProbe;
