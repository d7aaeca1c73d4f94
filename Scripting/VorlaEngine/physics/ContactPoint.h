// VorlaEngine.ContactPoint and VorlaEngine.ContactPoint2D, the contacts of a collision as
// the physics modules write them (36 and 32 bytes, the strides of the contact arrays).
#pragma once

#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/physics/Colliders.h"

namespace VorlaEngine {

struct ContactPoint
{
    TARNIC_STRUCT(ContactPoint)

    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;
};
static_assert(sizeof(ContactPoint) == 36, "ContactPoint is the 3D module's contact layout");

struct ContactPoint2D
{
    TARNIC_STRUCT(ContactPoint2D)

    Vector2 m_Point;
    Vector2 m_Normal;
    Ref<Collider2D> m_Collider;
    Ref<Collider2D> m_OtherCollider;
};
static_assert(sizeof(ContactPoint2D) == 32, "ContactPoint2D is the 2D module's contact layout");

} // namespace VorlaEngine
