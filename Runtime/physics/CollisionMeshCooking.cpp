#include "Runtime/physics/CollisionMeshCooking.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/foundation/geometry/TriangleStrip.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/physics/MemoryStream.h"
#include "Runtime/physics/PhysicsWorld.h"

namespace {

const char* TopologyName(int32_t topology)
{
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

// Joins the parts with the separator, which goes only between two non-empty parts.
void Join(EngineString& text, const char* separator, const EngineString& part)
{
    if (!text.empty() && !part.empty())
        text += separator;
    text += part;
}

void ReportMeshError(Mesh& mesh, const char* message, const char* suffix = "")
{
    EngineString text(message);
    text += suffix;
    Join(text, " ", GetMeshDescriptionText(&mesh));
    ReportLogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, mesh.GetInstanceID(), 0, 0);
}

bool IsFiniteBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x7F800000u) != 0x7F800000u;
}

struct PositionBits
{
    uint32_t x, y, z;
    bool operator==(const PositionBits& o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionBitsHash
{
    size_t operator()(const PositionBits& p) const { return (p.x * 73856093u) ^ (p.y * 19349663u) ^ (p.z * 83492791u); }
};

// Vertices with bit-identical positions become one; indices follow the remap.
void WeldVertices(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    std::unordered_map<PositionBits, uint16_t, PositionBitsHash> first;
    first.reserve(vertices.size());
    remap.resize_uninitialized(vertices.size());
    size_t kept = 0;
    for (size_t i = 0; i < vertices.size(); ++i) {
        PositionBits key;
        std::memcpy(&key, &vertices[i], sizeof(key));
        auto found = first.emplace(key, static_cast<uint16_t>(kept));
        if (found.second)
            vertices[kept++] = vertices[i];
        remap[i] = found.first->second;
    }
    vertices.resize_uninitialized(kept);
    for (uint16_t& index : indices)
        index = remap[index];
}

} // namespace

EngineString GetMeshAssetPathText(Mesh* mesh)
{
    // Asset paths do not exist at run time.
    return mesh != nullptr ? EngineString("Mesh asset path \"\"") : EngineString();
}

EngineString GetMeshDescriptionText(Mesh* mesh)
{
    EngineString text;
    if (mesh != nullptr && mesh->GetInstanceOwner() != 0) {
        const auto path = GetSceneHierarchyPathText(Object::IDToPointer(mesh->GetInstanceOwner()));
        text.Assign(path.data(), path.size());
    }
    Join(text, ", ", GetMeshAssetPathText(mesh));
    if (mesh != nullptr) {
        EngineString name("Mesh name \"");
        name += mesh->GetName();
        name += "\"";
        Join(text, " ", name);
    }
    return text;
}

bool ExtractCollisionMeshData(Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.GetIsReadable()) {
        ReportMeshError(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as "
                              "non-accessible.");
        return false;
    }
    vertices.resize_uninitialized(vertexCount);
    mesh.GetVertices(vertices.data());
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const Vector3f& v = vertices[i];
        if (!IsFiniteBits(v.x) || !IsFiniteBits(v.y) || !IsFiniteBits(v.z)) {
            char message[256];
            std::snprintf(message, sizeof(message),
                          "Failed extracting collision mesh because vertex at index %i contains a non-finite value "
                          "(%f, %f, %f).",
                          static_cast<int>(i), v.x, v.y, v.z);
            ReportMeshError(mesh, message);
            return false;
        }
    }
    indices.clear();
    const size_t indexBytes = mesh.GetSharedData().m_IndexBuffer.size();
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s) {
        const SubMesh& subMesh = mesh.GetSubMesh(s);
        const uint16_t* source = mesh.GetSubMeshIndices(s);
        char message[320];
        // A submesh whose indices run past the index buffer has none that can be trusted.
        if (source == nullptr || subMesh.indexCount == 0 ||
            static_cast<uint64_t>(subMesh.firstByte) + static_cast<uint64_t>(subMesh.indexCount) * 2 > indexBytes) {
            std::snprintf(message, sizeof(message), "Failed getting triangles. Submesh %u has no indices.", s);
            ReportMeshError(mesh, message);
            return false;
        }
        if (subMesh.topology != 0 && subMesh.topology != 1) {
            std::snprintf(message, sizeof(message),
                          "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". "
                          "Please use either \"%s\" or \"%s\".",
                          s, TopologyName(subMesh.topology), "TriangleStrip", "Triangles");
            ReportMeshError(mesh, message,
                            subMesh.topology == 2
                                ? " Quads must be converted to triangles before they are used for collision."
                                : "");
            return false;
        }
        for (uint32_t i = 0; i < subMesh.indexCount; ++i) {
            if (source[i] >= vertexCount) {
                std::snprintf(message, sizeof(message),
                              "Failed getting triangles. Submesh %u has an index out of the vertex range.", s);
                ReportMeshError(mesh, message);
                return false;
            }
        }
        const size_t start = indices.size();
        if (subMesh.topology == 0) {
            indices.resize_uninitialized(start + subMesh.indexCount / 3 * 3);
            std::memcpy(indices.data() + start, source, (indices.size() - start) * sizeof(uint16_t));
        } else {
            const uint32_t triangles = CountTrianglesInStrip(source, subMesh.indexCount);
            indices.resize_uninitialized(start + static_cast<size_t>(triangles) * 3);
            StripToTriangleList(source, subMesh.indexCount, indices.data() + start);
        }
    }
    WeldVertices(vertices, indices, remap);
    return true;
}

bool CookMeshToStream(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags,
                      physx::PxOutputStream& stream)
{
    physx::PxCooking* cooking = GetKitCooking();
    if (cooking == nullptr)
        return false;
    dynamic_array<Vector3f> vertices(kMemLabelTempAlloc);
    dynamic_array<uint16_t> indices(kMemLabelTempAlloc);
    dynamic_array<uint16_t> remap(kMemLabelTempAlloc);
    if (!ExtractCollisionMeshData(mesh, vertices, indices, remap))
        return false;
    if (transformFlags != 0) {
        for (Vector3f& v : vertices)
            v = transform.MultiplyVector3(v);
    }
    if (convex) {
        physx::PxConvexMeshDesc description;
        description.points.data = vertices.data();
        description.points.stride = sizeof(Vector3f);
        description.points.count = static_cast<uint32_t>(vertices.size());
        description.flags = physx::PxConvexFlag::eCOMPUTE_CONVEX;
        description.vertexLimit = 256;
        return cooking->cookConvexMesh(description, stream);
    }
    physx::PxTriangleMeshDesc description;
    description.points.data = vertices.data();
    description.points.stride = sizeof(Vector3f);
    description.points.count = static_cast<uint32_t>(vertices.size());
    description.triangles.data = indices.data();
    description.triangles.stride = 3 * sizeof(uint16_t);
    description.triangles.count = static_cast<uint32_t>(indices.size() / 3);
    description.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    if ((transformFlags & 4) != 0)
        description.flags |= physx::PxMeshFlag::eFLIPNORMALS;
    description.convexEdgeThreshold = 0.001f;
    return cooking->cookTriangleMesh(description, stream);
}

void* CreateCollisionMesh(Mesh& mesh, bool convex, const Matrix4x4f& transform, int transformFlags)
{
    physx::PxPhysics* physics = GetKitPhysics();
    if (physics == nullptr)
        return nullptr;
    MemoryStream stream(nullptr, 0);
    if (!CookMeshToStream(mesh, convex, transform, transformFlags, stream))
        return nullptr;
    if (convex)
        return physics->createConvexMesh(stream);
    return physics->createTriangleMesh(stream);
}

bool CookMeshForPlatform(Mesh& mesh, bool convex, int platform, dynamic_array<uint8_t>& out)
{
    physx::PxCooking* cooking = GetKitCooking();
    if (cooking == nullptr) {
        out.clear();
        return false;
    }
    const physx::PxCookingParams saved = cooking->getParams();
    physx::PxCookingParams params = saved;
    params.targetPlatform = platform;
    cooking->setParams(params);
    MemoryStream stream(nullptr, 0);
    const bool cooked = CookMeshToStream(mesh, convex, Matrix4x4f(), 0, stream);
    if (cooked) {
        out.resize_uninitialized(stream.GetWrittenSize());
        if (stream.GetWrittenSize() != 0)
            std::memcpy(out.data(), stream.GetData(), stream.GetWrittenSize());
    } else {
        dynamic_array<uint8_t> released(out.get_label());
        out.swap(released);
    }
    cooking->setParams(saved);
    return cooked;
}
