// Internal calls of VorlaEngine.Coroutine and VorlaEngine.ManagedAsset.
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/behaviour/ScriptCoroutine.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    ScriptCoroutine::ReleaseFromManaged(self != nullptr ? ManagedCoroutineRecord(self) : nullptr);
}

// A ManagedAsset made with `new` gets its native object (after the warning).
void ManagedAsset_Internal_CreateManagedAsset(ScriptingObjectPtr self)
{
    CreateManagedAssetForWrapper(self);
}

ScriptingObjectPtr ManagedAsset_CreateInstance(ScriptingStringPtr className)
{
    return CreateManagedAssetByName(className != nullptr ? ManagedStringToUtf8(className).c_str() : nullptr);
}

ScriptingObjectPtr ManagedAsset_CreateInstanceFromType(ScriptingObjectPtr type)
{
    return CreateManagedAssetFromType(type, true);
}

} // namespace

void RegisterCoroutineBindings()
{
    RegisterBinding("VorlaEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
    RegisterBinding("VorlaEngine.ManagedAsset::Internal_CreateManagedAsset", &ManagedAsset_Internal_CreateManagedAsset);
    RegisterBinding("VorlaEngine.ManagedAsset::CreateInstance", &ManagedAsset_CreateInstance);
    RegisterBinding("VorlaEngine.ManagedAsset::CreateInstanceFromType", &ManagedAsset_CreateInstanceFromType);
}
