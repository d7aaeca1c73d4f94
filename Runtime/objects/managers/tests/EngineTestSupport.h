// What the tests of activation, behaviours, managers and time share: the log capture
// under its old name, the headers of the engine start-up they use, and the old entry of
// their start-up for test mains written before the shared one.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/TestProgram.h"

using TestLogCapture = LogCapture;

inline int RunEngineTests(int argc, char** argv, void (*registerTestClasses)() = nullptr)
{
    return RunTestProgram(argc, argv, {.startup = TestStartup::kObjectModel, .registerClasses = registerTestClasses});
}
