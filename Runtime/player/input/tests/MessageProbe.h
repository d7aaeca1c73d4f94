// A component that records the application messages it receives, as
// "label.OnApplicationFocus(true)" and "label.OnApplicationQuit".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

class MessageProbe : public Component
{
    VORLA_OBJECT_CLASS(MessageProbe, Component, 17)

public:
    MessageProbe(MemoryLabel label, CreationMode mode) : Component(label, mode) {}

    std::string label;
    std::function<void()> onQuit;
    static std::vector<std::string> s_Calls;
};
