#include "Runtime/player/PlayerPause.h"

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/ScreenManager.h"

namespace {
PlayerPauseState gPauseState = kPlayerRunning;
}

void SetPlayerPause(PlayerPauseState state, bool notify)
{
    if (state == gPauseState || (state == kPlayerPausing && gPauseState == kPlayerPaused))
        return;
    gPauseState = state;
    if (!notify)
        return;
    GetEngineCallbacks().onPauseChanged.Invoke(state == kPlayerPaused);
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidChangePauseState();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->DidChangePauseState(state);
}

PlayerPauseState GetPlayerPause()
{
    return gPauseState;
}

void SendApplicationFocus(bool focus)
{
    if (GetBuildSettingsIfAvailable() == nullptr)
        return;
    MessagePayload payload;
    payload.type = kOnApplicationFocus.parameterClassID;
    payload.boolValue = focus;
    SendMessageToAllActiveGameObjects(kOnApplicationFocus, &payload);
}
