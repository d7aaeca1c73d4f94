// The engine-wide block of 48 callback lists at fixed positions. Each list belongs to the
// code that invokes it; modules register at start-up, in class set-up or on construction.
// Every list has the same layout whatever its signature, so a position never moves when a
// list gets its arguments. Positions without a user yet are numbered slots.
#pragma once

#include <cstdint>

#include "Runtime/foundation/callbacks/EngineCallbackList.h"
#include "Runtime/foundation/strings/EngineString.h"

class AwakeAfterLoadQueue;
class BaseRenderer;
class Camera;
class GenericSlowGarbageCollector;
class Matrix4x4f;

struct EngineCallbacks
{
    typedef EngineCallbackList<void()> Slot;

    // 0: a loaded scene was fully integrated, before time is resynchronised.
    EngineCallbackList<void()> onSceneLoadFinished;
    Slot slot1;
    // 2: a scene is unloaded (also when all scenes are unloaded).
    EngineCallbackList<void(int sceneHandle)> onSceneUnloaded;
    // 3: a single-mode load destroyed the previous scenes' objects.
    EngineCallbackList<void()> onPreviousScenesDestroyed;
    // 4: the preload thread woke for work (invoked on that thread).
    EngineCallbackList<void()> onPreloadThreadWake;
    // 5: a loaded scene is integrated, before its objects are woken; 6: right after they
    // were woken. Both get the scene, its load data (the awake queue of its objects, which
    // the scene's lightmap settings read) and the load mode.
    EngineCallbackList<void(int sceneHandle, AwakeAfterLoadQueue& loadData, int loadMode)> onSceneLoadedBeforeAwake;
    EngineCallbackList<void(int sceneHandle, AwakeAfterLoadQueue& loadData, int loadMode)> onSceneLoaded;
    // 7: unused-asset collection, after the roots are marked: mark further roots.
    EngineCallbackList<void(GenericSlowGarbageCollector& collector)> onCollectUnusedAssets;
    // 8: end of integrating a loaded scene.
    EngineCallbackList<void()> onSceneIntegrated;
    Slot slot9;
    // 10: the global managers were loaded.
    EngineCallbackList<void()> onGlobalManagersLoaded;
    // 11: before the graphics device is created.
    EngineCallbackList<void()> onBeforeGfxDeviceCreate;
    // 12: engine graphics initialised.
    EngineCallbackList<void()> onEngineGraphicsInitialized;
    // 13: player graphics initialised successfully.
    EngineCallbackList<void()> onPlayerGraphicsInitialized;
    // 14: the device capabilities were completed.
    EngineCallbackList<void()> onGraphicsCapsReady;
    // 15: start of destroying all objects at shut-down.
    EngineCallbackList<void()> onCleanupBegin;
    // 16: all objects were destroyed at shut-down.
    EngineCallbackList<void()> onObjectsDestroyed;
    // 17: the scripting manager is about to release its class tables (script caches go).
    EngineCallbackList<void()> onScriptCachesCleared;
    // 18: the screen's size changed (cameras that follow its aspect take the new one).
    EngineCallbackList<void()> onScreenSizeChanged;
    Slot slot19;
    Slot slot20;
    Slot slot21;
    Slot slot22;
    // 23: the player became paused (true) or running (false).
    EngineCallbackList<void(bool paused)> onPauseChanged;
    Slot slot24;
    // 25: quitting was accepted, before the engine is cleaned up.
    EngineCallbackList<void()> onPlayerQuit;
    Slot slot26;
    Slot slot27;
    Slot slot28;
    Slot slot29;
    // 30: the first scene load was started.
    EngineCallbackList<void()> onFirstSceneLoadStarted;
    // 31: a camera starts rendering.
    EngineCallbackList<void(Camera* camera)> onCameraWillRender;
    // 32: a camera renders outside the camera loop, before it culls.
    EngineCallbackList<void(Camera* camera)> onStandaloneRender;
    // 33: a camera's culling finished; 34-43: the visible renderers of types 0-9.
    EngineCallbackList<void(const int32_t* visibleStatic, int32_t staticCount, const int32_t* visibleDynamic,
                            int32_t dynamicCount)>
        onCullingFinished;
    EngineCallbackList<void(BaseRenderer* const* renderers, int32_t count, Camera* camera,
                            const Matrix4x4f& worldToCamera)>
        visibleRenderers[10];
    // 44: every log report: (message, stripped stack trace, log type, is main thread).
    EngineCallbackList<void(const EngineString& message, const EngineString& strippedStackTrace, int logType,
                            bool isMainThread)>
        logMessage;
    // 45: the active scene changed (handles; 0 when there was none).
    EngineCallbackList<void(int previousSceneHandle, int newSceneHandle)> onActiveSceneChanged;
    // 46: the scene's light probe data changed.
    EngineCallbackList<void()> onLightProbesChanged;
    // 47: a graphics device event (event code).
    EngineCallbackList<void(int eventType)> onGfxDeviceEvent;
};

const int kEngineCallbackListCount = 48;

// The static block; all lists are empty before any static initialiser runs.
EngineCallbacks& GetEngineCallbacks();
