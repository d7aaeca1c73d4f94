// Internal calls of VorlaEngine.GameObject. The component queries fill a query by managed
// type (ComponentQueries.h) with the settings of each call.
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ComponentQueries.h"
#include "Runtime/scripting/behaviour/ScriptMessages.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

GameObject& SelfGameObject(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<GameObject>(self);
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GetComponentsQuery query;
    query.gameObject = &SelfGameObject(self);
    query.systemType = type;
    query.single = true;
    query.includeInactive = true;
    return GetComponentsOfManagedType(query);
}

// Writes the result into the word just before `address` (the caller's result slot).
void StoreFastPathResult(void* address, ScriptingObjectPtr result)
{
    if (address != nullptr)
        static_cast<ScriptingObjectPtr*>(address)[-1] = result;
}

ScriptingObjectPtr GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* address)
{
    GameObject* gameObject = static_cast<GameObject*>(ManagedObjectGetNativePtr(self));
    if (gameObject == nullptr) {
        StoreFastPathResult(address, nullptr);
        ThrowManagedNullReferenceNoMessage();
    }
    ScriptingObjectPtr result = GetComponentOfManagedTypeFastPath(*gameObject, type);
    StoreFastPathResult(address, result);
    return result;
}

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                     int32_t includeInactive)
{
    GetComponentsQuery query;
    query.gameObject = &SelfGameObject(self);
    query.systemType = type;
    query.recursive = true;
    query.single = true;
    query.includeInactive = ManagedBoolean(includeInactive);
    return GetComponentsOfManagedType(query);
}

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    GetComponentsQuery query;
    query.gameObject = &SelfGameObject(self);
    query.systemType = type;
    query.recursive = true;
    query.single = true;
    query.direction = 1;
    return GetComponentsOfManagedType(query);
}

ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                    int32_t useSearchTypeAsArrayReturnType, int32_t recursive,
                                                    int32_t includeInactive, int32_t reverse,
                                                    ScriptingObjectPtr resultList)
{
    GetComponentsQuery query;
    query.gameObject = &SelfGameObject(self);
    query.systemType = type;
    query.resultList = resultList;
    query.recursive = ManagedBoolean(recursive);
    query.includeInactive = ManagedBoolean(includeInactive);
    query.direction = ManagedBoolean(reverse) ? 1 : 0;
    query.elementClassFromType = ManagedBoolean(useSearchTypeAsArrayReturnType);
    return GetComponentsOfManagedType(query);
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    GameObject& gameObject = SelfGameObject(self);
    return GetManagedWrapper(gameObject.GetComponentCount() != 0 ? gameObject.GetComponentAtIndex(0) : nullptr);
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfGameObject(self).GetLayer());
}

void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    // A negative layer is out of range as well.
    SelfGameObject(self).SetLayer(static_cast<uint32_t>(layer));
}

void GameObject_SetActive(ScriptingObjectPtr self, int32_t value)
{
    SelfGameObject(self).SetActive(ManagedBoolean(value));
}

int32_t GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsSelfActive() ? 1 : 0;
}

int32_t GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return SelfGameObject(self).IsActive() ? 1 : 0;
}

ScriptingStringPtr GameObject_get_tag(ScriptingObjectPtr self)
{
    const EngineString& name = GetTagManager().TagToString(SelfGameObject(self).GetTag());
    if (name.empty())
        ThrowVorlaException("GameObject has undefined tag!");
    return ManagedStringFromUtf8(name.c_str());
}

void GameObject_set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    GameObject& gameObject = SelfGameObject(self);
    gameObject.SetTag(static_cast<uint16_t>(StringToTagChecked(&tag)));
}

ScriptingObjectPtr GameObject_FindGameObjectWithTag(ScriptingStringPtr tag)
{
    return GetManagedWrapper(FindGameObjectWithTag(StringToTagChecked(&tag)));
}

void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value, int32_t)
{
    SendMessageToScripts(SelfGameObject(self), ManagedStringToUtf8(methodName).c_str(), value);
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return AddComponentFromScriptingType(SelfGameObject(self), type);
}

void GameObject_Internal_CreateGameObject(ScriptingObjectPtr mono, ScriptingStringPtr name)
{
    const EngineString text = ManagedStringToUtf8(name);
    GameObject* gameObject = CreateGameObjectWithTransform(name != nullptr ? text.c_str() : nullptr);
    AttachManagedWrapperToObject(mono, gameObject);
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    Transform* found = FindGameObjectByPath(ManagedStringToUtf8(name).c_str());
    return found != nullptr ? GetManagedWrapper(found->GetGameObjectPtr()) : nullptr;
}

} // namespace

void RegisterGameObjectBindings()
{
    RegisterBinding("VorlaEngine.GameObject::GetComponent", &GameObject_GetComponent);
    RegisterBinding("VorlaEngine.GameObject::GetComponentFastPath", &GameObject_GetComponentFastPath);
    RegisterBinding("VorlaEngine.GameObject::GetComponentInChildren", &GameObject_GetComponentInChildren);
    RegisterBinding("VorlaEngine.GameObject::GetComponentInParent", &GameObject_GetComponentInParent);
    RegisterBinding("VorlaEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
    RegisterBinding("VorlaEngine.GameObject::get_transform", &GameObject_get_transform);
    RegisterBinding("VorlaEngine.GameObject::get_layer", &GameObject_get_layer);
    RegisterBinding("VorlaEngine.GameObject::set_layer", &GameObject_set_layer);
    RegisterBinding("VorlaEngine.GameObject::SetActive", &GameObject_SetActive);
    RegisterBinding("VorlaEngine.GameObject::get_activeSelf", &GameObject_get_activeSelf);
    RegisterBinding("VorlaEngine.GameObject::get_activeInHierarchy", &GameObject_get_activeInHierarchy);
    RegisterBinding("VorlaEngine.GameObject::get_tag", &GameObject_get_tag);
    RegisterBinding("VorlaEngine.GameObject::set_tag", &GameObject_set_tag);
    RegisterBinding("VorlaEngine.GameObject::FindGameObjectWithTag", &GameObject_FindGameObjectWithTag);
    RegisterBinding("VorlaEngine.GameObject::SendMessage", &GameObject_SendMessage);
    RegisterBinding("VorlaEngine.GameObject::Internal_AddComponentWithType", &GameObject_Internal_AddComponentWithType);
    RegisterBinding("VorlaEngine.GameObject::Internal_CreateGameObject", &GameObject_Internal_CreateGameObject);
    RegisterBinding("VorlaEngine.GameObject::Find", &GameObject_Find);
}
