#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/player/input/tests/MessageProbe.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(MessageProbe)
VORLA_IMPLEMENT_OBJECT_CLASS(TestNetworkManager)

std::vector<std::string> MessageProbe::s_Calls;

namespace {
void RecordFocus(Object* receiver, int, MessagePayload* data)
{
    MessageProbe& probe = *static_cast<MessageProbe*>(receiver);
    MessageProbe::s_Calls.push_back(probe.label + ".OnApplicationFocus(" + (data->boolValue ? "true" : "false") + ")");
}

void RecordQuit(Object* receiver, int, MessagePayload*)
{
    MessageProbe& probe = *static_cast<MessageProbe*>(receiver);
    MessageProbe::s_Calls.push_back(probe.label + ".OnApplicationQuit");
    if (probe.onQuit)
        probe.onQuit();
}

void RegisterProbeHandlers()
{
    RegisterMessageHandler(MessageProbe::kClassID, kOnApplicationFocus, &RecordFocus,
                           kOnApplicationFocus.parameterClassID);
    RegisterMessageHandler(MessageProbe::kClassID, kOnApplicationQuit, &RecordQuit,
                           kOnApplicationQuit.parameterClassID);
}

void RegisterInputTestClasses()
{
    RegisterClassID(MessageProbe::kClassID, &MessageProbe::RegisterTypeOnce, &RegisterProbeHandlers, nullptr, nullptr);
    RegisterClassID(TestNetworkManager::kClassID, &TestNetworkManager::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

// The engine, started as the player does (the screen manager included), with the message
// probe and the networking manager among its classes.
VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics, .registerClasses = &RegisterInputTestClasses});
