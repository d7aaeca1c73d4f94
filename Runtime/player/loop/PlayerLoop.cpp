#include "Runtime/player/loop/PlayerLoop.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/lockfree/MessageQueue.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/loading/AsyncUploadsForFrame.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loop/PlayerLoopCallbacks.h"
#include "Runtime/player/screen/ScreenManager.h"
#include "Runtime/serialization/workers/BackgroundJobQueue.h"

namespace {

PlayerLoopCallbacks gCallbacks = {};
// Numbers the frames of the device's dynamic vertex buffer.
uint32_t gDynamicVBOFrame = 0;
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

// The device's frame on the main display; the end-of-frame calls run with its present
// (also without a device, or when the device cannot render this frame).
void RenderFrame()
{
    if (IsGfxDevicePresent()) {
        GfxDevice& device = GetGfxDevice();
        if (device.IsValidState() || device.HandleInvalidState()) {
            device.SetActiveDisplay(0);
            device.BeginFrame();
            device.EndFrame();
            device.PresentFrameForDisplay(nullptr);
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
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && (gCallbacks.skipTimeUpdate == nullptr || !gCallbacks.skipTimeUpdate()))
        time->Update();
    GetMemoryManager().FrameMaintenance(false);
    // Work handed to the main thread: a job group scheduled for it, then the messages
    // other threads posted since the last frame.
    RunMainThreadJobGroup();
    if (MessageQueue* messages = GetMainThreadMessageQueue())
        messages->ExecuteMessages();
    if (IsGfxDevicePresent())
        GetGfxDevice().BeginDynamicVBOFrame(++gDynamicVBOFrame);
    GetBackgroundJobQueue().ExecuteMainThreadJobs();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    ProcessAsyncUploadsForFrame();
    Call(gCallbacks.slots[7]);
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
    GetUpdateManager().Update();
    // Until the render step joins the loop, every frame counts as one that renders.
    CallSlots(30, 38);
    Call(gCallbacks.physicsAfterLateUpdate);
    CallSlots(39, 42);

    RenderFrame();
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
