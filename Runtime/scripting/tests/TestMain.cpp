#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"

template <> const char* TestCanvas::s_Name = "Canvas";

namespace {
ScriptAssemblyManager* gManager = nullptr;
std::vector<std::string> gStartupMessages;
} // namespace

ScriptAssemblyManager& TestScriptAssemblyManager()
{
    return *gManager;
}

const std::vector<std::string>& StartupMessages()
{
    return gStartupMessages;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    TestCanvas::RegisterUnlessImplemented();
    InitializeEngine();
    // The player closes message registration with its graphics start-up.
    FinishMessageRegistration();

    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("vorla-scripting-tests-" + std::to_string(getpid()));
    fs::create_directories(data / "Managed" / "Metadata");
    std::string error;
    int result = 1;
    if (tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error)) {
        {
            LogCapture capture;
            if (!ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls))
                return 1;
            InstallScriptingBridge();
            gManager = static_cast<ScriptAssemblyManager*>(
                CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
            SetManagerInContext(ManagerContext::kScriptAssemblyManager, gManager);
            if (GetManagerFromContext(ManagerContext::kDelayedCallManager) == nullptr)
                SetManagerInContext(ManagerContext::kDelayedCallManager,
                                    CreateObjectByClassID(98, 0, kMemLabelBaseObject, kCreateAndRegister));
            gManager->AwakeAfterLoad(0);
            gStartupMessages = capture.messages;
        }
        result = RUN_ALL_TESTS();
    }
    fs::remove_all(data);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
