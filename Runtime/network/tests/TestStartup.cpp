// The object model with the notification recorder, whose handlers join the message
// registry before the class callbacks, and message registration closed.
#include "Runtime/network/tests/NetworkTestSupport.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestNetworkReceiver)
VORLA_IMPLEMENT_OBJECT_CLASS(StandInBody)
VORLA_IMPLEMENT_OBJECT_CLASS(StandInScript)

std::vector<NetworkNotification> TestNetworkReceiver::s_Received;
NetworkManager* TestNetworkReceiver::s_CurrentManager = nullptr;

namespace {

void Record(Object*, int messageID, MessagePayload* data)
{
    TestNetworkReceiver::s_Received.push_back(
        {GetMessageSupportTable()->GetMessageName(messageID),
         data != nullptr && data->type == kMessageParameterInt ? data->intValue : 0,
         TestNetworkReceiver::s_CurrentManager});
    if (TestNetworkReceiver::s_OnNotification)
        TestNetworkReceiver::s_OnNotification(GetMessageSupportTable()->GetMessageName(messageID));
}

} // namespace

void RegisterNetworkTestHandlers()
{
    for (const EngineMessage* message : {&kOnServerInitialized, &kOnPlayerConnected, &kOnConnectedToServer,
                                         &kOnPlayerDisconnected, &kOnDisconnectedFromServer, &kOnFailedToConnect,
                                         &kOnFailedToConnectToMasterServer, &kOnDisconnectedFromMasterServer,
                                         &kOnMasterServerEvent})
        RegisterMessageHandler(TestNetworkReceiver::kClassID, *message, &Record, message->parameterClassID);
}

void RegisterNetworkTestClasses()
{
    RegisterClassID(TestNetworkReceiver::kClassID, &TestNetworkReceiver::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(StandInBody::kClassID, &StandInBody::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(StandInScript::kClassID, &StandInScript::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterNetworkTestClasses,
                    .registriesOpen = &RegisterNetworkTestHandlers,
                    .afterStart = &RunNetworkViewClient});
