// The engine without the player, as the data builder tool starts it: without the player's
// allocators, whose clean-up the metadata writer's static tables would outlive. The
// lifecycle probe is among its classes.
#include "Classes/VorlaAppController.h"
#include "Classes/shell/tests/LifecycleProbe.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/testing/TestProgram.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LifecycleProbe)

std::vector<std::string> LifecycleProbe::s_Calls;

namespace {
void Record(const char* what, MessagePayload* data)
{
    LifecycleProbe::s_Calls.push_back(std::string(what) + (data->boolValue ? "(true)@" : "(false)@") +
                                      std::to_string(ShellGetFrameCount()));
}

void RegisterProbeHandlers()
{
    RegisterMessageHandler(
        LifecycleProbe::kClassID, kOnApplicationPause,
        [](Object*, int, MessagePayload* data) { Record("Pause", data); }, kOnApplicationPause.parameterClassID);
    RegisterMessageHandler(
        LifecycleProbe::kClassID, kOnApplicationFocus,
        [](Object*, int, MessagePayload* data) { Record("Focus", data); }, kOnApplicationFocus.parameterClassID);
}

void RegisterShellTestClasses()
{
    RegisterClassID(LifecycleProbe::kClassID, &LifecycleProbe::RegisterTypeOnce, &RegisterProbeHandlers, nullptr,
                    nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .finishMessages = true,
                    .registerClasses = &RegisterShellTestClasses});
