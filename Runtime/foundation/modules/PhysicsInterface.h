// The part of the 3D physics module's interface that meshes and skinning call: collision
// meshes cooked from a mesh or from baked bytes, their release, and the cloth hand-off.
// The module installs itself with SetPhysicsInterface; without one nothing is cooked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/math/AABB.h"

class Mesh;
class Matrix4x4f;
struct Vector3f;

// A physics mesh as the module hands it out.
typedef void* PhysicsMeshHandle;

// The cloth attached to a skinned renderer; skinning reads its world bounds.
class PhysicsCloth
{
public:
    virtual ~PhysicsCloth() = default;
    AABB m_WorldBounds;
};

class IPhysics
{
public:
    enum CollisionMeshKind
    {
        kTriangleMesh = 0,
        kConvexMesh = 1,
    };

    virtual ~IPhysics() = default;
    // Reads the mesh's positions and triangles (positions transformed by the matrix for a
    // convex mesh), cooks them and creates the physics mesh; null when that fails.
    virtual PhysicsMeshHandle CreateCollisionMesh(Mesh& mesh, int kind, const Matrix4x4f& transform, int flags) = 0;
    // Hands skinned vertices to a cloth (normals and tangents may be null).
    virtual void SetClothSkinnedVertices(PhysicsCloth& cloth, const Vector3f* positions, const Vector3f* normals,
                                         const void* tangents, int stride, int flags) = 0;
    virtual void ReleaseTriangleMesh(PhysicsMeshHandle mesh) = 0;
    virtual void ReleaseConvexMesh(PhysicsMeshHandle mesh) = 0;
    // Creates a convex (isConvex 1) or triangle collision mesh from cooked bytes.
    virtual PhysicsMeshHandle CreateMeshFromBakedData(int isConvex, const void* bytes, size_t size) = 0;
};
