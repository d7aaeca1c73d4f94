// The engine API tests start as the player does: the engine, a managed domain from a
// metadata file written for this program (with every internal call registered), the bridge
// and the script assembly manager, so scripts run in loaded scenes and the player loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

// The domain and the managers the scripts' components need; false when the domain fails.
bool StartManagedDomain(const std::filesystem::path& data)
{
    std::string error;
    if (!tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error))
        return false;
    if (!ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls))
        return false;
    InstallScriptingBridge();
    ScriptAssemblyManager* manager = static_cast<ScriptAssemblyManager*>(
        CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
    if (GetManagerFromContext(ManagerContext::kDelayedCallManager) == nullptr)
        SetManagerInContext(ManagerContext::kDelayedCallManager,
                            CreateObjectByClassID(98, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (GetManagerFromContext(ManagerContext::kTagManager) == nullptr) {
        ::Object* tags = CreateObjectByClassID(TagManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        tags->Reset();
        SetManagerInContext(ManagerContext::kTagManager, tags);
    }
    manager->AwakeAfterLoad(0);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();

    namespace fs = std::filesystem;
    const fs::path data = fs::temp_directory_path() / ("vorla-engine-api-tests-" + std::to_string(getpid()));
    fs::create_directories(data / "Managed" / "Metadata");
    const int result = StartManagedDomain(data) ? RUN_ALL_TESTS() : 1;
    fs::remove_all(data);
    CleanupEngine();
    ExecuteCleanupCallbacks();
    return result;
}
