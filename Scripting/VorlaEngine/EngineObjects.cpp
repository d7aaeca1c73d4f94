#include "Scripting/VorlaEngine/EngineObjects.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<Transform> Component::get_transform()
{
    typedef Transform* (*Native)(Component*);
    return TARNIC_ICALL(Native, "VorlaEngine.Component::get_transform()")(this);
}

Vector3 Transform::get_localPosition()
{
    Vector3 value = {};
    INTERNAL_get_localPosition(value);
    return value;
}

void Transform::set_localPosition(Vector3 value)
{
    INTERNAL_set_localPosition(value);
}

void Transform::INTERNAL_get_localPosition(Vector3& value)
{
    typedef void (*Native)(Transform*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_get_localPosition(VorlaEngine.Vector3&)")(this, &value);
}

void Transform::INTERNAL_set_localPosition(Vector3& value)
{
    typedef void (*Native)(Transform*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_set_localPosition(VorlaEngine.Vector3&)")(this, &value);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::Object, "VorlaEngine", "Object",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, VorlaEngine::Object, m_NativeObject); })
TARNIC_DEFINE_CLASS(VorlaEngine::Component, "VorlaEngine", "Component",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::Component, get_transform); })
TARNIC_DEFINE_CLASS(VorlaEngine::Behaviour, "VorlaEngine", "Behaviour", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ScriptBehaviour, "VorlaEngine", "ScriptBehaviour", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::ManagedAsset, "VorlaEngine", "ManagedAsset", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::GameObject, "VorlaEngine", "GameObject", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Transform, "VorlaEngine", "Transform", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, VorlaEngine::Transform, get_localPosition);
    TARNIC_METHOD(b, VorlaEngine::Transform, set_localPosition);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Collision, "VorlaEngine", "Collision", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Collision2D, "VorlaEngine", "Collision2D", TarnicNoMembers)
