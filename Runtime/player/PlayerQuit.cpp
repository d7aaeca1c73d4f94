#include "Runtime/player/PlayerQuit.h"

#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/player/input/InputManager.h"

bool PlayerTryQuit()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetQuitting(true);
    SendMessageToAllActiveGameObjects(kOnApplicationQuit, nullptr);
    // The manager may be gone when a script destroyed it; then nobody could cancel.
    input = GetInputManagerPtr();
    if (input != nullptr && !input->GetQuitting())
        return false;
    ShutdownNetworkingManagers();
    return true;
}

bool IsPlayerQuitRequested()
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetQuitRequested();
}

void ShutdownNetworkingManagers()
{
    const int slots[] = {ManagerContext::kNetworkManager, ManagerContext::kMasterServerInterface};
    for (int slot : slots) {
        if (GameManager* manager = GetGameManagerFromContext(slot))
            manager->ShutdownNetworking();
    }
}
