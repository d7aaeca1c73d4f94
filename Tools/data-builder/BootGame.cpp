#include "Tools/data-builder/BootGame.h"

#include "Game/framework/data/DataAsset.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

BootResources::~BootResources()
{
    for (Object* object : owned)
        DestroyObjectImmediate(object);
}

bool EnsureBuilderManagedDomain(const std::string& dataFolder, std::string* error)
{
    if (GetManagerPtrFromContext(ManagerContext::kScriptAssemblyManager) != nullptr)
        return true;
    if (!ManagedRuntimeInitDomain(dataFolder.c_str(), &RegisterAllInternalCalls)) {
        *error = "the managed domain of " + dataFolder + " does not start";
        return false;
    }
    InstallScriptingBridge();
    Object* manager =
        CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
    manager->AwakeAfterLoad(0);
    AddGameAssembly(*static_cast<ScriptAssemblyManager*>(manager));
    return true;
}

void AddGameAssembly(ScriptAssemblyManager& manager)
{
    // The game's serializable classes (a data asset's entries) are stored fields only of a
    // script assembly the manager lists.
    ScriptingClassPtr entry = Game::DataAsset::Entry::StaticClass();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(entry)) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(entry)));
}
