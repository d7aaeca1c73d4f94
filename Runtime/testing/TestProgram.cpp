#include "Runtime/testing/TestProgram.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"

namespace {
TestProgram& DeclaredProgram()
{
    static TestProgram program;
    return program;
}

// The object model as InitializeEngine starts it, without the engine modules.
void StartObjectModel(const TestProgram& program)
{
    RegisterEngineClasses();
    InitializeClassRegistry();
    // Classes register their message handlers from their initialize callbacks, so the
    // registry opens before them; the manager context needs the class ids.
    InitializeMessageRegistry();
    InitializeManagerContext();
    if (program.registriesOpen != nullptr)
        program.registriesOpen();
    CallClassInitializeCallbacks();
}

// Set when a class registers message handlers before the registry opens: the start-up is
// then out of the player's order.
bool gHandlersBeforeRegistry = false;

void WatchStartUp(const EngineString& message, const EngineString&, int, bool)
{
    if (std::strstr(message.c_str(), "can only be registered after the message registry") != nullptr)
        gHandlersBeforeRegistry = true;
}

void CloseMessageRegistration()
{
    CallClassPostInitializeCallbacks();
    FinishMessageRegistration();
}
} // namespace

bool DeclareTestProgram(const TestProgram& program)
{
    DeclaredProgram() = program;
    ++DeclarationCount();
    return true;
}

const TestProgram& GetDeclaredTestProgram()
{
    return DeclaredProgram();
}

int& DeclarationCount()
{
    static int count = 0;
    return count;
}

int RunTestProgram(int argc, char** argv, const TestProgram& program)
{
    // The memory manager serves GoogleTest's own allocations too.
    if (program.memory)
        InitializeMemory();
    ::testing::InitGoogleTest(&argc, argv);
    const TestStartup startup = program.startup;
    if (program.runtime)
        RuntimeInitialize(argc, argv);
    else if (startup != TestStartup::kNone)
        ExecuteInitCallbacks();
    if (program.beforeEngine != nullptr) {
        const int early = program.beforeEngine(argc, argv);
        if (early >= 0)
            return early;
    }
    // The object model's start-ups are watched for handlers registered too early.
    const bool watched = startup != TestStartup::kNone && startup != TestStartup::kCallbacks;
    if (watched)
        GetEngineCallbacks().logMessage.Register(&WatchStartUp);
    if (program.registerClasses != nullptr)
        program.registerClasses();
    if (startup == TestStartup::kObjectModel) {
        StartObjectModel(program);
        if (program.finishMessages)
            CloseMessageRegistration();
    } else if (startup == TestStartup::kEngine || startup == TestStartup::kEngineGraphics) {
        InitializeEngine();
        if (startup == TestStartup::kEngineGraphics)
            InitializeEngineGraphics();
        else if (program.finishMessages)
            FinishMessageRegistration();
    }
    if (watched)
        GetEngineCallbacks().logMessage.Unregister(&WatchStartUp);
    if (gHandlersBeforeRegistry) {
        std::fprintf(stderr, "The test program's start-up registered message handlers before the message registry.\n");
        return 1;
    }
    if (program.afterStart != nullptr) {
        const int early = program.afterStart(argc, argv);
        if (early >= 0)
            return early;
    }

    int result = RUN_ALL_TESTS();

    if (program.beforeCleanup != nullptr)
        program.beforeCleanup();
    if (startup == TestStartup::kObjectModel) {
        CallClassCleanupCallbacks();
        CleanupMessageRegistry();
    } else if (startup == TestStartup::kEngine || startup == TestStartup::kEngineGraphics) {
        CleanupEngine();
    }
    if (program.runtime)
        RuntimeCleanup();
    else if (startup != TestStartup::kNone)
        ExecuteCleanupCallbacks();
    if (program.memory)
        CleanupMemory();
    if (program.afterCleanup != nullptr)
        result = program.afterCleanup(result);
    return result;
}
