#include "Runtime/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/Rigidbody.h"

VORLA_IMPLEMENT_OBJECT_CLASS(CapsuleCollider)

namespace {

const float kMinimumExtent = 0.00001f;

float Component3(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

} // namespace

CapsuleCollider::Extents CapsuleCollider::GetGlobalExtents(const Vector3f& scale) const
{
    Vector3f s = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform()->GetLossyWorldScale()
                                               : Vector3f(1.0f, 1.0f, 1.0f);
    s = Vector3f(s.x * scale.x, s.y * scale.y, s.z * scale.z);
    const int axis = direction >= 0 && direction <= 2 ? direction : 1;
    const float h = std::max(std::fabs(height * Component3(s, axis)), kMinimumExtent);
    const float r0 =
        radius * std::max(std::fabs(Component3(s, (axis + 1) % 3)), std::fabs(Component3(s, (axis + 2) % 3)));
    return Extents{std::max(r0, kMinimumExtent), std::max(h - 2.0f * r0, kMinimumExtent)};
}

void CapsuleCollider::GetWorldTransform(Vector3f& position, Quaternionf& rotation) const
{
    const Transform& transform = *GetGameObjectPtr()->GetTransform();
    position = transform.TransformPoint(center);
    Quaternionf axis;
    if (direction == 2)
        axis = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    else if (direction == 1)
        axis = Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f);
    rotation = transform.GetRotation() * axis;
}

void CapsuleCollider::SetHeight(float newHeight)
{
    height = newHeight;
    if (m_Shape == nullptr)
        return;
    physx::PxCapsuleGeometry geometry;
    if (!m_Shape->getCapsuleGeometry(geometry))
        return;
    geometry.halfHeight = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f)).cylinderLength * 0.5f;
    m_Shape->setGeometry(geometry);
    UpdateBodyMass();
}

physx::PxShape* CapsuleCollider::CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material)
{
    const Extents extents = GetGlobalExtents(Vector3f(1.0f, 1.0f, 1.0f));
    physx::PxShape* shape =
        physics.createShape(physx::PxCapsuleGeometry(extents.radius, extents.cylinderLength * 0.5f), material);
    // The local pose within the GameObject's frame: the centre (scaled) and the axis turn.
    Vector3f position;
    Quaternionf rotation;
    GetWorldTransform(position, rotation);
    const Transform& transform = *GetGameObjectPtr()->GetTransform();
    Vector3f origin;
    Quaternionf frame;
    transform.GetPositionAndRotation(origin, frame);
    const physx::PxTransform world(physx::PxVec3(position.x, position.y, position.z),
                                   physx::PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
    const physx::PxTransform base(physx::PxVec3(origin.x, origin.y, origin.z),
                                  physx::PxQuat(frame.x, frame.y, frame.z, frame.w));
    shape->setLocalPose(base.getInverse().transform(world));
    return shape;
}
