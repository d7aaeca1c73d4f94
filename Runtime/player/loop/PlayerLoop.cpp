#include "Runtime/player/loop/PlayerLoop.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"

namespace {

bool gInsidePlayerLoop = false;
SkipTimeUpdateHook gSkipTimeUpdateHook = nullptr;
PlayerPauseState gPauseState = kPlayerRunning;

const int kNetworkingSlots[] = {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface};

void RunDelayedCalls(int phase)
{
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->Update(phase);
}

void RunFixedSteps(TimeManager& time)
{
    while (time.StepFixedTime()) {
        if (IsPlayerRunning()) {
            GetFixedBehaviourManager().Update();
            RunDelayedCalls(kDelayedCallPhaseFixedStep);
        }
    }
}

} // namespace

void SetPlayerLoopSkipTimeUpdateHook(SkipTimeUpdateHook hook)
{
    gSkipTimeUpdateHook = hook;
}

void PlayerLoop()
{
    if (gInsidePlayerLoop) {
        ErrorString("The player loop can not be entered while it runs");
        return;
    }
    gInsidePlayerLoop = true;

    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && (gSkipTimeUpdateHook == nullptr || !gSkipTimeUpdateHook()))
        time->Update();
    RunDelayedCalls(kDelayedCallPhaseFrameStart);
    if (time != nullptr)
        RunFixedSteps(*time);

    GetBehaviourManager().Update();
    RunDelayedCalls(kDelayedCallPhaseUpdate);
    for (int slot : kNetworkingSlots) {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->UpdateNetworking();
    }
    GetLateBehaviourManager().Update();
    RunDelayedCalls(kDelayedCallPhaseUpdate);
    GetUpdateManager().Update();
    // Until frames are presented here, the end-of-frame calls run last.
    RunDelayedCalls(kDelayedCallPhaseEndOfFrame);

    gInsidePlayerLoop = false;
}

void SetPlayerPause(PlayerPauseState state)
{
    const PlayerPauseState previous = gPauseState;
    if (previous == state)
        return;
    gPauseState = state;
    if (previous == kPlayerPausing && state == kPlayerPaused)
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidChangePauseState();
}

PlayerPauseState GetPlayerPause()
{
    return gPauseState;
}

void PlayerTryQuit()
{
    for (int slot : kNetworkingSlots) {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->ShutdownNetworking();
    }
}
