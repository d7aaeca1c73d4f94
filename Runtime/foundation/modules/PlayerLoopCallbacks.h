// The player loop's hook table. Modules fill hooks from their start-up; the loop calls
// each filled hook at its place, once per frame or once per fixed step, and skips empty
// ones. Numbered slots are in frame order:
//   0-5    start of the frame
//   6      before the time update and input
//   7      after the time update, the frame's jobs, preloading and input dispatch
//   8      after the frame-start delayed calls, before the fixed steps
//   9-16   in every fixed step: 9 first; 10 in the frame's first step only, before the
//          FixedUpdate behaviours; 11 right after them; 12-15 after the physics steps;
//          16 last, after the step's delayed calls
//   17-18  after the fixed steps (17 after the 3D physics' post-step hook, 18 after the 2D one)
//   19-21  before Update
//   22     after the Update behaviours
//   23-27  after the delayed calls that follow Update
//   28-29  after the networking managers and their hook, before LateUpdate
//   30-31  after LateUpdate, its delayed calls, queued messages and the update manager
//   32-38  after those: 32 and on in order (36 the realtime GI update; 37 only in frames
//          that render)
//   39-42  before the cameras render
//   43     in the render step, once per display after its cameras (display index)
#pragma once

typedef void (*PlayerLoopHook)();
typedef void (*PlayerLoopDisplayHook)(int displayIndex);
typedef void (*PlayerLoopCameraHook)(void* camera);

enum
{
    kPlayerLoopSlotCount = 43,
    kPlayerLoopDisplaySlot = 43,
    kPlayerLoopFirstFixedSlot = 9,
    kPlayerLoopFirstStepOnlySlot = 10,
    kPlayerLoopLastFixedSlot = 16,
    kPlayerLoopRenderingFrameSlot = 37,
};

struct PlayerLoopCallbacks
{
    // Slots 0-42; slot 43 is displayHook.
    PlayerLoopHook slots[kPlayerLoopSlotCount];
    PlayerLoopDisplayHook displayHook;

    // 3D physics: before the FixedUpdate behaviours of a frame's first fixed step; after
    // them in every step; after the fixed steps; after LateUpdate in frames that render.
    PlayerLoopHook physicsFirstFixedStep;
    PlayerLoopHook physicsFixedStep;
    PlayerLoopHook physicsAfterFixedSteps;
    PlayerLoopHook physicsAfterLateUpdate;
    // 2D physics: in every fixed step after the 3D step (while playing); after the fixed
    // steps, behind the 3D post-step hook.
    PlayerLoopHook physics2DFixedStep;
    PlayerLoopHook physics2DAfterFixedSteps;
    // Just before the preload manager's main-thread step: the web-request registry retires
    // the bundle streams whose data is complete.
    PlayerLoopHook webRequests;
    // Right after the networking managers' update.
    PlayerLoopHook networking;
    // Run by a camera rendered outside the camera loop, before it renders (the first gets
    // the camera).
    PlayerLoopCameraHook standaloneCameraFirst;
    PlayerLoopHook standaloneCameraSecond;
    // At the end of the frame, before input is reset; clears input's per-frame flag.
    PlayerLoopHook guiRepaint;
    // In the render step's overlay, once per display.
    PlayerLoopDisplayHook imgui;
    // After the input update, before sendMouseEvents: the GUI dispatches the queued events.
    PlayerLoopHook imguiInput;
    // When set and returning true, the frame's time update is skipped.
    bool (*skipTimeUpdate)();
    // After the input update, before the behaviours' update, while the build settings flag
    // "usesOnMouseEvents" is set: the scripts' mouse messages.
    PlayerLoopHook sendMouseEvents;
    // Right after the release of temporaries unused for 15 frames: the text module ages
    // its cached text meshes.
    PlayerLoopHook text;
};

// The one table; every hook is null until a module fills it.
PlayerLoopCallbacks& GetPlayerLoopCallbacks();
