// The physics module's cooked forms of a mesh: a triangle mesh and a convex mesh, made when
// the mesh's usage flags ask for them (or from baked bytes it stored), released with it,
// and marked dirty when its geometry changes while one exists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/modules/PhysicsInterface.h"

class Mesh;

class MeshCollisionData
{
public:
    MeshCollisionData() = default;
    ~MeshCollisionData() { Release(); }
    MeshCollisionData(const MeshCollisionData&) = delete;
    MeshCollisionData& operator=(const MeshCollisionData&) = delete;

    // Usage flag 4 asks for the triangle mesh, 2 for the convex one; each is cooked once.
    // Without a physics module nothing happens.
    void CreatePhysicsMeshes(Mesh& mesh);
    // Stored cooked bytes (empty arrays are skipped).
    void CreateFromBakedData(const uint8_t* convex, size_t convexSize, const uint8_t* triangles, size_t triangleSize);
    void Release();
    // The geometry changed: dirty when a handle exists.
    void MarkDirty()
    {
        if (m_ConvexMesh != nullptr || m_TriangleMesh != nullptr)
            m_Dirty = 1;
    }
    void AwakeAfterLoad() {}

    PhysicsMeshHandle GetConvexMesh() const { return m_ConvexMesh; }
    PhysicsMeshHandle GetTriangleMesh() const { return m_TriangleMesh; }
    uint8_t IsDirty() const { return m_Dirty; }

private:
    [[maybe_unused]] uint64_t m_Reserved[2] = {0, 0};
    PhysicsMeshHandle m_ConvexMesh = nullptr;
    PhysicsMeshHandle m_TriangleMesh = nullptr;
    uint8_t m_Dirty = 0;
};
