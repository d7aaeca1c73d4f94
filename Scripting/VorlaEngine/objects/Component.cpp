#include "Scripting/VorlaEngine/objects/Component.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Transform> Component::get_transform()
{
    typedef Transform* (*Native)(Component*);
    return TARNIC_ICALL(Native, "VorlaEngine.Component::get_transform()")(this);
}

Ref<GameObject> Component::get_gameObject()
{
    typedef GameObject* (*Native)(Component*);
    return TARNIC_ICALL(Native, "VorlaEngine.Component::get_gameObject()")(this);
}

bool Component::CompareTag(Ref<System::String> tag)
{
    typedef int32_t (*Native)(Component*, System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Component::CompareTag(System.String)")(this, tag.Get()) != 0;
}

Ref<System::String> Component::get_tag()
{
    return get_gameObject()->get_tag();
}

void Component::set_tag(Ref<System::String> value)
{
    get_gameObject()->set_tag(value);
}

Ref<Component> Component::GetComponent(Ref<System::Type> type)
{
    return get_gameObject()->GetComponent(type);
}

Ref<Component> Component::GetComponent(Ref<System::String> name)
{
    typedef Component* (*Native)(Component*, System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Component::GetComponent(System.String)")(this, name.Get());
}

void Component::GetComponentFastPath(Ref<System::Type> type, void* oneFurthestFieldInStruct)
{
    typedef TarnicObject* (*Native)(Component*, System::Type*, void*);
    TARNIC_ICALL(Native, "VorlaEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)")
    (this, type.Get(), oneFurthestFieldInStruct);
}

Ref<Component> Component::GetComponentInChildren(Ref<System::Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentInChildren(type, includeInactive);
}

Ref<Component> Component::GetComponentInParent(Ref<System::Type> type)
{
    return get_gameObject()->GetComponentInParent(type);
}

Ref<Array<Ref<Component>>> Component::GetComponents(Ref<System::Type> type)
{
    return get_gameObject()->GetComponents(type);
}

Ref<Array<Ref<Component>>> Component::GetComponentsInChildren(Ref<System::Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentsInChildren(type, includeInactive);
}

Ref<Array<Ref<Component>>> Component::GetComponentsInParent(Ref<System::Type> type, bool includeInactive)
{
    return get_gameObject()->GetComponentsInParent(type, includeInactive);
}

void Component::GetComponentsForListInternal(Ref<System::Type> searchType, Ref<System::Object> resultList)
{
    typedef void (*Native)(Component*, System::Type*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.Component::GetComponentsForListInternal(System.Type,System.Object)")
    (this, searchType.Get(), resultList.Get());
}

TarnicObject* Component::GetComponentsGeneric(const TarnicGenericMethodData& data, bool typedArray, bool recursive,
                                              bool includeInactive, bool parents, TarnicObject* results)
{
    return get_gameObject()->GetComponentsGeneric(data, typedArray, recursive, includeInactive, parents, results);
}

void Component::GetComponentsForListGeneric(const TarnicGenericMethodData& data, TarnicObject* results)
{
    GetComponentsForListInternal(tarnic_generic_type_object(data), results);
}

void Component::SendMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options)
{
    typedef void (*Native)(Component*, System::String*, System::Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Component::SendMessage(System.String,System.Object,VorlaEngine."
                         "SendMessageOptions)")
    (this, methodName.Get(), value.Get(), options);
}

void Component::SendMessageUpwards(Ref<System::String> methodName, Ref<System::Object> value, int32_t options)
{
    typedef void (*Native)(Component*, System::String*, System::Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Component::SendMessageUpwards(System.String,System.Object,VorlaEngine."
                         "SendMessageOptions)")
    (this, methodName.Get(), value.Get(), options);
}

void Component::BroadcastMessage(Ref<System::String> methodName, Ref<System::Object> value, int32_t options)
{
    typedef void (*Native)(Component*, System::String*, System::Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Component::BroadcastMessage(System.String,System.Object,VorlaEngine."
                         "SendMessageOptions)")
    (this, methodName.Get(), value.Get(), options);
}

} // namespace VorlaEngine

using VorlaEngine::Component;
using VorlaEngine::ComponentList;
typedef Ref<System::Type> TypeRef;
typedef Ref<Array<Ref<Component>>> ComponentsRef;
typedef Ref<System::String> StringRef;
typedef Ref<System::Object> ValueRef;

TARNIC_DEFINE_CLASS(VorlaEngine::Component, "VorlaEngine", "Component", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Component, get_transform);
    TARNIC_METHOD(b, Component, get_gameObject);
    TARNIC_METHOD(b, Component, CompareTag);
    TARNIC_METHOD(b, Component, get_tag);
    TARNIC_METHOD(b, Component, set_tag);
    VORLA_OVERLOAD(b, Component, GetComponent, Ref<Component>(Component::*)(TypeRef));
    VORLA_OVERLOAD(b, Component, GetComponent, Ref<Component>(Component::*)(StringRef));
    TARNIC_METHOD(b, Component, GetComponentFastPath);
    VORLA_OVERLOAD(b, Component, GetComponentInChildren, Ref<Component>(Component::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, Component, GetComponentInChildren, Ref<Component>(Component::*)(TypeRef));
    VORLA_OVERLOAD(b, Component, GetComponentInParent, Ref<Component>(Component::*)(TypeRef));
    VORLA_OVERLOAD(b, Component, GetComponents, ComponentsRef(Component::*)(TypeRef));
    VORLA_OVERLOAD(b, Component, GetComponents, void(Component::*)(TypeRef, Ref<ComponentList<Component>>));
    VORLA_OVERLOAD(b, Component, GetComponentsInChildren, ComponentsRef(Component::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, Component, GetComponentsInChildren, ComponentsRef(Component::*)(TypeRef));
    VORLA_OVERLOAD(b, Component, GetComponentsInParent, ComponentsRef(Component::*)(TypeRef, bool));
    VORLA_OVERLOAD(b, Component, GetComponentsInParent, ComponentsRef(Component::*)(TypeRef));
    TARNIC_METHOD(b, Component, GetComponentsForListInternal);
    VORLA_OVERLOAD(b, Component, SendMessage, void(Component::*)(StringRef, ValueRef, int32_t));
    VORLA_OVERLOAD(b, Component, SendMessage, void(Component::*)(StringRef, ValueRef));
    VORLA_OVERLOAD(b, Component, SendMessage, void(Component::*)(StringRef));
    VORLA_OVERLOAD(b, Component, SendMessage, void(Component::*)(StringRef, int32_t));
    VORLA_OVERLOAD(b, Component, SendMessageUpwards, void(Component::*)(StringRef, ValueRef, int32_t));
    VORLA_OVERLOAD(b, Component, SendMessageUpwards, void(Component::*)(StringRef, ValueRef));
    VORLA_OVERLOAD(b, Component, SendMessageUpwards, void(Component::*)(StringRef));
    VORLA_OVERLOAD(b, Component, SendMessageUpwards, void(Component::*)(StringRef, int32_t));
    VORLA_OVERLOAD(b, Component, BroadcastMessage, void(Component::*)(StringRef, ValueRef, int32_t));
    VORLA_OVERLOAD(b, Component, BroadcastMessage, void(Component::*)(StringRef, ValueRef));
    VORLA_OVERLOAD(b, Component, BroadcastMessage, void(Component::*)(StringRef));
    VORLA_OVERLOAD(b, Component, BroadcastMessage, void(Component::*)(StringRef, int32_t));
})
