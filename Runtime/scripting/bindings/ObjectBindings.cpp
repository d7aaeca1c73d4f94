// Internal calls of VorlaEngine.Object (destruction) and VorlaEngine.ManagedAsset (creation).
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

// A null or destroyed object has instance id 0: nothing happens.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    DestroyObjectForScript(ManagedObjectGetInstanceID(object), delay);
}

// The second argument has no effect: assets are never destroyed from here.
void Object_DestroyImmediate(ScriptingObjectPtr object, int32_t)
{
    Object* native = object != nullptr ? static_cast<Object*>(ManagedObjectGetNativePtr(object)) : nullptr;
    if (native != nullptr)
        DestroyObjectImmediate(native, false);
}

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

template <class F> void Register(const char* name, F function)
{
    RegisterInternalCall(name, reinterpret_cast<const void*>(function));
}

} // namespace

void RegisterManagedAssetBindings()
{
    Register("VorlaEngine.ManagedAsset::Internal_CreateManagedAsset", &ManagedAsset_Internal_CreateManagedAsset);
    Register("VorlaEngine.ManagedAsset::CreateInstance", &ManagedAsset_CreateInstance);
    Register("VorlaEngine.ManagedAsset::CreateInstanceFromType", &ManagedAsset_CreateInstanceFromType);
}

void RegisterObjectBindings()
{
    Register("VorlaEngine.Object::Destroy", &Object_Destroy);
    Register("VorlaEngine.Object::DestroyObject", &Object_Destroy);
    Register("VorlaEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
}
