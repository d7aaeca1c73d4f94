#include "Runtime/player/loop/PlayerLoop.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"

namespace {

bool gInsidePlayerLoop = false;
SkipTimeUpdateHook gSkipTimeUpdateHook = nullptr;
PlayerPauseState gPauseState = kPlayerRunning;

const int kNetworkingSlots[] = {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface};

void RunFixedSteps(TimeManager& time)
{
    while (time.StepFixedTime()) {
        if (IsPlayerRunning())
            GetFixedBehaviourManager().Update();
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
    if (time != nullptr)
        RunFixedSteps(*time);

    GetBehaviourManager().Update();
    for (int slot : kNetworkingSlots) {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->UpdateNetworking();
    }
    GetLateBehaviourManager().Update();
    GetUpdateManager().Update();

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
