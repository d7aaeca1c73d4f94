// A physics module interface whose slots all do nothing (null results), for tests that
// record the few slots their code calls.
#pragma once

#include "Runtime/foundation/modules/PhysicsInterface.h"

class NullPhysics : public IPhysics
{
public:
    void SetRigidbodyState(Rigidbody&, const RigidbodyState&) override {}
    void GetRigidbodyState(Rigidbody&, RigidbodyState&) override {}
    Vector3f GetRigidbodyVelocity(Rigidbody&) override { return Vector3f(); }
    Vector3f GetGravity() override { return Vector3f(); }
    void SetCapsuleHeight(CapsuleCollider&, float) override {}
    TarnicObject* CreateScriptingCollision(void*) override { return nullptr; }
    int32_t GetColliderLeadingValue(Collider&) override { return 0; }
    int32_t GetMeshColliderMesh(Collider&) override { return 0; }
    PhysicsMeshHandle CreateKitMeshFromMesh(Mesh&, int, const Matrix4x4f&, int) override { return nullptr; }
    void CookMeshToBytes(Mesh&, bool, int, dynamic_array<uint8_t>&) override {}
    void SetClothSkinnedVertices(Cloth&, Vector3f*, Vector3f*, const void*, int, bool) override {}
    void ReleaseHeightField(PhysicsHeightFieldHandle) override {}
    PhysicsHeightFieldHandle CreateHeightField(const PhysicsHeightFieldDesc&) override { return nullptr; }
    void ReleaseTriangleMesh(PhysicsMeshHandle) override {}
    void ReleaseConvexMesh(PhysicsMeshHandle) override {}
    PhysicsMeshHandle CreateKitMeshFromCookedBytes(bool, const void*, int) override { return nullptr; }
    void FreeMemory(void*) override {}
};
