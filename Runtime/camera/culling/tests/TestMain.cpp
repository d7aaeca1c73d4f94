// The engine with a managed domain from a metadata file written for this program, so that
// scripts receive the cull's messages, and the test renderer class.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/camera/culling/tests/CullingTestSupport.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    RegisterClassID(CullBoxRenderer::kClassID, &CullBoxRenderer::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeEngine();
    FinishMessageRegistration();

    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("vorla-camera-culling-" + std::to_string(getpid()));
    fs::create_directories(data / "Managed" / "Metadata");
    std::string error;
    int result = 1;
    if (tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error) &&
        ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls)) {
        InstallScriptingBridge();
        Object* manager =
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->AwakeAfterLoad(0);
        result = RUN_ALL_TESTS();
    }
    fs::remove_all(data);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
