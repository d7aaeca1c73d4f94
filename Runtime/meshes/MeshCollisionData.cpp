#include "Runtime/meshes/MeshCollisionData.h"

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/Mesh.h"

void MeshCollisionData::CreatePhysicsMeshes(Mesh& mesh)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return;
    const int32_t usage = mesh.GetMeshUsageFlags();
    const Matrix4x4f identity;
    if ((usage & 4) != 0 && m_TriangleMesh == nullptr)
        m_TriangleMesh = physics->CreateKitMeshFromMesh(mesh, IPhysics::kTriangleMesh, identity, 0);
    if ((usage & 2) != 0 && m_ConvexMesh == nullptr)
        m_ConvexMesh = physics->CreateKitMeshFromMesh(mesh, IPhysics::kConvexMesh, identity, 0);
}

void MeshCollisionData::CreateFromBakedData(const uint8_t* convex, size_t convexSize, const uint8_t* triangles,
                                            size_t triangleSize)
{
    IPhysics* physics = GetPhysicsInterface();
    if (physics == nullptr)
        return;
    // Stored byte counts beyond the interface's int are not a cooking.
    if (convexSize != 0 && convexSize <= INT32_MAX && m_ConvexMesh == nullptr)
        m_ConvexMesh = physics->CreateKitMeshFromCookedBytes(true, convex, static_cast<int>(convexSize));
    if (triangleSize != 0 && triangleSize <= INT32_MAX && m_TriangleMesh == nullptr)
        m_TriangleMesh = physics->CreateKitMeshFromCookedBytes(false, triangles, static_cast<int>(triangleSize));
}

void MeshCollisionData::Release()
{
    if (m_TriangleMesh == nullptr && m_ConvexMesh == nullptr)
        return;
    // Handles only exist when a module made them.
    IPhysics* physics = GetPhysicsInterface();
    if (physics != nullptr) {
        if (m_TriangleMesh != nullptr)
            physics->ReleaseTriangleMesh(m_TriangleMesh);
        if (m_ConvexMesh != nullptr)
            physics->ReleaseConvexMesh(m_ConvexMesh);
    }
    m_TriangleMesh = nullptr;
    m_ConvexMesh = nullptr;
}
