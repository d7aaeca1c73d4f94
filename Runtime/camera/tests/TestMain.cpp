#include <gtest/gtest.h>

#include "Runtime/camera/tests/TestRenderer.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

// The engine start-up that game objects and components need, with the test classes.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterClassID(TestRenderer::kClassID, &TestRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(TestPlainComponent::kClassID, &TestPlainComponent::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    InitializeManagerContext();
    InitializeMessageRegistry();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();

    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    return result;
}
