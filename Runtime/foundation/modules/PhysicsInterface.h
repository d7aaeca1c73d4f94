// The 3D physics module's interface to the rest of the engine: rigid-body state for the
// network views, gravity for the particles, collision meshes for meshes, the cloth hand-off
// of skinned meshes, kit mesh and height-field creation and release, and the collision
// argument of scripts. The module installs it with SetPhysicsInterface at engine start and
// clears it at clean-up; a null interface means the module is absent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"

class Mesh;
class Matrix4x4f;
class Rigidbody;
class Collider;
class CapsuleCollider;
class TarnicObject;
template <class T> class dynamic_array;

// A kit triangle mesh, convex mesh or height field as the module hands it out.
typedef void* PhysicsMeshHandle;
typedef void* PhysicsHeightFieldHandle;

// The cloth of a skinned renderer (the physics module's Cloth, Runtime/physics/Cloth.h):
// skinning hands it the skinned vertices and reads its world bounds.
class Cloth;

// A rigid body's state as the network views send and receive it.
struct RigidbodyState
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f velocity;
    Vector3f angularVelocity;
};

// A height field of rows x columns 16-bit samples, row after row.
struct PhysicsHeightFieldDesc
{
    uint32_t rows = 0;
    uint32_t columns = 0;
    const int16_t* samples = nullptr;
};

class IPhysics
{
public:
    enum CollisionMeshKind
    {
        kTriangleMesh = 0,
        kConvexMesh = 1,
    };

    IPhysics() = default;
    IPhysics(const IPhysics&) = delete;
    IPhysics& operator=(const IPhysics&) = delete;

    // 0-2: a body's position, rotation, velocity and angular velocity (set in that order).
    virtual void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) = 0;
    virtual void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) = 0;
    virtual Vector3f GetRigidbodyVelocity(Rigidbody& body) = 0;
    // 3: the physics manager's gravity.
    virtual Vector3f GetGravity() = 0;
    // 4: stores the capsule's height and rebuilds its shape.
    virtual void SetCapsuleHeight(CapsuleCollider& collider, float height) = 0;
    // 5: the managed collision object of a contact report as its current recipient sees
    // it; null for a null report or without the managed Collision class.
    virtual TarnicObject* CreateScriptingCollision(void* contactReport) = 0;
    // 6, 7: the collider's leading value; the instance id of a mesh collider's mesh.
    virtual int32_t GetColliderLeadingValue(Collider& collider) = 0;
    virtual int32_t GetMeshColliderMesh(Collider& meshCollider) = 0;
    // 8: cooks the mesh (positions transformed by the matrix's rotation and scale when
    // option is non-zero; bit 2 flips triangle normals) into a kit mesh; null on failure or
    // while the kit is not loaded.
    virtual PhysicsMeshHandle CreateKitMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f& transform, int option) = 0;
    // 9: cooks for the target platform into out (emptied when cooking fails).
    virtual void CookMeshToBytes(Mesh& mesh, bool convex, int targetPlatform, dynamic_array<uint8_t>& out) = 0;
    // 10: hands this frame's skinned vertices to a cloth (normals and tangents may be
    // null; vertex i at positions + i x stride, as many as the renderer's mesh has), which
    // writes its simulated state back into them at its read-back (at once with finish).
    virtual void SetClothSkinnedVertices(Cloth& cloth, Vector3f* positions, Vector3f* normals, const void* tangents,
                                         int stride, bool finish) = 0;
    // 11-14: kit object release and height-field creation (null while the kit is not loaded).
    virtual void ReleaseHeightField(PhysicsHeightFieldHandle field) = 0;
    virtual PhysicsHeightFieldHandle CreateHeightField(const PhysicsHeightFieldDesc& description) = 0;
    virtual void ReleaseTriangleMesh(PhysicsMeshHandle mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsMeshHandle mesh) = 0;
    // 15: a kit convex or triangle mesh from cooked bytes; null for bytes that are not a
    // valid cooking or while the kit is not loaded.
    virtual PhysicsMeshHandle CreateKitMeshFromCookedBytes(bool convex, const void* data, int length) = 0;
    // 16: frees a block of the general allocator; null is ignored.
    virtual void FreeMemory(void* block) = 0;

protected:
    // The module object is freed by the module, never through the interface.
    ~IPhysics() = default;
};
