#include "Scripting/VorlaEngine/objects/GameObject.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Transform> GameObject::get_transform()
{
    typedef Transform* (*Native)(GameObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::get_transform()")(this);
}

int32_t GameObject::get_layer()
{
    typedef int32_t (*Native)(GameObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::get_layer()")(this);
}

void GameObject::set_layer(int32_t value)
{
    typedef void (*Native)(GameObject*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::set_layer(System.Int32)")(this, value);
}

void GameObject::SetActive(bool value)
{
    typedef void (*Native)(GameObject*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::SetActive(System.Boolean)")(this, value ? 1 : 0);
}

bool GameObject::get_activeSelf()
{
    typedef int32_t (*Native)(GameObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::get_activeSelf()")(this) != 0;
}

bool GameObject::get_activeInHierarchy()
{
    typedef int32_t (*Native)(GameObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::get_activeInHierarchy()")(this) != 0;
}

Ref<System::String> GameObject::get_tag()
{
    typedef System::String* (*Native)(GameObject*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::get_tag()")(this);
}

void GameObject::set_tag(Ref<System::String> value)
{
    typedef void (*Native)(GameObject*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::set_tag(System.String)")(this, value.Get());
}

Ref<GameObject> GameObject::FindGameObjectWithTag(Ref<System::String> tag)
{
    typedef GameObject* (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::FindGameObjectWithTag(System.String)")(tag.Get());
}

Ref<GameObject> GameObject::Find(Ref<System::String> name)
{
    typedef GameObject* (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::Find(System.String)")(name.Get());
}

void GameObject::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options)
{
    typedef void (*Native)(GameObject*, System::String*, System::Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::SendMessage(System.String,System.Object,VorlaEngine."
                         "SendMessageOptions)")
    (this, methodName.Get(), value.Get(), options);
}

Ref<Component> GameObject::Internal_AddComponentWithType(Ref<System::Type> componentType)
{
    typedef Component* (*Native)(GameObject*, System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::Internal_AddComponentWithType(System.Type)")(
        this, componentType.Get());
}

Ref<Component> GameObject::GetComponent(Ref<System::Type> type)
{
    typedef Component* (*Native)(GameObject*, System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::GetComponent(System.Type)")(this, type.Get());
}

void GameObject::GetComponentFastPath(Ref<System::Type> type, void* oneFurthestFieldInStruct)
{
    typedef TarnicObject* (*Native)(GameObject*, System::Type*, void*);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)")
    (this, type.Get(), oneFurthestFieldInStruct);
}

Ref<Component> GameObject::GetComponentInChildren(Ref<System::Type> type, bool includeInactive)
{
    typedef Component* (*Native)(GameObject*, System::Type*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)")(
        this, type.Get(), includeInactive ? 1 : 0);
}

Ref<Component> GameObject::GetComponentInParent(Ref<System::Type> type)
{
    typedef Component* (*Native)(GameObject*, System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::GetComponentInParent(System.Type)")(this, type.Get());
}

namespace {

// A Component[] result; another object raises System.InvalidCastException.
Ref<Array<Ref<Component>>> AsComponents(Ref<System::Object> result)
{
    return static_cast<Array<Ref<Component>>*>(
        tarnic_codegen_castclass(result.Get(), Array<Ref<Component>>::StaticClass()));
}

} // namespace

Ref<Array<Ref<Component>>> GameObject::GetComponents(Ref<System::Type> type)
{
    return AsComponents(GetComponentsInternal(type, false, false, true, false, nullptr));
}

Ref<Array<Ref<Component>>> GameObject::GetComponentsInChildren(Ref<System::Type> type, bool includeInactive)
{
    return AsComponents(GetComponentsInternal(type, false, true, includeInactive, false, nullptr));
}

Ref<Array<Ref<Component>>> GameObject::GetComponentsInParent(Ref<System::Type> type, bool includeInactive)
{
    return AsComponents(GetComponentsInternal(type, false, true, includeInactive, true, nullptr));
}

Ref<System::Object> GameObject::GetComponentsInternal(Ref<System::Type> type, bool useSearchTypeAsArrayReturnType,
                                                      bool recursive, bool includeInactive, bool reverse,
                                                      Ref<System::Object> resultList)
{
    typedef System::Object* (*Native)(GameObject*, System::Type*, int32_t, int32_t, int32_t, int32_t, System::Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System."
                                "Boolean,System.Boolean,System.Boolean,System.Object)")(
        this, type.Get(), useSearchTypeAsArrayReturnType ? 1 : 0, recursive ? 1 : 0, includeInactive ? 1 : 0,
        reverse ? 1 : 0, resultList.Get());
}

TarnicObject* GameObject::GetComponentsGeneric(const TarnicGenericMethodData& data, bool typedArray, bool recursive,
                                               bool includeInactive, bool parents, TarnicObject* results)
{
    Ref<System::Object> found = GetComponentsInternal(tarnic_generic_type_object(data), typedArray, recursive,
                                                      includeInactive, parents, static_cast<System::Object*>(results));
    return results != nullptr ? nullptr : tarnic_generic_cast_result(found.Get(), data);
}

TarnicObject* GameObject::AddComponentGeneric(const TarnicGenericMethodData& data)
{
    return tarnic_generic_cast_result(AddComponent(tarnic_generic_type_object(data)).Get(), data);
}

void GameObject::Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name)
{
    typedef void (*Native)(GameObject*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::Internal_CreateGameObject(VorlaEngine.GameObject,System.String)")
    (mono.Get(), name.Get());
}

} // namespace VorlaEngine

using VorlaEngine::Component;
using VorlaEngine::GameObject;
typedef Ref<System::Type> TypeRef;
typedef Ref<Array<Ref<Component>>> ComponentsRef;
typedef Ref<System::String> StringRef;
typedef Ref<System::Object> ValueRef;

TARNIC_DEFINE_CLASS(VorlaEngine::GameObject, "VorlaEngine", "GameObject", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, GameObject, get_transform);
    TARNIC_METHOD(b, GameObject, get_layer);
    TARNIC_METHOD(b, GameObject, set_layer);
    TARNIC_METHOD(b, GameObject, SetActive);
    TARNIC_METHOD(b, GameObject, get_activeSelf);
    TARNIC_METHOD(b, GameObject, get_activeInHierarchy);
    TARNIC_METHOD(b, GameObject, get_tag);
    TARNIC_METHOD(b, GameObject, set_tag);
    TARNIC_METHOD(b, GameObject, FindGameObjectWithTag);
    TARNIC_METHOD(b, GameObject, Find);
    VORLA_OVERLOAD(b, GameObject, SendMessage, void(GameObject::*)(StringRef, ValueRef, int32_t));
    VORLA_OVERLOAD(b, GameObject, SendMessage, void(GameObject::*)(StringRef, ValueRef));
    VORLA_OVERLOAD(b, GameObject, SendMessage, void(GameObject::*)(StringRef));
    VORLA_OVERLOAD(b, GameObject, SendMessage, void(GameObject::*)(StringRef, int32_t));
    VORLA_OVERLOAD(b, GameObject, AddComponent, Ref<Component>(GameObject::*)(TypeRef));
    VORLA_OVERLOAD(b, GameObject, GetComponent, Ref<Component>(GameObject::*)(TypeRef));
    TARNIC_METHOD(b, GameObject, GetComponentFastPath);
    VORLA_OVERLOAD(b, GameObject, GetComponentInChildren, Ref<Component>(GameObject::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, GameObject, GetComponentInChildren, Ref<Component>(GameObject::*)(TypeRef));
    VORLA_OVERLOAD(b, GameObject, GetComponentInParent, Ref<Component>(GameObject::*)(TypeRef));
    VORLA_OVERLOAD(b, GameObject, GetComponents, ComponentsRef(GameObject::*)(TypeRef));
    VORLA_OVERLOAD(b, GameObject, GetComponentsInChildren, ComponentsRef(GameObject::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, GameObject, GetComponentsInChildren, ComponentsRef(GameObject::*)(TypeRef));
    VORLA_OVERLOAD(b, GameObject, GetComponentsInParent, ComponentsRef(GameObject::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, GameObject, GetComponentsInParent, ComponentsRef(GameObject::*)(TypeRef));
    TARNIC_METHOD(b, GameObject, GetComponentsInternal);
    TARNIC_METHOD(b, GameObject, Internal_AddComponentWithType);
    TARNIC_METHOD(b, GameObject, Internal_CreateGameObject);
})
