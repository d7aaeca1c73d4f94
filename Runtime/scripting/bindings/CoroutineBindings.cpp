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

} // namespace

void RegisterCoroutineBindings()
{
    RegisterBinding("VorlaEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
    RegisterBinding("VorlaEngine.ManagedAsset::Internal_CreateManagedAsset", &ManagedAsset_Internal_CreateManagedAsset);
}
