// Start-up and log capture shared by the tests of activation, behaviours, managers and time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"

// Collects the messages reported while it lives.
class TestLogCapture
{
public:
    TestLogCapture()
    {
        Active() = this;
        GetEngineCallbacks().logMessage.Register(&Capture);
    }
    ~TestLogCapture()
    {
        GetEngineCallbacks().logMessage.Unregister(&Capture);
        Active() = nullptr;
    }
    bool Contains(const std::string& text) const
    {
        for (const std::string& message : messages) {
            if (message.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> messages;

private:
    static TestLogCapture*& Active()
    {
        static TestLogCapture* active = nullptr;
        return active;
    }
    static void Capture(const EngineString& message, const EngineString&, int, bool)
    {
        if (Active() != nullptr)
            Active()->messages.emplace_back(message.c_str());
    }
};

// Starts the object model as the engine does (start-up callbacks, classes, manager context,
// class callbacks), runs the tests and shuts down.
inline int RunEngineTests(int argc, char** argv, void (*registerTestClasses)() = nullptr)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    // Test classes first: an engine class described without code then leaves its id to them.
    if (registerTestClasses != nullptr)
        registerTestClasses();
    RegisterEngineClasses();
    InitializeClassRegistry();
    // Class callbacks register message handlers: the registry opens before them, as in
    // the engine's start-up.
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    const int result = RUN_ALL_TESTS();
    CallClassCleanupCallbacks();
    ExecuteCleanupCallbacks();
    CleanupMessageRegistry();
    return result;
}
