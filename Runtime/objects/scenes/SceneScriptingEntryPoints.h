// The native side of the scripts' scene calls (the bindings register them by name).
#pragma once

#include <cstdint>

class AsyncOperation;

// The active scene's handle; 0 when there is none.
int32_t SceneManagerGetActiveSceneHandle();
// Loads by name (build index -1) or by build index; null when the scene is unknown
// (nothing starts). A scene loaded by name keeps the given name. The caller owns one
// reference to the operation.
AsyncOperation* SceneManagerLoadSceneAsyncNameIndex(const char* name, int32_t buildIndex, bool additive,
                                                    bool mustCompleteNextFrame);
// Unloads the scene found by name, or by build index when the name is empty.
bool SceneManagerUnloadSceneNameIndex(const char* name, int32_t buildIndex);
// -1 for an unknown handle.
int32_t SceneGetBuildIndex(int32_t sceneHandle);
