#include "Platform/physx/PxMeshes.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <cstring>

#include "Platform/physx/PxKitInternal.h"

namespace physx {

namespace {

const uint32_t kCookedMagic = 0x4B4D4356u; // "VCMK"
const uint32_t kCookedVersion = 1;
const uint32_t kKindTriangles = 1;
const uint32_t kKindConvex = 2;
// Far above any mesh of the engine (16-bit indices), low enough that sizes never overflow.
const uint32_t kMaxCookedCount = 1u << 24;
// Bytes read ahead of the check that they are there: a stream that ends early is found
// before large buffers are made for counts it does not hold.
const uint32_t kReadChunk = 1u << 16;

uint32_t Fnv1a(const uint8_t* data, size_t size, uint32_t hash = 2166136261u)
{
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

bool IsFinite(const PxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void ReportInvalid(const char* message)
{
    if (PxFoundation* foundation = PxGetFoundation())
        foundation->error(PxErrorCode::eINVALID_PARAMETER, __FILE__, __LINE__, message);
}

PxVec3 PointAt(const PxBoundedData& points, uint32_t index)
{
    PxVec3 v;
    std::memcpy(&v, static_cast<const uint8_t*>(points.data) + static_cast<size_t>(index) * points.stride, sizeof(v));
    return v;
}

// Collects the cooked bytes, then writes them with the checksum.
struct CookedWriter
{
    PxKitVector<uint8_t> bytes;
    void Word(uint32_t value)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&value);
        bytes.insert(bytes.end(), p, p + 4);
    }
    void Vertex(const PxVec3& v)
    {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(v));
    }
    bool Finish(PxOutputStream& stream)
    {
        const uint32_t checksum = Fnv1a(bytes.data(), bytes.size());
        Word(checksum);
        return stream.write(bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
    }
};

// Reads exactly count bytes into out, growing it chunk by chunk; false when the stream ends.
bool ReadExactly(PxInputStream& stream, PxKitVector<uint8_t>& out, size_t count)
{
    size_t done = out.size();
    const size_t end = done + count;
    while (done < end) {
        const size_t step = std::min<size_t>(end - done, kReadChunk);
        out.resize(done + step);
        const uint32_t got = stream.read(out.data() + done, static_cast<uint32_t>(step));
        if (got != step)
            return false;
        done += step;
    }
    return true;
}

// The cooked bytes of one kind, checked; false when anything is wrong.
struct CookedData
{
    PxKitVector<uint8_t> bytes;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    const uint8_t* Vertices() const { return bytes.data() + 20; }
    const uint8_t* Triangles() const { return Vertices() + static_cast<size_t>(vertexCount) * 12; }
    const uint8_t* Remap() const { return Triangles() + static_cast<size_t>(triangleCount) * 12; }

    bool Read(PxInputStream& stream, uint32_t kind)
    {
        if (!ReadExactly(stream, bytes, 20))
            return false;
        uint32_t header[5];
        std::memcpy(header, bytes.data(), sizeof(header));
        if (header[0] != kCookedMagic || header[1] != kCookedVersion || header[2] != kind)
            return false;
        vertexCount = header[3];
        triangleCount = header[4];
        if (vertexCount == 0 || vertexCount > kMaxCookedCount || triangleCount > kMaxCookedCount)
            return false;
        if (kind == kKindTriangles && triangleCount == 0)
            return false;
        if (kind == kKindConvex && triangleCount != 0)
            return false;
        const size_t body = static_cast<size_t>(vertexCount) * 12 + static_cast<size_t>(triangleCount) * 16 + 4;
        if (!ReadExactly(stream, bytes, body))
            return false;
        uint32_t checksum;
        std::memcpy(&checksum, bytes.data() + bytes.size() - 4, 4);
        if (Fnv1a(bytes.data(), bytes.size() - 4) != checksum)
            return false;
        for (uint32_t i = 0; i < vertexCount; ++i) {
            PxVec3 v;
            std::memcpy(&v, Vertices() + static_cast<size_t>(i) * 12, 12);
            if (!IsFinite(v))
                return false;
        }
        for (uint32_t i = 0; i < triangleCount * 3; ++i) {
            uint32_t index;
            std::memcpy(&index, Triangles() + static_cast<size_t>(i) * 4, 4);
            if (index >= vertexCount)
                return false;
        }
        return true;
    }
};

} // namespace

PxTriangleMesh::PxTriangleMesh(uint32_t vertexCount, uint32_t triangleCount)
    : m_Vertices(static_cast<PxVec3*>(PxKitAllocate(sizeof(PxVec3) * vertexCount))),
      m_Triangles(static_cast<uint32_t*>(PxKitAllocate(sizeof(uint32_t) * 3 * triangleCount))),
      m_Remap(static_cast<uint32_t*>(PxKitAllocate(sizeof(uint32_t) * triangleCount))), m_VertexCount(vertexCount),
      m_TriangleCount(triangleCount)
{
}

PxTriangleMesh::~PxTriangleMesh()
{
    PxKitFree(m_Vertices);
    PxKitFree(m_Triangles);
    PxKitFree(m_Remap);
}

void PxTriangleMesh::release()
{
    if (--m_References == 0)
        PxKitDelete(this);
}

PxConvexMesh::PxConvexMesh(uint32_t vertexCount)
    : m_Vertices(static_cast<PxVec3*>(PxKitAllocate(sizeof(PxVec3) * vertexCount))), m_VertexCount(vertexCount)
{
}

PxConvexMesh::~PxConvexMesh()
{
    PxKitFree(m_Vertices);
}

void PxConvexMesh::release()
{
    if (--m_References == 0)
        PxKitDelete(this);
}

PxHeightField::PxHeightField(uint32_t rows, uint32_t columns)
    : m_Heights(static_cast<float*>(PxKitAllocate(sizeof(float) * rows * columns))), m_Rows(rows), m_Columns(columns)
{
}

PxHeightField::~PxHeightField()
{
    PxKitFree(m_Heights);
}

void PxHeightField::release()
{
    if (--m_References == 0)
        PxKitDelete(this);
}

bool PxCooking::cookTriangleMesh(const PxTriangleMeshDesc& description, PxOutputStream& stream) const
{
    const PxBoundedData& points = description.points;
    const PxBoundedData& triangles = description.triangles;
    const bool shortIndices = (description.flags & PxMeshFlag::e16_BIT_INDICES) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    if (points.data == nullptr || points.count == 0 || points.count > kMaxCookedCount || points.stride < 12 ||
        triangles.data == nullptr || triangles.count == 0 || triangles.count > kMaxCookedCount ||
        triangles.stride < 3 * indexSize) {
        ReportInvalid("cookTriangleMesh: invalid triangle mesh description");
        return false;
    }
    for (uint32_t i = 0; i < points.count; ++i) {
        if (!IsFinite(PointAt(points, i))) {
            ReportInvalid("cookTriangleMesh: points contain a non-finite value");
            return false;
        }
    }
    PxKitVector<uint32_t> kept;
    PxKitVector<uint32_t> sources;
    for (uint32_t t = 0; t < triangles.count; ++t) {
        const uint8_t* record = static_cast<const uint8_t*>(triangles.data) + static_cast<size_t>(t) * triangles.stride;
        uint32_t corner[3];
        for (int c = 0; c < 3; ++c) {
            if (shortIndices) {
                uint16_t index;
                std::memcpy(&index, record + c * 2, 2);
                corner[c] = index;
            } else {
                std::memcpy(&corner[c], record + c * 4, 4);
            }
            if (corner[c] >= points.count) {
                ReportInvalid("cookTriangleMesh: a triangle index is out of range");
                return false;
            }
        }
        if ((description.flags & PxMeshFlag::eFLIPNORMALS) != 0)
            std::swap(corner[1], corner[2]);
        // Triangles without area take no part in collision.
        const PxVec3 a = PointAt(points, corner[0]);
        const PxVec3 normal = (PointAt(points, corner[1]) - a).cross(PointAt(points, corner[2]) - a);
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] || normal.dot(normal) == 0.0f)
            continue;
        kept.insert(kept.end(), corner, corner + 3);
        sources.push_back(t);
    }
    if (sources.empty()) {
        ReportInvalid("cookTriangleMesh: the mesh has no triangle with an area");
        return false;
    }
    CookedWriter writer;
    for (uint32_t word :
         {kCookedMagic, kCookedVersion, kKindTriangles, points.count, static_cast<uint32_t>(sources.size())})
        writer.Word(word);
    for (uint32_t i = 0; i < points.count; ++i)
        writer.Vertex(PointAt(points, i));
    for (uint32_t index : kept)
        writer.Word(index);
    for (uint32_t source : sources)
        writer.Word(source);
    return writer.Finish(stream);
}

bool PxCooking::cookConvexMesh(const PxConvexMeshDesc& description, PxOutputStream& stream) const
{
    const PxBoundedData& points = description.points;
    if (points.data == nullptr || points.count < 4 || points.count > kMaxCookedCount || points.stride < 12 ||
        description.vertexLimit < 4) {
        ReportInvalid("cookConvexMesh: invalid convex mesh description");
        return false;
    }
    PxKitVector<float> coordinates;
    coordinates.reserve(static_cast<size_t>(points.count) * 3);
    for (uint32_t i = 0; i < points.count; ++i) {
        const PxVec3 v = PointAt(points, i);
        if (!IsFinite(v)) {
            ReportInvalid("cookConvexMesh: points contain a non-finite value");
            return false;
        }
        coordinates.insert(coordinates.end(), {v.x, v.y, v.z});
    }
    btConvexHullComputer hull;
    hull.compute(coordinates.data(), 12, static_cast<int>(points.count), 0.0f, 0.0f);
    // Over the limit: the hull of an even subset of its vertices, until it fits.
    while (hull.vertices.size() > description.vertexLimit) {
        PxKitVector<float> subset;
        const int count = hull.vertices.size();
        for (int i = 0; i < description.vertexLimit; ++i) {
            const btVector3& v =
                hull.vertices[static_cast<int>(static_cast<int64_t>(i) * count / description.vertexLimit)];
            subset.insert(subset.end(), {v.x(), v.y(), v.z()});
        }
        hull.compute(subset.data(), 12, description.vertexLimit, 0.0f, 0.0f);
    }
    if (hull.vertices.size() < 4) {
        ReportInvalid("cookConvexMesh: the points span no volume");
        return false;
    }
    CookedWriter writer;
    for (uint32_t word : {kCookedMagic, kCookedVersion, kKindConvex, static_cast<uint32_t>(hull.vertices.size()), 0u})
        writer.Word(word);
    for (int i = 0; i < hull.vertices.size(); ++i)
        writer.Vertex(FromBullet(hull.vertices[i]));
    return writer.Finish(stream);
}

PxTriangleMesh* PxPhysics::createTriangleMesh(PxInputStream& stream)
{
    CookedData data;
    if (!data.Read(stream, kKindTriangles))
        return nullptr;
    PxTriangleMesh* mesh = PxKitNew<PxTriangleMesh>(data.vertexCount, data.triangleCount);
    std::memcpy(mesh->m_Vertices, data.Vertices(), static_cast<size_t>(data.vertexCount) * 12);
    std::memcpy(mesh->m_Triangles, data.Triangles(), static_cast<size_t>(data.triangleCount) * 12);
    std::memcpy(mesh->m_Remap, data.Remap(), static_cast<size_t>(data.triangleCount) * 4);
    return mesh;
}

PxConvexMesh* PxPhysics::createConvexMesh(PxInputStream& stream)
{
    CookedData data;
    if (!data.Read(stream, kKindConvex))
        return nullptr;
    PxConvexMesh* mesh = PxKitNew<PxConvexMesh>(data.vertexCount);
    std::memcpy(mesh->m_Vertices, data.Vertices(), static_cast<size_t>(data.vertexCount) * 12);
    return mesh;
}

PxHeightField* PxPhysics::createHeightField(const PxHeightFieldDesc& description)
{
    if (!description.isValid() || description.nbRows > 0x4000 || description.nbColumns > 0x4000)
        return nullptr;
    PxHeightField* field = PxKitNew<PxHeightField>(description.nbRows, description.nbColumns);
    for (uint32_t row = 0; row < description.nbRows; ++row) {
        for (uint32_t column = 0; column < description.nbColumns; ++column) {
            const float height = description.samples[row * description.nbColumns + column];
            field->m_Heights[column * description.nbRows + row] = height;
            if (row == 0 && column == 0)
                field->m_Minimum = field->m_Maximum = height;
            field->m_Minimum = std::min(field->m_Minimum, height);
            field->m_Maximum = std::max(field->m_Maximum, height);
        }
    }
    return field;
}

} // namespace physx
