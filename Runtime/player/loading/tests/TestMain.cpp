// Starts the runtime and the object model with the loading test class, runs the tests,
// then shuts down (which stops the preload thread).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/loading/tests/LoadingTestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    RuntimeInitialize(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kQuitDuringLoadOption) == 0)
        return RunQuitDuringLoad(argv[2], std::atoi(argv[3]));
    RegisterEngineClasses();
    RegisterLoadingTestClasses();
    InitializeClassRegistry();
    InitializeManagerContext();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    CleanupMessageRegistry();
    RuntimeCleanup();
    return result;
}
