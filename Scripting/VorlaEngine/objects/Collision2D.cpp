#include "Scripting/VorlaEngine/objects/Collision2D.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Transform> Collision2D::get_transform()
{
    if (Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody->get_transform();
    return m_Collider->get_transform();
}

Ref<GameObject> Collision2D::get_gameObject()
{
    if (Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody->get_gameObject();
    return m_Collider->get_gameObject();
}

} // namespace VorlaEngine

using VorlaEngine::Collision2D;

TARNIC_DEFINE_CLASS(VorlaEngine::Collision2D, "VorlaEngine", "Collision2D", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Collision2D, m_Rigidbody, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision2D, m_Collider, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision2D, m_Contacts, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision2D, m_RelativeVelocity, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision2D, m_Enabled, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Collision2D, get_enabled);
    TARNIC_METHOD(b, Collision2D, get_rigidbody);
    TARNIC_METHOD(b, Collision2D, get_collider);
    TARNIC_METHOD(b, Collision2D, get_contacts);
    TARNIC_METHOD(b, Collision2D, get_relativeVelocity);
    TARNIC_METHOD(b, Collision2D, get_transform);
    TARNIC_METHOD(b, Collision2D, get_gameObject);
})
