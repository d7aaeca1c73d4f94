#include "Runtime/network/NetworkNotifications.h"

#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/messages/EngineMessage.h"

void SendNetworkMessageToAll(const EngineMessage& message, int32_t value)
{
    MessagePayload payload;
    payload.type = kMessageParameterInt;
    payload.intValue = value;
    SendMessageToAllActiveGameObjects(message, &payload);
}

void SendNetworkMessageToAllNoArgument(const EngineMessage& message)
{
    MessagePayload payload;
    payload.type = kMessageParameterNone;
    payload.pointerValue = nullptr;
    SendMessageToAllActiveGameObjects(message, &payload);
}
