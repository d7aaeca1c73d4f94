// The sphere collider's geometry (class 135; this build registers no code for it, tests
// do): radius and centre in the Transform's frame, a kit sphere of the scaled radius, and
// the world sphere the cloth collides with.
#pragma once

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/physics/Collider.h"

class SphereCollider : public Collider
{
    VORLA_OBJECT_CLASS(SphereCollider, Collider, 135)

public:
    SphereCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}

    // |radius x the largest lossy scale component times the axes|, at least 1e-5.
    float GetScaledRadius(const Vector3f& axes) const;
    // The centre through the Transform's local-to-world transform.
    Vector3f GetWorldCenter() const;

    float radius = 0.5f;
    Vector3f center;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override;
};
