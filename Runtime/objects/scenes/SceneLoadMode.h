// How a scene load treats the scenes already loaded.
#pragma once

#include <cstdint>

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,     // replaces them
    kSceneLoadAdditive = 1,   // joins them
    kSceneLoadFirstScene = 2, // the first scene at start-up (replaces them)
};
