#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/tests/MeshTestObjects.h"
#include "Runtime/testing/LogCapture.h"

namespace {

std::vector<Vector3f> Positions(uint32_t count)
{
    std::vector<Vector3f> positions(count);
    for (uint32_t i = 0; i < count; ++i)
        positions[i] = Vector3f(static_cast<float>(i), static_cast<float>(i % 7), 1.0f);
    return positions;
}

std::vector<uint16_t> UploadedIndices(const Mesh& mesh)
{
    const std::vector<uint8_t>* bytes = GfxDeviceNull::GetBufferData(mesh.GetRenderingData().m_IndexBuffer);
    std::vector<uint16_t> out;
    if (bytes != nullptr)
        out.assign(reinterpret_cast<const uint16_t*>(bytes->data()),
                   reinterpret_cast<const uint16_t*>(bytes->data() + bytes->size()));
    return out;
}

class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Mesh = NewMesh();
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Extra)
            DestroySingleObject(mesh);
        if (m_Mesh != nullptr)
            DestroySingleObject(m_Mesh);
        SetGfxDevice(m_Previous);
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    Mesh* m_Mesh = nullptr;
    std::vector<Mesh*> m_Extra;
};

TEST_F(MeshTest, VertexCountLimitAndShrinkBelowUsedIndex)
{
    struct Case
    {
        uint32_t count;
        bool accepted;
    };
    for (const Case& c : {Case{65535, true}, Case{65536, false}}) {
        Mesh* mesh = NewMesh();
        const std::vector<Vector3f> positions = Positions(c.count);
        LogCapture log;
        mesh->SetVertices(positions.data(), c.count);
        EXPECT_EQ(mesh->GetVertexCount(), c.accepted ? c.count : 0u) << c.count;
        EXPECT_EQ(log.Contains("Mesh.vertices is too large. A mesh may not have more than 65000 vertices."),
                  !c.accepted);
        DestroySingleObject(mesh);
    }

    const std::vector<Vector3f> positions = Positions(4);
    m_Mesh->SetVertices(positions.data(), 4);
    const uint16_t triangle[3] = {0, 1, 3};
    ASSERT_TRUE(m_Mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit));
    LogCapture log;
    m_Mesh->SetVertices(positions.data(), 3);
    EXPECT_TRUE(log.Contains("Mesh.vertices is too small."));
    EXPECT_EQ(m_Mesh->GetVertexCount(), 4u);
}

TEST_F(MeshTest, GrowingGivesZeroNormalsAndWhiteColours)
{
    const std::vector<Vector3f> positions = Positions(6);
    m_Mesh->SetVertices(positions.data(), 3);
    const std::vector<Vector3f> normals(3, Vector3f(0, 1, 0));
    const std::vector<ColorRGBA32> colors(3, ColorRGBA32(1, 2, 3, 4));
    m_Mesh->SetNormals(normals.data(), 3);
    m_Mesh->SetChannelChecked(colors.data(), 3);
    m_Mesh->SetVertices(positions.data(), 6);
    ASSERT_EQ(m_Mesh->GetVertexCount(), 6u);
    std::vector<Vector3f> gotPositions(6);
    std::vector<ColorRGBA32> gotColors(6);
    m_Mesh->GetVertices(gotPositions.data());
    m_Mesh->GetColors32(gotColors.data());
    const ChannelPointer n = m_Mesh->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat32, 3);
    ASSERT_NE(n.pointer, nullptr);
    for (uint32_t v = 0; v < 6; ++v) {
        EXPECT_EQ(gotPositions[v].x, positions[v].x);
        const float* normal = reinterpret_cast<const float*>(n.pointer + v * n.stride);
        EXPECT_EQ(normal[1], v < 3 ? 1.0f : 0.0f);
        EXPECT_EQ(gotColors[v], v < 3 ? ColorRGBA32(1, 2, 3, 4) : ColorRGBA32(255, 255, 255, 255));
    }
    // A setter of the wrong size changes nothing, not even the dirty bits.
    m_Mesh->UploadMeshData(false);
    LogCapture log;
    m_Mesh->SetNormals(normals.data(), 3);
    EXPECT_TRUE(log.Contains("Mesh.normals is out of bounds."));
    EXPECT_EQ(m_Mesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty), 0);
    m_Mesh->SetNormals(nullptr, 0);
    EXPECT_FALSE(m_Mesh->GetVertexData().HasChannel(kShaderChannelNormal));
    EXPECT_NE(m_Mesh->GetStateFlags() & Mesh::kVerticesDirty, 0);
}

TEST_F(MeshTest, TopologiesAndTheirUploadedTriangleLists)
{
    const std::vector<Vector3f> positions = Positions(6);
    m_Mesh->SetVertices(positions.data(), 6);
    const uint16_t four[4] = {0, 1, 2, 3};
    {
        LogCapture log;
        EXPECT_FALSE(m_Mesh->SetTriangles(four, 4, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
        EXPECT_TRUE(log.Contains("must be a multiple of 3"));
    }
    m_Mesh->SetSubMeshCount(2, false);
    ASSERT_TRUE(m_Mesh->SetTriangles(four, 4, 0, kMeshTopologyQuads, Mesh::kIndices16Bit));
    ASSERT_TRUE(m_Mesh->SetTriangles(four, 4, 1, kMeshTopologyTriangleStrip, Mesh::kIndices16Bit));
    m_Mesh->UploadMeshData(false);
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 2, 1, 3};
    EXPECT_EQ(UploadedIndices(*m_Mesh), expected);
    const SubMeshDrawRange quads = m_Mesh->GetSubMeshDrawRange(0, false);
    EXPECT_EQ(quads.topology, kMeshTopologyTriangles);
    EXPECT_EQ(quads.firstIndexByte, 16u);
    EXPECT_EQ(quads.indexCount, 6u);
    const SubMeshDrawRange strip = m_Mesh->GetSubMeshDrawRange(1, false);
    EXPECT_EQ(strip.topology, kMeshTopologyTriangleStrip);
    EXPECT_EQ(strip.firstIndexByte, 8u);
    EXPECT_EQ(m_Mesh->GetSubMeshDrawRange(1, true).firstIndexByte, 28u);

    // Resizing submesh 0 moves the start of submesh 1.
    const uint16_t six[6] = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(m_Mesh->SetTriangles(six, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit));
    EXPECT_EQ(m_Mesh->GetSubMesh(1).firstByte, 12u);
    dynamic_array<uint32_t> indices(kMemLabelTempAlloc);
    m_Mesh->GetIndices(indices, 1);
    ASSERT_EQ(indices.size(), 4u);
    EXPECT_EQ(indices[3], 3u);
    LogCapture log;
    m_Mesh->GetIndices(indices, 5);
    EXPECT_TRUE(indices.empty());
    EXPECT_TRUE(log.Contains("Failed getting indices. Submesh index is out of bounds."));
}

TEST_F(MeshTest, TwoBoneInfluencesAreRenormalised)
{
    const std::vector<Vector3f> positions = Positions(1);
    m_Mesh->SetVertices(positions.data(), 1);
    BoneInfluence influence;
    influence.weight[0] = 0.6f;
    influence.weight[1] = 0.2f;
    influence.weight[2] = 0.2f;
    influence.boneIndex[1] = 3;
    m_Mesh->SetBoneWeights(&influence, 1);
    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(m_Mesh->GetBoneInfluences(2));
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->weight[0], 0.75f);
    EXPECT_FLOAT_EQ(two->weight[1], 0.25f);
    EXPECT_EQ(two->boneIndex[1], 3);
    EXPECT_EQ(*static_cast<const int32_t*>(m_Mesh->GetBoneInfluences(1)), 0);
    EXPECT_TRUE(m_Mesh->CheckBoneIndices(4));
    EXPECT_FALSE(m_Mesh->CheckBoneIndices(3));
}

TEST_F(MeshTest, UploadAsNotReadableDropsGeometryUnlessKept)
{
    struct Case
    {
        bool keepVertices, keepIndices;
    };
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        Mesh* mesh = NewMesh();
        const std::vector<Vector3f> positions = Positions(3);
        const uint16_t triangle[3] = {0, 1, 2};
        mesh->SetVertices(positions.data(), 3);
        mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit);
        mesh->SetKeepVertices(c.keepVertices);
        mesh->SetKeepIndices(c.keepIndices);
        mesh->UploadMeshData(true);
        EXPECT_FALSE(mesh->GetIsReadable());
        EXPECT_EQ(mesh->GetVertexCount(), c.keepVertices ? 3u : 0u);
        EXPECT_EQ(mesh->GetSharedData().m_IndexBuffer.size(), c.keepIndices ? 6u : 0u);
        EXPECT_EQ(UploadedIndices(*mesh).size(), 3u);
        EXPECT_NE(mesh->GetRenderingData().m_Streams[0].buffer, nullptr);
        DestroySingleObject(mesh);
    }
}

TEST_F(MeshTest, CopyForOwnerMakesOneNamedCopy)
{
    m_Mesh->SetName("Hull");
    const std::vector<Vector3f> positions = Positions(3);
    m_Mesh->SetVertices(positions.data(), 3);
    Mesh* owner = NewMesh();
    m_Extra.push_back(owner);
    Mesh* copy = Mesh::CopyForOwner(m_Mesh, *owner);
    ASSERT_NE(copy, nullptr);
    m_Extra.push_back(copy);
    EXPECT_NE(copy, m_Mesh);
    EXPECT_STREQ(copy->GetName(), "Hull Instance");
    EXPECT_EQ(copy->GetVertexCount(), 3u);
    EXPECT_EQ(Mesh::CopyForOwner(copy, *owner), copy);
}

TEST_F(MeshTest, JobReferenceOutlivesChangesAndTheMesh)
{
    const std::vector<Vector3f> positions = Positions(3);
    m_Mesh->SetVertices(positions.data(), 3);
    SharedMeshData* job = m_Mesh->AcquireSharedMeshData();
    const std::vector<Vector3f> moved = Positions(5);
    m_Mesh->SetVertices(moved.data(), 5);
    EXPECT_NE(&m_Mesh->GetSharedData(), job);
    EXPECT_EQ(job->GetVertexCount(), 3u);
    DestroySingleObject(m_Mesh);
    m_Mesh = nullptr;
    const ChannelPointer p = job->m_VertexData.GetChannelPointer(kShaderChannelVertex, 2);
    EXPECT_EQ(reinterpret_cast<const float*>(p.pointer)[0], 2.0f);
    job->Release();
}

TEST_F(MeshTest, IntermediateRenderersHearOfBoundsAndDeletion)
{
    struct Link : MeshIntermediateRendererLink
    {
        int bounds = 0, deleted = 0;
        void OnMeshDeleted() override { ++deleted; }
        void OnMeshBoundsChanged() override { ++bounds; }
    } link;
    m_Mesh->AddIntermediateRenderer(link);
    const std::vector<Vector3f> positions = Positions(3);
    m_Mesh->SetVertices(positions.data(), 3);
    m_Mesh->SetVertices(positions.data(), 3);
    EXPECT_EQ(link.bounds, 1);
    DestroySingleObject(m_Mesh);
    m_Mesh = nullptr;
    EXPECT_EQ(link.deleted, 1);
    EXPECT_EQ(link.m_LinkedMesh, nullptr);
}

} // namespace

namespace {

TEST_F(MeshTest, SubMeshCountBoundsTransformedCopyAndDrawBuffers)
{
    const std::vector<Vector3f> positions = {{-1, 0, 0}, {1, 2, 0}, {0, 0, 4}};
    m_Mesh->SetVertices(positions.data(), 3);
    const std::vector<Vector3f> normals(3, Vector3f(0, 0, 1));
    m_Mesh->SetNormals(normals.data(), 3);
    const uint16_t triangle[3] = {0, 1, 2};
    m_Mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit);
    m_Mesh->SetSubMeshCount(3, true);
    ASSERT_EQ(m_Mesh->GetSubMeshCount(), 3u);
    EXPECT_EQ(m_Mesh->GetSubMesh(1).firstByte, 6u);
    EXPECT_EQ(m_Mesh->GetSubMesh(2).firstByte, 6u);
    EXPECT_EQ(m_Mesh->GetLocalAABB().m_Center, Vector3f(0, 1, 2));
    EXPECT_EQ(m_Mesh->GetLocalAABB().m_Extent, Vector3f(1, 1, 2));
    EXPECT_EQ(m_Mesh->GetSubMesh(0).localAABB, m_Mesh->GetLocalAABB());
    EXPECT_EQ(m_Mesh->GetSubMesh(0).vertexCount, 3u);

    Mesh* copy = NewMesh();
    m_Extra.push_back(copy);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.Get(0, 0) = 2.0f;
    matrix.Get(0, 3) = 10.0f;
    copy->CopyTransformed(*m_Mesh, matrix);
    std::vector<Vector3f> moved(3);
    copy->GetVertices(moved.data());
    EXPECT_EQ(moved[1], Vector3f(12, 2, 0));
    const ChannelPointer n = copy->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat32, 3);
    EXPECT_EQ(reinterpret_cast<const float*>(n.pointer)[2], 1.0f);
    EXPECT_EQ(copy->GetSharedData().m_IndexBuffer.size(), 6u);

    MeshDrawBuffers buffers;
    ASSERT_TRUE(m_Mesh->GetMeshBuffers(buffers, 1u << kShaderChannelVertex, nullptr, 1));
    EXPECT_EQ(buffers.streamCount, 1);
    EXPECT_NE(buffers.streams[0].buffer, nullptr);
    EXPECT_EQ(buffers.streams[0].stride, 24u);
    MeshDrawBuffers empty;
    Mesh* blank = NewMesh();
    m_Extra.push_back(blank);
    EXPECT_FALSE(blank->GetMeshBuffers(empty, 1, nullptr, 0));
}

} // namespace
