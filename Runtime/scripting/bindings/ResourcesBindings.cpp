// Internal calls of VorlaEngine.Resources: assets by "Resources" path, built-in resources,
// every live object of a type, and unloading.
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ComponentQueries.h"
#include "Runtime/scripting/bindings/AsyncOperationHandle.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/settings/BuiltinResourceTable.h"

namespace {

// The entry's asset when its wrapper is of the type, else the first component of the
// type on a GameObject asset; null otherwise.
ScriptingObjectPtr LoadEntry(ResourceManager& resources, const ResourceEntry& entry, ScriptingObjectPtr systemType,
                             ScriptingClassPtr klass)
{
    const int32_t id = entry.asset.GetInstanceID();
    if (PPtrToObject(id) == nullptr)
        return nullptr;
    resources.PreloadDependencies(id);
    Object* object = PPtrToObject(id);
    ScriptingObjectPtr wrapper = GetManagedWrapper(object);
    if (wrapper != nullptr && ManagedClassIsSubclassOf(ManagedObjectGetClass(wrapper), klass))
        return wrapper;
    if (object == nullptr || object->GetClassID() != GameObject::kClassID)
        return nullptr;
    GetComponentsQuery query;
    query.gameObject = static_cast<GameObject*>(object);
    query.systemType = systemType;
    query.single = true;
    query.includeInactive = true;
    return GetComponentsOfManagedType(query);
}

ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemType)
{
    ManagedReferenceOrThrowNull(systemType);
    ScriptingClassPtr klass = ManagedClassFromSystemType(systemType);
    EngineString key = ManagedStringToUtf8(path);
    for (size_t i = 0; i < key.size(); ++i)
        if (key[i] == '\\')
            key[i] = '/';
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    dynamic_array<const ResourceEntry*> entries(kMemLabelTempAlloc);
    resources->GetPathRange(key.c_str(), entries);
    for (const ResourceEntry* entry : entries) {
        if (ScriptingObjectPtr found = LoadEntry(*resources, *entry, systemType, klass))
            return found;
    }
    return nullptr;
}

// The wrapper of the built-in resource of the type's class and name, when its class derives
// from the type's; else null. An empty name throws System.ArgumentException "Invalid path".
ScriptingObjectPtr GetResourceForScript(BuiltinResourceTable& table, ScriptingObjectPtr systemType, const char* name)
{
    if (name == nullptr || name[0] == '\0')
        ThrowManagedArgumentException("Invalid path");
    ScriptingClassPtr klass = ManagedClassFromSystemType(systemType);
    Object* object = table.GetResource(ManagedClassBuiltinBaseName(klass), name);
    ScriptingObjectPtr wrapper = GetManagedWrapper(object);
    if (wrapper == nullptr || klass == nullptr || !ManagedClassIsSubclassOf(ManagedObjectGetClass(wrapper), klass))
        return nullptr;
    return wrapper;
}

ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr systemType)
{
    return FindAllObjectsOfType(systemType, 2);
}

ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingObjectPtr systemType, ScriptingStringPtr path)
{
    ManagedReferenceOrThrowNull(systemType);
    const EngineString name = ManagedStringToUtf8(path);
    return GetResourceForScript(GetBuiltinResourceTable(), systemType, name.c_str());
}

void Resources_UnloadAsset(ScriptingObjectPtr asset)
{
    UnloadAssetForScript(static_cast<Object*>(ManagedObjectGetNativePtr(asset)));
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    return NewManagedAsyncOperation(UnloadUnusedAssetsOperation::Start(true));
}

} // namespace

void RegisterResourcesBindings()
{
    RegisterBinding("VorlaEngine.Resources::Load", &Resources_Load);
    RegisterBinding("VorlaEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll);
    RegisterBinding("VorlaEngine.Resources::GetBuiltinResource", &Resources_GetBuiltinResource);
    RegisterBinding("VorlaEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
    RegisterBinding("VorlaEngine.Resources::UnloadUnusedAssets", &Resources_UnloadUnusedAssets);
}
