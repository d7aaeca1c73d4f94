// The concrete physics components the tests use (this build registers none of them):
// box, sphere and mesh colliders over the kit's shapes, a fixed joint, and listeners that
// record the physics messages their GameObject receives.
#pragma once

#include <string>
#include <vector>

#include "Platform/physx/PxMath.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/Joint.h"
#include "Runtime/physics/SphereCollider.h"

namespace physx {
class PxTriangleMesh;
class PxHeightField;
} // namespace physx

class TestBoxCollider : public Collider
{
    VORLA_OBJECT_CLASS(TestBoxCollider, Collider, 65)

public:
    TestBoxCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}
    void TransformChanged(int mask) override;

    Vector3f size{1.0f, 1.0f, 1.0f};
    Vector3f center;
    static int s_TransformChanges;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override;
};

// The sphere collider of the engine serves the tests as it is.
using TestSphereCollider = SphereCollider;

// A skinned renderer the cloth tests can add (the engine registers none).
typedef StandIn<321, Renderer::kClassID, SkinnedMeshRenderer> ClothTestRenderer;

// Triangles over vertices in the Transform's frame.
class TestMeshCollider : public Collider
{
    VORLA_OBJECT_CLASS(TestMeshCollider, Collider, 64)

public:
    TestMeshCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}
    std::vector<physx::PxVec3> vertices;
    std::vector<uint32_t> indices;
    // When set, the shape uses this cooked mesh instead of the triangles above.
    physx::PxTriangleMesh* cooked = nullptr;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override;
};

// A height field of its own samples in the Transform's frame.
class TestHeightFieldCollider : public Collider
{
    VORLA_OBJECT_CLASS(TestHeightFieldCollider, Collider, 154)

public:
    TestHeightFieldCollider(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}
    ~TestHeightFieldCollider() override;
    physx::PxHeightField* field = nullptr; // released with the collider
    float rowScale = 1.0f, columnScale = 1.0f, heightScale = 1.0f;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics& physics, physx::PxMaterial& material) override;
};

// Joins its GameObject's body to the world when woken.
class TestFixedJoint : public Joint
{
    VORLA_OBJECT_CLASS(TestFixedJoint, Joint, 138)

public:
    TestFixedJoint(MemoryLabel label, CreationMode mode) : Joint(label, mode) {}
    void AwakeAfterLoad(int mode) override;
};

namespace physx {
class PxController;
}

// A character controller over a kit capsule controller: the kit controller carries the
// component as user data and its shape carries the component's filter words.
class TestCharacterController : public Collider
{
    VORLA_OBJECT_CLASS(TestCharacterController, Collider, 143)

public:
    TestCharacterController(MemoryLabel label, CreationMode mode) : Collider(label, mode) {}
    ~TestCharacterController() override;
    // Makes the kit controller at the Transform's position (radius 0.5, height 1).
    physx::PxController* MakeKitController();
    physx::PxController* controller = nullptr;

protected:
    physx::PxShape* CreateKitShape(physx::PxPhysics&, physx::PxMaterial&) override { return nullptr; }
};

// Records every trigger, collision and joint-break message with its argument.
class PhysicsListener : public Component
{
    VORLA_OBJECT_CLASS(PhysicsListener, Component, 12)

public:
    PhysicsListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    static std::vector<std::string> s_Messages;
};

// The same without "OnTriggerStay".
class QuietPhysicsListener : public Component
{
    VORLA_OBJECT_CLASS(QuietPhysicsListener, Component, 14)

public:
    QuietPhysicsListener(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
};
