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

void GameObject::Internal_CreateGameObject(Ref<GameObject> mono, Ref<System::String> name)
{
    typedef void (*Native)(GameObject*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.GameObject::Internal_CreateGameObject(VorlaEngine.GameObject,System.String)")
    (mono.Get(), name.Get());
}

} // namespace VorlaEngine

using VorlaEngine::GameObject;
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
    TARNIC_METHOD(b, GameObject, AddComponent);
    TARNIC_METHOD(b, GameObject, Internal_AddComponentWithType);
    TARNIC_METHOD(b, GameObject, Internal_CreateGameObject);
})
