#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/input/tests/MessageProbe.h"
#include "Runtime/player/loop/tests/TestNetworkManager.h"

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
} // namespace

// Starts the engine as the player does (the screen manager included), with the message
// probe and the networking manager among its classes.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterClassID(MessageProbe::kClassID, &MessageProbe::RegisterTypeOnce, &RegisterProbeHandlers, nullptr, nullptr);
    RegisterClassID(TestNetworkManager::kClassID, &TestNetworkManager::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeEngine();
    InitializeEngineGraphics();
    const int result = RUN_ALL_TESTS();
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
