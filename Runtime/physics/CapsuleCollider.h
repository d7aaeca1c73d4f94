// The capsule collider's geometry (class 136; this build registers no code for it, tests
// do): radius, height, axis direction (0 x, 1 y, 2 z) and centre, and the kit capsule that
// lies along the local X axis of its frame.
#pragma once

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/physics/Collider.h"

class CapsuleCollider : public Collider
{
    VORLA_OBJECT_CLASS(CapsuleCollider, Collider, 136)

public:
    CapsuleCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}

    struct Extents
    {
        float radius;
        float cylinderLength;
    };
    // With the GameObject's lossy world scale times scale.
    Extents GetGlobalExtents(const Vector3f& scale) const;
    void GetWorldTransform(Vector3f& position, Quaternionf& rotation) const;
    // Keeps the kit geometry's radius; the half height follows the new cylinder length.
    void SetHeight(float height);

    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;
    Vector3f center;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override;
};
