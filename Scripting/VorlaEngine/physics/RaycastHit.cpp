#include "Scripting/VorlaEngine/physics/RaycastHit.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Rigidbody2D> RaycastHit2D::get_rigidbody() const
{
    return Object::op_Inequality(m_Collider, nullptr) ? m_Collider->get_attachedRigidbody() : nullptr;
}

Ref<Transform> RaycastHit2D::get_transform() const
{
    Ref<Rigidbody2D> body = get_rigidbody();
    if (Object::op_Inequality(body, nullptr))
        return body->get_transform();
    if (Object::op_Inequality(m_Collider, nullptr))
        return m_Collider->get_transform();
    return nullptr;
}

} // namespace VorlaEngine

TARNIC_DEFINE_ENUM(VorlaEngine::QueryTriggerInteraction, "VorlaEngine", "QueryTriggerInteraction",
                   TARNIC_ENUM_VALUE(VorlaEngine::QueryTriggerInteraction, UseGlobal),
                   TARNIC_ENUM_VALUE(VorlaEngine::QueryTriggerInteraction, Ignore),
                   TARNIC_ENUM_VALUE(VorlaEngine::QueryTriggerInteraction, Collide))

TARNIC_DEFINE_STRUCT(VorlaEngine::RaycastHit, "VorlaEngine", "RaycastHit", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::RaycastHit V;
    TARNIC_STRUCT_FIELD(b, V, m_Point, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Normal, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_FaceID, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Distance, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_UV, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Collider, kTarnicFieldPrivate);
    TARNIC_METHOD(b, V, get_point);
    TARNIC_METHOD(b, V, get_normal);
    TARNIC_METHOD(b, V, get_distance);
    TARNIC_METHOD(b, V, get_collider);
})

TARNIC_DEFINE_STRUCT(VorlaEngine::RaycastHit2D, "VorlaEngine", "RaycastHit2D", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::RaycastHit2D V;
    TARNIC_STRUCT_FIELD(b, V, m_Centroid, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Point, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Normal, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Distance, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Fraction, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Collider, kTarnicFieldPrivate);
    TARNIC_METHOD(b, V, get_point);
    TARNIC_METHOD(b, V, get_normal);
    TARNIC_METHOD(b, V, get_fraction);
    TARNIC_METHOD(b, V, get_collider);
    TARNIC_METHOD(b, V, get_rigidbody);
    TARNIC_METHOD(b, V, get_transform);
})
