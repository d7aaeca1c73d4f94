#include "Runtime/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

VORLA_IMPLEMENT_OBJECT_CLASS(SphereCollider)

float SphereCollider::GetScaledRadius(const Vector3f& axes) const
{
    const Vector3f s = GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform()->GetLossyWorldScale()
                                                     : Vector3f(1.0f, 1.0f, 1.0f);
    const float largest = std::max(std::fabs(s.x * axes.x), std::max(std::fabs(s.y * axes.y), std::fabs(s.z * axes.z)));
    return std::max(std::fabs(radius * largest), 0.00001f);
}

Vector3f SphereCollider::GetWorldCenter() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->GetTransform()->TransformPoint(center) : center;
}

physx::PxShape* SphereCollider::CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material)
{
    physx::PxShape* shape =
        physics.createShape(physx::PxSphereGeometry(GetScaledRadius(Vector3f(1.0f, 1.0f, 1.0f))), material);
    // The centre, scaled, within the GameObject's frame.
    const Vector3f s = GetGameObjectPtr()->GetTransform()->GetLossyWorldScale();
    shape->setLocalPose(physx::PxTransform(physx::PxVec3(center.x * s.x, center.y * s.y, center.z * s.z)));
    return shape;
}
