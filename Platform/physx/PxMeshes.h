// The kit's cooked collision data: byte streams, the descriptions the cooking object reads,
// triangle meshes (keeping each triangle's source index), convex hulls and height fields,
// and the geometries that place them on shapes. Meshes are counted references: each shape
// holds one, release drops the creator's.
//
// Cooked bytes (little-endian): magic "VCMK", version, kind (1 triangles, 2 convex),
// vertex count, triangle count, vertices (3 floats each), triangles (3 uint32 each), the
// source index of each triangle (uint32), then an FNV-1a checksum of all bytes before it.
// Reading checks every count against the bytes there, indices against the vertex count,
// values for being finite and the checksum; any failure gives null.
#pragma once

#include <cstdint>

#include "Platform/physx/PxRigidActor.h"

namespace physx {

class PxOutputStream
{
public:
    virtual uint32_t write(const void* source, uint32_t count) = 0;
    virtual ~PxOutputStream() = default;
};

class PxInputStream
{
public:
    // Copies at most count bytes; the number copied.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
    virtual ~PxInputStream() = default;
};

struct PxBoundedData
{
    const void* data = nullptr;
    uint32_t stride = 0;
    uint32_t count = 0;
};

struct PxMeshFlag
{
    enum Enum : uint16_t
    {
        eFLIPNORMALS = 1 << 0,
        e16_BIT_INDICES = 1 << 1
    };
};

struct PxTriangleMeshDesc
{
    PxBoundedData points;
    PxBoundedData triangles; // count = number of triangles
    uint16_t flags = 0;
    const void* materialIndices = nullptr;
    float convexEdgeThreshold = 0.001f;
};

struct PxConvexFlag
{
    enum Enum : uint16_t
    {
        eCOMPUTE_CONVEX = 1 << 0
    };
};

struct PxConvexMeshDesc
{
    PxBoundedData points;
    PxBoundedData polygons;
    PxBoundedData indices;
    uint16_t flags = 0;
    uint16_t vertexLimit = 256;
};

class PxTriangleMesh
{
public:
    uint32_t getNbVertices() const { return m_VertexCount; }
    const PxVec3* getVertices() const { return m_Vertices; }
    uint32_t getNbTriangles() const { return m_TriangleCount; }
    const uint32_t* getTriangles() const { return m_Triangles; }
    // The source index of each kit triangle.
    const uint32_t* getTrianglesRemap() const { return m_Remap; }
    void acquireReference() { ++m_References; }
    void release();

    // Kit-internal.
    PxTriangleMesh(uint32_t vertexCount, uint32_t triangleCount);
    ~PxTriangleMesh();
    PxVec3* m_Vertices;
    uint32_t* m_Triangles;
    uint32_t* m_Remap;

private:
    uint32_t m_VertexCount;
    uint32_t m_TriangleCount;
    int m_References = 1;
};

class PxConvexMesh
{
public:
    uint32_t getNbVertices() const { return m_VertexCount; }
    const PxVec3* getVertices() const { return m_Vertices; }
    void acquireReference() { ++m_References; }
    void release();

    // Kit-internal.
    explicit PxConvexMesh(uint32_t vertexCount);
    ~PxConvexMesh();
    PxVec3* m_Vertices;

private:
    uint32_t m_VertexCount;
    int m_References = 1;
};

struct PxHeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    // nbRows x nbColumns heights, row after row (row along X, column along Z).
    const int16_t* samples = nullptr;
    bool isValid() const { return nbRows >= 2 && nbColumns >= 2 && samples != nullptr; }
};

class PxHeightField
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    float getHeight(uint32_t row, uint32_t column) const { return m_Heights[column * m_Rows + row]; }
    void acquireReference() { ++m_References; }
    void release();

    // Kit-internal: heights by column then row (Bullet's layout), their range.
    PxHeightField(uint32_t rows, uint32_t columns);
    ~PxHeightField();
    float* m_Heights;
    float m_Minimum = 0.0f;
    float m_Maximum = 0.0f;

private:
    uint32_t m_Rows;
    uint32_t m_Columns;
    int m_References = 1;
};

class PxConvexMeshGeometry : public PxGeometry
{
public:
    explicit PxConvexMeshGeometry(PxConvexMesh* mesh = nullptr, const PxVec3& s = PxVec3(1.0f, 1.0f, 1.0f))
        : PxGeometry(PxGeometryType::eCONVEXMESH), convexMesh(mesh), scale(s)
    {
    }
    PxConvexMesh* convexMesh;
    PxVec3 scale;
};

// A height field: sample (row, column) sits at (row x rowScale, height x heightScale,
// column x columnScale) in the shape's frame.
class PxHeightFieldGeometry : public PxGeometry
{
public:
    explicit PxHeightFieldGeometry(PxHeightField* field = nullptr, float height = 1.0f, float row = 1.0f,
                                   float column = 1.0f)
        : PxGeometry(PxGeometryType::eHEIGHTFIELD), heightField(field), heightScale(height), rowScale(row),
          columnScale(column)
    {
    }
    PxHeightField* heightField;
    float heightScale;
    float rowScale;
    float columnScale;
};

} // namespace physx
