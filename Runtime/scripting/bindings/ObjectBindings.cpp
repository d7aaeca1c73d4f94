// Internal calls of VorlaEngine.Object: instantiation, destruction, searches by type, name
// and hide flags, and the instance-id offset the managed side reads ids with.
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr data)
{
    return GetManagedWrapper(CloneObject(ManagedToNativeOrThrow<Object>(data)));
}

ScriptingObjectPtr Object_Internal_CloneSingleWithParent(ScriptingObjectPtr data, ScriptingObjectPtr parent,
                                                         int32_t worldPositionStays)
{
    Object& source = ManagedToNativeOrThrow<Object>(data);
    Transform& parentTransform = ManagedToNativeOrThrow<Transform>(parent);
    return GetManagedWrapper(CloneObjectWithParent(source, &parentTransform, ManagedBoolean(worldPositionStays)));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingle(ScriptingObjectPtr data, const Vector3f* position,
                                                                   const Quaternionf* rotation)
{
    return GetManagedWrapper(CloneObjectAtPose(ManagedToNativeOrThrow<Object>(data), *position, *rotation));
}

ScriptingObjectPtr Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent(ScriptingObjectPtr data,
                                                                             ScriptingObjectPtr parent,
                                                                             const Vector3f* position,
                                                                             const Quaternionf* rotation)
{
    Object& source = ManagedToNativeOrThrow<Object>(data);
    Transform& parentTransform = ManagedToNativeOrThrow<Transform>(parent);
    return GetManagedWrapper(CloneObjectWithParentAtPose(source, &parentTransform, *position, *rotation));
}

int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(GetInstanceIDOffset());
}

void Object_EnsureRunningOnMainThread()
{
    if (!CurrentThreadIsMainThread())
        ThrowVorlaException("EnsureRunningOnMainThread can only be called from the main thread");
}

// Destroy and DestroyObject: a null or destroyed object has id 0 and nothing happens.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    DestroyObjectForScript(ManagedObjectGetInstanceID(object), delay);
}

// The assets flag has no effect: assets are never destroyed from here.
void Object_DestroyImmediate(ScriptingObjectPtr object, int32_t)
{
    DestroyObjectImmediate(static_cast<Object*>(ManagedObjectGetNativePtr(object)));
}

ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 1);
}

ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    return FindAllObjectsOfType(type, 0);
}

ScriptingStringPtr Object_get_name(ScriptingObjectPtr self)
{
    return ManagedStringFromUtf8(ManagedToNativeOrThrow<Object>(self).GetName());
}

void Object_set_name(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Object& object = ManagedToNativeOrThrow<Object>(self);
    object.SetName(ManagedStringToUtf8(name).c_str());
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr object)
{
    Object* native = static_cast<Object*>(ManagedObjectGetNativePtr(object));
    if (native != nullptr && GetSceneManager() != nullptr)
        GetSceneManager()->DontDestroyOnLoad(native);
}

int32_t Object_get_hideFlags(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Object>(self).GetHideFlags();
}

void Object_set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    ManagedToNativeOrThrow<Object>(self).SetHideFlags(flags);
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr self)
{
    return ManagedStringFromUtf8(ObjectToString(static_cast<Object*>(ManagedObjectGetNativePtr(self))).c_str());
}

int32_t Object_DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return instanceID != 0 && IsObjectAvailable(instanceID) ? 1 : 0;
}

} // namespace

void RegisterObjectBindings()
{
    RegisterBinding("VorlaEngine.Object::Internal_CloneSingle", &Object_Internal_CloneSingle);
    RegisterBinding("VorlaEngine.Object::Internal_CloneSingleWithParent", &Object_Internal_CloneSingleWithParent);
    RegisterBinding("VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle",
                    &Object_INTERNAL_CALL_Internal_InstantiateSingle);
    RegisterBinding("VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent",
                    &Object_INTERNAL_CALL_Internal_InstantiateSingleWithParent);
    RegisterBinding("VorlaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject",
                    &Object_GetOffsetOfInstanceIDInCPlusPlusObject);
    RegisterBinding("VorlaEngine.Object::EnsureRunningOnMainThread", &Object_EnsureRunningOnMainThread);
    RegisterBinding("VorlaEngine.Object::Destroy", &Object_Destroy);
    RegisterBinding("VorlaEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
    RegisterBinding("VorlaEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
    RegisterBinding("VorlaEngine.Object::get_name", &Object_get_name);
    RegisterBinding("VorlaEngine.Object::set_name", &Object_set_name);
    RegisterBinding("VorlaEngine.Object::DontDestroyOnLoad", &Object_DontDestroyOnLoad);
    RegisterBinding("VorlaEngine.Object::get_hideFlags", &Object_get_hideFlags);
    RegisterBinding("VorlaEngine.Object::set_hideFlags", &Object_set_hideFlags);
    RegisterBinding("VorlaEngine.Object::DestroyObject", &Object_Destroy);
    RegisterBinding("VorlaEngine.Object::FindSceneObjectsOfType", &Object_FindObjectsOfType);
    RegisterBinding("VorlaEngine.Object::FindObjectsOfTypeIncludingAssets", &Object_FindObjectsOfTypeIncludingAssets);
    RegisterBinding("VorlaEngine.Object::ToString", &Object_ToString);
    RegisterBinding("VorlaEngine.Object::DoesObjectWithInstanceIDExist", &Object_DoesObjectWithInstanceIDExist);
}
