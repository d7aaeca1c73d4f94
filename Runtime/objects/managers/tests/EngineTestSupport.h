// What the tests of activation, behaviours, managers and time share: the log capture
// under its old name, and the headers of the engine start-up they use.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/testing/LogCapture.h"

using TestLogCapture = LogCapture;
