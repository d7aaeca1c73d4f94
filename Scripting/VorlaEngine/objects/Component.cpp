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
typedef Ref<System::String> StringRef;
typedef Ref<System::Object> ValueRef;

TARNIC_DEFINE_CLASS(VorlaEngine::Component, "VorlaEngine", "Component", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Component, get_transform);
    TARNIC_METHOD(b, Component, get_gameObject);
    TARNIC_METHOD(b, Component, CompareTag);
    TARNIC_METHOD(b, Component, get_tag);
    TARNIC_METHOD(b, Component, set_tag);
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
