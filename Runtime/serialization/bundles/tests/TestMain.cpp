// Starts the runtime (start-up callbacks: the bundle manager, the class versions) and the
// object model with the bundle test classes, runs the tests, then shuts down.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    RuntimeInitialize(argc, argv);
    RegisterBundleTestClasses();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeManagerContext();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    if (argc == 3 && std::strcmp(argv[1], kKilledDownloadOption) == 0)
        return RunKilledDownload(argv[2]);
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    CleanupMessageRegistry();
    RuntimeCleanup();
    return result;
}
