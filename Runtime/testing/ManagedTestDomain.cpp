#include "Runtime/testing/ManagedTestDomain.h"

#include <unistd.h>

#include <filesystem>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
namespace fs = std::filesystem;

const int kDelayedCallManagerClassID = 98;

fs::path gFolder;
ScriptAssemblyManager* gManager = nullptr;
std::vector<std::string>* gStartupMessages = nullptr;

void CollectStartupMessage(const EngineString& message, const EngineString&, int, bool)
{
    if (gStartupMessages != nullptr)
        gStartupMessages->emplace_back(message.c_str());
}

Object* CreateManager(int classID)
{
    return CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
}

bool StartDomain(const ManagedTestDomainOptions& options)
{
    std::string error;
    if (!tarnic_metadata_write_file((gFolder / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error))
        return false;
    if (!ManagedRuntimeInitDomain(gFolder.c_str(), &RegisterAllInternalCalls))
        return false;
    InstallScriptingBridge();
    gManager = static_cast<ScriptAssemblyManager*>(CreateManager(ScriptAssemblyManager::kClassID));
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, gManager);
    if (options.delayedCallManager && GetManagerFromContext(ManagerContext::kDelayedCallManager) == nullptr)
        SetManagerInContext(ManagerContext::kDelayedCallManager, CreateManager(kDelayedCallManagerClassID));
    if (options.tagManager && GetManagerFromContext(ManagerContext::kTagManager) == nullptr) {
        Object* tags = CreateManager(TagManager::kClassID);
        tags->Reset();
        SetManagerInContext(ManagerContext::kTagManager, tags);
    }
    gManager->AwakeAfterLoad(0);
    return true;
}
} // namespace

bool StartManagedTestDomain(const char* name, const ManagedTestDomainOptions& options)
{
    gFolder = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
    fs::create_directories(gFolder / "Managed" / "Metadata");
    gStartupMessages = options.startupMessages;
    if (gStartupMessages != nullptr)
        GetEngineCallbacks().logMessage.Register(&CollectStartupMessage);
    const bool started = StartDomain(options);
    if (gStartupMessages != nullptr)
        GetEngineCallbacks().logMessage.Unregister(&CollectStartupMessage);
    gStartupMessages = nullptr;
    return started;
}

int StartManagedTestDomainForTests(const char* name, const ManagedTestDomainOptions& options)
{
    if (StartManagedTestDomain(name, options))
        return -1;
    RemoveManagedTestDomainFolder();
    return 1;
}

ScriptAssemblyManager& GetManagedTestDomainManager()
{
    return *gManager;
}

void RemoveManagedTestDomainFolder()
{
    if (gFolder.empty())
        return;
    std::error_code ignored;
    fs::remove_all(gFolder, ignored);
    gFolder.clear();
}
