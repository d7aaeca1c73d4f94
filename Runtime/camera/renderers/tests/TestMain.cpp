#include <gtest/gtest.h>

#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

// The engine start-up that game objects and renderers need, with the test renderer.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterClassID(BoxRenderer::kClassID, &BoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    InitializeManagerContext();
    InitializeMessageRegistry();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();
    CallClassPostInitializeCallbacks();

    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    return result;
}
