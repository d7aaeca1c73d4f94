// VorlaEngine.ControllerColliderHit, what a character controller's move touched, and
// VorlaEngine.ClothSphereColliderPair, two sphere colliders a cloth collides with as one
// capsule.
#pragma once

#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/physics/Colliders.h"

namespace VorlaEngine {

class ControllerColliderHit : public System::Object
{
    TARNIC_CLASS(ControllerColliderHit, System::Object)

    Ref<CharacterController> m_Controller;
    Ref<Collider> m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;

    Ref<CharacterController> get_controller() { return m_Controller; }
    Ref<Collider> get_collider() { return m_Collider; }
    Vector3 get_point() { return m_Point; }
    Vector3 get_normal() { return m_Normal; }
    Vector3 get_moveDirection() { return m_MoveDirection; }
    float get_moveLength() { return m_MoveLength; }
    bool get_push() { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
    // These go through the collider: a null collider throws System.NullReferenceException.
    Ref<Rigidbody> get_rigidbody();
    Ref<GameObject> get_gameObject();
    Ref<Transform> get_transform();
};

struct ClothSphereColliderPair
{
    TARNIC_STRUCT(ClothSphereColliderPair)

    Ref<Collider> m_First;
    Ref<Collider> m_Second;

    Ref<Collider> get_first() const { return m_First; }
    Ref<Collider> get_second() const { return m_Second; }
};

} // namespace VorlaEngine
