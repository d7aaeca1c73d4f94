#include "Scripting/VorlaEngine/physics/ControllerColliderHit.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Rigidbody> ControllerColliderHit::get_rigidbody()
{
    return m_Collider->get_attachedRigidbody();
}

Ref<GameObject> ControllerColliderHit::get_gameObject()
{
    return m_Collider->get_gameObject();
}

Ref<Transform> ControllerColliderHit::get_transform()
{
    return m_Collider->get_transform();
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::ControllerColliderHit, "VorlaEngine", "ControllerColliderHit",
                    [](TarnicClassBuilder& b) {
                        typedef VorlaEngine::ControllerColliderHit C;
                        TARNIC_FIELD(b, C, m_Controller, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_Collider, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_Point, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_Normal, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_MoveDirection, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_MoveLength, kTarnicFieldPrivate);
                        TARNIC_FIELD(b, C, m_Push, kTarnicFieldPrivate);
                        TARNIC_METHOD(b, C, get_controller);
                        TARNIC_METHOD(b, C, get_collider);
                        TARNIC_METHOD(b, C, get_point);
                        TARNIC_METHOD(b, C, get_normal);
                        TARNIC_METHOD(b, C, get_moveDirection);
                        TARNIC_METHOD(b, C, get_moveLength);
                        TARNIC_METHOD(b, C, get_push);
                        TARNIC_METHOD(b, C, set_push);
                        TARNIC_METHOD(b, C, get_rigidbody);
                        TARNIC_METHOD(b, C, get_gameObject);
                        TARNIC_METHOD(b, C, get_transform);
                    })

TARNIC_DEFINE_STRUCT(VorlaEngine::ClothSphereColliderPair, "VorlaEngine", "ClothSphereColliderPair",
                     [](TarnicClassBuilder& b) {
                         typedef VorlaEngine::ClothSphereColliderPair V;
                         TARNIC_STRUCT_FIELD(b, V, m_First, kTarnicFieldPrivate);
                         TARNIC_STRUCT_FIELD(b, V, m_Second, kTarnicFieldPrivate);
                         TARNIC_METHOD(b, V, get_first);
                         TARNIC_METHOD(b, V, get_second);
                     })
