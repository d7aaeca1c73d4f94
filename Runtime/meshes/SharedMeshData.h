// The geometry a mesh shares with jobs (SharedMeshData) and its GPU copy
// (SharedMeshRenderingData): atomically counted blocks that readers take a reference on;
// the mesh copies a block before it changes it whenever another reference exists.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"

class CheckedReadTransfer;
class VertexFormat;

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
};

struct SubMesh
{
    // Where the upload put this submesh's triangle-list copy (strips and quads only).
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The device range of one submesh draw; strips under tessellation and quads without it
// draw their triangle-list copy.
typedef DrawBuffersRange SubMeshDrawRange;
SubMeshDrawRange GetSubMeshDrawRange(const SubMesh& subMesh, bool tessellationActive);

struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    int32_t boneIndex[4] = {0, 0, 0, 0};

    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

struct BoneInfluence2
{
    float weight[2] = {0, 0};
    int32_t boneIndex[2] = {0, 0};
};

// A bind pose as stored: the matrix under its own type name, so that stored counts are
// bounded by its 64 bytes.
struct StoredMatrix
{
    Matrix4x4f matrix;
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { matrix.Transfer(transfer); }
};

struct BlendShapeVertex
{
    Vector3f vertex;
    Vector3f normal;
    Vector3f tangent;
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(hasNormals, "hasNormals");
        transfer.Transfer(hasTangents, "hasTangents", 0x4000);
    }
};

struct MeshBlendShapeChannel
{
    EngineString name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(nameHash, "nameHash");
        transfer.Transfer(frameIndex, "frameIndex");
        transfer.Transfer(frameCount, "frameCount");
    }
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices{kMemLabelVertexData};
    dynamic_array<MeshBlendShape> shapes{kMemLabelVertexData};
    dynamic_array<MeshBlendShapeChannel> channels{kMemLabelVertexData};
    dynamic_array<float> fullWeights{kMemLabelVertexData};

    void Clear()
    {
        vertices.clear();
        shapes.clear();
        channels.clear();
        fullWeights.clear();
    }
    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(channels, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
    }
};

// Stored counts of these records are bounded by their stream sizes.
template <> constexpr size_t MinimumStreamSize<SubMesh>()
{
    return 44;
}
template <> constexpr size_t MinimumStreamSize<BoneInfluence>()
{
    return 32;
}
template <> constexpr size_t MinimumStreamSize<StoredMatrix>()
{
    return 64;
}
template <> constexpr size_t MinimumStreamSize<BlendShapeVertex>()
{
    return 40;
}
template <> constexpr size_t MinimumStreamSize<MeshBlendShape>()
{
    return 12;
}
template <> constexpr size_t MinimumStreamSize<MeshBlendShapeChannel>()
{
    return 16;
}

class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData();
    // A full copy (vertex data with all present channels).
    explicit SharedMeshData(const SharedMeshData& source);

    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer{kMemLabelVertexData};
    dynamic_array<SubMesh> m_SubMeshes{kMemLabelVertexData};
    dynamic_array<Matrix4x4f> m_BindPose{kMemLabelVertexData};
    dynamic_array<BoneInfluence> m_Skin{kMemLabelVertexData};
    dynamic_array<BoneInfluence2> m_TwoBoneCache{kMemLabelVertexData};
    dynamic_array<int32_t> m_OneBoneCache{kMemLabelVertexData};

    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / 2); }
};

// The device buffers of a mesh as its draws read them. The buffers belong to the record and
// go with its last reference (render nodes of a frame keep the record they drew with, so a
// mesh destroyed or changed mid-frame never deletes what they still read). A copy made on
// write shares its source's buffers, holding a reference on the source while it does, and
// makes its own for what it rewrites.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() = default;
    ~SharedMeshRenderingData() override;

    // A copy sharing the source's buffers, vertex format and strides.
    static SharedMeshRenderingData* CopyOnWrite(const SharedMeshRenderingData& source);

    // Makes a buffer of this record's own where there is none or a shared one.
    void CreateIndexBuffer();
    void DeleteIndexBuffer();
    void CreateVertexBuffer(int stream);
    void DeleteVertexBuffer(int stream);
    // Index buffer, streams 0-3, then the vertex format.
    void ReleaseAll();
    // Deletes the buffers of records whose last reference went on another thread; main thread.
    static void DeleteQueuedBuffers();

    IndexBuffer* m_IndexBuffer = nullptr;
    struct Stream
    {
        VertexBuffer* buffer = nullptr;
        uint32_t stride = 0;
    };
    Stream m_Streams[kMaxVertexStreams];
    VertexFormat* m_VertexFormat = nullptr;
    // What the vertex buffers hold: a mesh that is no longer readable drops its CPU copy
    // after the upload, and its draws read the count and channels from here.
    uint32_t m_VertexCount = 0;
    uint32_t m_ChannelMask = 0;

private:
    static const uint32_t kOwnsIndexBuffer = 1u << kMaxVertexStreams;
    // Bit k: stream k's buffer is this record's own; kOwnsIndexBuffer: the index buffer is.
    uint32_t m_Owned = 0;
    // The record whose buffers this one shares, referenced while it does.
    const SharedMeshRenderingData* m_Base = nullptr;
};

// The checks of stored geometry: empty when sound, else what is damaged.
EngineString FindDamagedMeshData(const SharedMeshData& data, const BlendShapeData& shapes);
