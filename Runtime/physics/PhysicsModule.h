// The 3D physics module object behind IPhysics: made at engine start (the modules' start-up
// list), freed at engine clean-up, registered with the engine's module registration.
#pragma once

#include "Runtime/foundation/modules/PhysicsInterface.h"

struct GlobalCallbacks;

class PhysicsModule final : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override;
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override;
    Vector3f GetRigidbodyVelocity(Rigidbody& body) override;
    Vector3f GetGravity() override;
    void SetCapsuleHeight(CapsuleCollider& collider, float height) override;
    TarnicObject* CreateScriptingCollision(void* contactReport) override;
    int32_t GetColliderLeadingValue(Collider& collider) override;
    int32_t GetMeshColliderMesh(Collider& meshCollider) override;
    PhysicsMeshHandle CreateKitMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& transform, int option) override;
    void CookMeshToBytes(Mesh& mesh, bool convex, int targetPlatform, dynamic_array<uint8_t>& out) override;
    void SetClothSkinnedVertices(Cloth& cloth, Vector3f* positions, Vector3f* normals, const void* tangents, int stride,
                                 bool finish) override;
    void ReleaseHeightField(PhysicsHeightFieldHandle field) override;
    PhysicsHeightFieldHandle CreateHeightField(const PhysicsHeightFieldDesc& description) override;
    void ReleaseTriangleMesh(PhysicsMeshHandle mesh) override;
    void ReleaseConvexMesh(PhysicsMeshHandle mesh) override;
    PhysicsMeshHandle CreateKitMeshFromCookedBytes(bool convex, const void* data, int length) override;
    void FreeMemory(void* block) override;

    // Allocates the object (kMemLabelPhysics) and installs it with SetPhysicsInterface.
    static void Create();
    // Frees the installed object and clears the slot.
    static void Destroy();
};

// Adds to the block: a callback that does nothing (list 1), PhysicsModule::Create (list 0)
// and PhysicsModule::Destroy (list 2).
void RegisterPhysicsModule(GlobalCallbacks& callbacks);
