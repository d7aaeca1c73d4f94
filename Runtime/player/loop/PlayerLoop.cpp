#include "Runtime/player/loop/PlayerLoop.h"

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/MessageQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/ios/SendMessageQueue.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/loading/AsyncUploadsForFrame.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/serialization/workers/BackgroundJobQueue.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

PlayerLoopCallbacks gCallbacks = {};
bool gInsidePlayerLoop = false;

const int kNetworkingSlots[] = {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface};

inline void Call(PlayerLoopHook hook)
{
    if (hook != nullptr)
        hook();
}

// Slots first to last, inclusive.
void CallSlots(int first, int last)
{
    for (int slot = first; slot <= last; ++slot)
        Call(gCallbacks.slots[slot]);
}

void RunDelayedCalls(int phase)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(phase);
}

void RunFixedSteps(TimeManager& time)
{
    bool firstStep = true;
    while (time.StepFixedTime()) {
        if (!IsPlayerRunning())
            continue;
        Call(gCallbacks.slots[kPlayerLoopFirstFixedSlot]);
        if (firstStep) {
            Call(gCallbacks.physicsFirstFixedStep);
            Call(gCallbacks.slots[kPlayerLoopFirstStepOnlySlot]);
        }
        GetFixedBehaviourManager().Update();
        Call(gCallbacks.slots[11]);
        Call(gCallbacks.physicsFixedStep);
        CallSlots(12, 13);
        Call(gCallbacks.physics2DFixedStep);
        CallSlots(14, 15);
        RunDelayedCalls(kDelayedCallPhaseFixedStep);
        Call(gCallbacks.slots[kPlayerLoopLastFixedSlot]);
        firstStep = false;
    }
}

// Cameras that want motion vectors need last frame's transforms and view-projections,
// kept before anything of this frame moves them.
void StartFrameMotionVectors()
{
    RenderManager* cameras = GetRenderManagerPtr();
    if (cameras == nullptr || !cameras->AnyCameraWantsMotionVectors())
        return;
    if (GetCameraRenderHooks().storePreviousTransforms != nullptr)
        GetCameraRenderHooks().storePreviousTransforms();
    cameras->UpdatePreviousViewProjections();
}

// Per connected display (the platform's display list): its cameras, then its overlay with
// sRGB writes off (the GUI hook, then the display hook). Displays after the first are made
// active for their pass; the first is active again afterwards.
void RenderDisplays(GfxDevice& device, RenderManager* cameras)
{
    const int displayCount = GetPlatformDisplayCount();
    for (int display = 0; display < displayCount; ++display) {
        if (display > 0)
            device.SetActiveDisplay(display);
        if (cameras != nullptr)
            cameras->RenderCameras(display);
        const bool sRGBWrite = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        if (gCallbacks.imgui != nullptr)
            gCallbacks.imgui(display);
        DrawSplashAndWatermarks();
        if (gCallbacks.displayHook != nullptr)
            gCallbacks.displayHook(display);
        device.SetSRGBWrite(sRGBWrite);
    }
    if (displayCount > 1)
        device.SetActiveDisplay(0);
}

// The frame's cameras and the device's frame on the main display: the off-screen cameras
// first, then the displays; the end-of-frame calls run after the present (also without a
// device, or when the device cannot render this frame). Batch mode draws nothing.
void RenderFrame()
{
    RenderManager* cameras = GetRenderManagerPtr();
    if (IsBatchMode()) {
        if (cameras != nullptr)
            cameras->ClearIntermediateRenderers();
    } else if (IsGfxDevicePresent()) {
        GfxDevice& device = GetGfxDevice();
        if (device.IsValidState() || device.HandleInvalidState()) {
            // One frame step of the renderers' visibility, before anything is culled.
            if (RendererScene* scene = GetRendererScenePtr())
                scene->NotifyInvisible();
            PrepareSceneForRender();
            if (cameras != nullptr)
                cameras->RenderOffscreenCameras();
            device.SetActiveDisplay(0);
            SetBackBufferAsTarget(device);
            if (!device.IsInsideFrame())
                device.BeginFrame();
            RenderDisplays(device, cameras);
            device.EndFrame();
            if (IsScreenCapturePending())
                CaptureScreenFromBackBuffer();
            device.PresentFrameForDisplay(nullptr);
            if (GetCameraRenderHooks().clearSceneIntermediateRenderers != nullptr)
                GetCameraRenderHooks().clearSceneIntermediateRenderers();
        } else {
            WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        }
    }
    RunDelayedCalls(kDelayedCallPhaseEndOfFrame);
}

} // namespace

PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return gCallbacks;
}

bool IsInsidePlayerLoop()
{
    return gInsidePlayerLoop;
}

void PlayerLoop()
{
    if (gInsidePlayerLoop) {
        ErrorString("The player loop can not be entered while it runs");
        return;
    }
    gInsidePlayerLoop = true;

    CallSlots(0, 6);
    StartFrameMotionVectors();
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && (gCallbacks.skipTimeUpdate == nullptr || !gCallbacks.skipTimeUpdate()))
        time->Update();
    GetMemoryManager().FrameMaintenance(false);
    // Work handed to the main thread: a job group scheduled for it, then the messages
    // other threads posted since the last frame.
    RunMainThreadJobGroup();
    if (MessageQueue* messages = GetMainThreadMessageQueue())
        messages->ExecuteMessages();
    // The ending frame's dynamic-buffer chunks become invalid before the device rewinds its
    // buffers: a renderer keeping a chunk across frames (particles under a still camera)
    // then makes its geometry again instead of drawing a chunk whose data is gone.
    const uint32_t endedFrame = DynamicVBO::AdvanceFrame();
    if (IsGfxDevicePresent())
        GetGfxDevice().BeginDynamicVBOFrame(endedFrame);
    GetBackgroundJobQueue().ExecuteMainThreadJobs();
    Call(gCallbacks.webRequests);
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    ProcessAsyncUploadsForFrame();
    Call(gCallbacks.slots[7]);
    Call(gCallbacks.imguiInput);
    if (const BuildSettings* build = GetBuildSettingsIfAvailable(); build != nullptr && build->usesOnMouseEvents)
        Call(gCallbacks.sendMouseEvents);
    RunDelayedCalls(kDelayedCallPhaseFrameStart);
    Call(gCallbacks.slots[8]);

    if (time != nullptr)
        RunFixedSteps(*time);
    Call(gCallbacks.physicsAfterFixedSteps);
    Call(gCallbacks.slots[17]);
    Call(gCallbacks.physics2DAfterFixedSteps);
    CallSlots(18, 21);

    GetBehaviourManager().Update();
    Call(gCallbacks.slots[22]);
    RunDelayedCalls(kDelayedCallPhaseUpdate);
    CallSlots(23, 27);
    for (int slot : kNetworkingSlots) {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->UpdateNetworking();
    }
    Call(gCallbacks.networking);
    CallSlots(28, 29);

    GetLateBehaviourManager().Update();
    RunDelayedCalls(kDelayedCallPhaseUpdate);
    // Messages native code queued for scripts since the last frame.
    DeliverQueuedSendMessages(GetSendMessageQueue());
    GetUpdateManager().Update();
    // Until the render step joins the loop, every frame counts as one that renders.
    CallSlots(30, 38);
    Call(gCallbacks.physicsAfterLateUpdate);
    CallSlots(39, 42);
    // Skinned meshes are deformed for this frame's cameras.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);

    // Shaders whose programs were found unusable last frame are mended before drawing.
    ProcessPendingShaderFixups();
    RenderFrame();
    // Temporaries nobody asked for during 15 frames go.
    if (RenderTexturePool* pool = GetRenderTexturePoolPtr())
        pool->GarbageCollect(15);
    Call(gCallbacks.text);
    Call(gCallbacks.guiRepaint);

    // The end of the frame: a pending resolution is applied, the GUI queue emptied, then
    // the input of the frame reset.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyPendingResolution();
    GetGUIEventManager().Clear();
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputForNextFrame();

    gInsidePlayerLoop = false;
}
