#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/meshes/CompressedMesh.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/tests/MeshTestObjects.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// Four vertices with every kind of data: two submeshes, normals, uv over [0, 4], colours,
// a skin, bind poses and a blend shape.
Mesh* NewFullMesh(uint8_t compression)
{
    Mesh* mesh = NewMesh();
    mesh->SetName("Hull");
    const Vector3f positions[4] = {{0, 0, 0}, {3, 0, 0}, {0, 2, 1}, {1.5f, 1, -1}};
    mesh->SetVertices(positions, 4);
    const Vector3f normals[4] = {{0, 0, 1}, {0.6f, 0, 0.8f}, {0, -0.6f, -0.8f}, {1, 0, 0}};
    mesh->SetNormals(normals, 4);
    const float uv[8] = {0, 0, 4, 0, 0, 4, 2.5f, 1.25f};
    mesh->SetUVs(0, uv, 2, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}, {10, 20, 30, 40}};
    mesh->SetChannelChecked(colors, 4);
    mesh->SetSubMeshCount(2, false);
    const uint16_t first[3] = {0, 1, 2};
    const uint16_t second[3] = {1, 2, 3};
    mesh->SetTriangles(first, 3, 0, 0, Mesh::kIndices16Bit);
    mesh->SetTriangles(second, 3, 1, 0, Mesh::kIndices16Bit);
    BoneInfluence skin[4];
    for (int v = 0; v < 4; ++v) {
        skin[v].weight[0] = 1.0f;
        skin[v].boneIndex[0] = v % 2;
    }
    mesh->SetBoneWeights(skin, 4);
    Matrix4x4f poses[2];
    poses[0].SetIdentity();
    poses[1].SetIdentity();
    poses[1].Get(0, 3) = 5.0f;
    mesh->SetBindPoses(poses, 2);
    BlendShapeData& shapes = mesh->GetBlendShapesForWrite();
    BlendShapeVertex moved;
    moved.vertex = Vector3f(0, 0, 1);
    moved.index = 2;
    shapes.vertices.push_back(moved);
    MeshBlendShape shape;
    shape.vertexCount = 1;
    shapes.shapes.push_back(shape);
    MeshBlendShapeChannel channel;
    channel.name = "Lift";
    channel.frameCount = 1;
    shapes.channels.push_back(channel);
    shapes.fullWeights.push_back(100.0f);
    mesh->SetMeshCompression(compression);
    return mesh;
}

bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// The raw geometry of two meshes is the same, byte for byte.
void ExpectSameGeometry(const Mesh& a, const Mesh& b)
{
    const SharedMeshData& x = a.GetSharedData();
    const SharedMeshData& y = b.GetSharedData();
    EXPECT_TRUE(SameBytes(x.m_IndexBuffer, y.m_IndexBuffer));
    ASSERT_EQ(x.m_Skin.size(), y.m_Skin.size());
    EXPECT_TRUE(x.m_Skin.empty() || std::memcmp(x.m_Skin.data(), y.m_Skin.data(), x.m_Skin.size() * 32) == 0);
    ASSERT_EQ(a.GetVertexCount(), b.GetVertexCount());
    ASSERT_EQ(a.GetChannelMask(), b.GetChannelMask());
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if (!a.GetVertexData().HasChannel(c))
            continue;
        const ChannelInfo& info = a.GetVertexData().GetChannel(c);
        const ChannelPointer p = a.GetVertexData().GetChannelIterator(c);
        const ChannelPointer q = b.GetVertexData().GetChannelIterator(c);
        for (uint32_t v = 0; v < a.GetVertexCount(); ++v)
            EXPECT_EQ(std::memcmp(p.pointer + v * p.stride, q.pointer + v * q.stride,
                                  GetChannelFormatSize(info.format) * info.dimension),
                      0)
                << "channel " << c << " vertex " << v;
    }
    ASSERT_EQ(x.m_SubMeshes.size(), y.m_SubMeshes.size());
    EXPECT_EQ(x.m_BindPose.size(), y.m_BindPose.size());
}

// What a stored mesh holds in some of its fields, read by name with the checked reader.
struct VertexDataProbe
{
    uint32_t m_VertexCount = 99;
    static const char* GetTypeString() { return "VertexData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_VertexCount, "m_VertexCount");
    }
};

struct StoredFields
{
    CompressedMesh compressed;
    dynamic_array<uint8_t> indexBuffer{kMemLabelTempAlloc};
    dynamic_array<BoneInfluence> skin{kMemLabelTempAlloc};
    VertexDataProbe vertexData;
};

StoredFields ReadStoredFields(Mesh& mesh)
{
    TypeTree tree(kMemLabelTempAlloc);
    GenerateTypeTree(mesh, tree);
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    WriteObjectToVector(mesh, &data);
    StoredFields fields;
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    EXPECT_NE(transfer.BeginField("Base", "Mesh", &converter, true), CheckedReadTransfer::kFieldAbsent);
    transfer.Transfer(fields.indexBuffer, "m_IndexBuffer");
    transfer.Transfer(fields.skin, "m_Skin");
    transfer.Transfer(fields.vertexData, "m_VertexData");
    transfer.Transfer(fields.compressed, "m_CompressedMesh");
    transfer.EndField();
    transfer.GetCacheReader().EndRead();
    return fields;
}

class MeshStoredTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        StoredObjectTest::SetUp();
    }
    void TearDown() override
    {
        StoredObjectTest::TearDown();
        SetGfxDevice(m_Previous);
    }

    // Writes the mesh (native or other byte order), destroys it and loads it back through
    // the persistent manager, which reads and wakes it.
    Mesh* Reload(Mesh* mesh, bool typeTrees, bool otherByteOrder = false)
    {
        SerializedFileWriter writer(typeTrees, otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, *mesh));
        const std::string path = m_Folder + "/mesh" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(mesh);
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (loaded == nullptr)
            return nullptr;
        m_Loaded.push_back(loaded->GetInstanceID());
        EXPECT_EQ(loaded->GetClassID(), Mesh::kClassID);
        return static_cast<Mesh*>(loaded);
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
};

TEST_F(MeshStoredTest, RawMeshRoundTripsIdenticallyThroughEveryReader)
{
    for (bool typeTrees : {false, true}) {
        Mesh* reference = NewFullMesh(0);
        Mesh* mesh = NewFullMesh(0);
        const StoredFields stored = ReadStoredFields(*mesh);
        EXPECT_EQ(stored.compressed.m_Vertices.m_NumItems, 0u);
        EXPECT_EQ(stored.compressed.m_Triangles.m_NumItems, 0u);
        EXPECT_TRUE(stored.compressed.m_UV.m_Data.empty());
        EXPECT_EQ(stored.compressed.m_UVInfo, 0u);
        LogCapture log;
        Mesh* loaded = Reload(mesh, typeTrees);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        EXPECT_STREQ(loaded->GetName(), "Hull");
        ExpectSameGeometry(*reference, *loaded);
        EXPECT_EQ(loaded->GetSharedData().m_BindPose[1].Get(0, 3), 5.0f);
        EXPECT_STREQ(loaded->GetBlendShapes().channels[0].name.c_str(), "Lift");
        EXPECT_NE(loaded->GetRenderID(), 0u);
        EXPECT_NE(loaded->GetRenderingData().m_Streams[0].buffer, nullptr);
        DestroySingleObject(reference);
    }
}

TEST_F(MeshStoredTest, CompressedMeshIsWrittenWithoutRawDataAndReadAtItsBitBudget)
{
    Mesh* reference = NewFullMesh(2);
    Mesh* mesh = NewFullMesh(2);
    const StoredFields stored = ReadStoredFields(*mesh);
    EXPECT_TRUE(stored.indexBuffer.empty());
    EXPECT_TRUE(stored.skin.empty());
    EXPECT_EQ(stored.vertexData.m_VertexCount, 0u);
    EXPECT_EQ(stored.compressed.m_Vertices.m_BitSize, 16);
    EXPECT_EQ(stored.compressed.m_Normals.m_BitSize, 8);
    EXPECT_EQ(stored.compressed.m_UV.m_BitSize, 12); // 10 + 2 for the range of 4
    EXPECT_EQ(stored.compressed.m_Triangles.m_NumItems, 6u);

    for (bool typeTrees : {false, true}) {
        Mesh* copy = NewFullMesh(2);
        Mesh* loaded = Reload(typeTrees ? copy : mesh, typeTrees);
        if (!typeTrees)
            DestroySingleObject(copy);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetVertexCount(), 4u);
        EXPECT_TRUE(SameBytes(loaded->GetSharedData().m_IndexBuffer, reference->GetSharedData().m_IndexBuffer));
        std::vector<Vector3f> a(4), b(4);
        reference->GetVertices(a.data());
        loaded->GetVertices(b.data());
        std::vector<float> uvA(8), uvB(8);
        reference->GetUVs(0, uvA.data(), 2);
        loaded->GetUVs(0, uvB.data(), 2);
        for (int v = 0; v < 4; ++v) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[v][k], b[v][k], 3.0 / 65535);
            EXPECT_NEAR(uvA[2 * v], uvB[2 * v], 4.0 / 4095);
        }
        const ChannelPointer n = loaded->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat32, 3);
        ASSERT_NE(n.pointer, nullptr);
        const float* normal = reinterpret_cast<const float*>(n.pointer + n.stride);
        EXPECT_NEAR(normal[0], 0.6f, 2.0 / 255);
        EXPECT_NEAR(normal[2], 0.8f, 0.02);
        std::vector<ColorRGBA32> colors(4);
        loaded->GetColors32(colors.data());
        EXPECT_NEAR(colors[2].a, 128, 255.0 / 63); // six colour bits at level 2
        EXPECT_EQ(loaded->GetSharedData().m_Skin[1].boneIndex[0], 1);
        EXPECT_EQ(loaded->GetSharedData().m_Skin[1].weight[0], 1.0f);
    }
    DestroySingleObject(reference);
}

TEST_F(MeshStoredTest, CloningACompressedMeshCopiesItsRawData)
{
    Mesh* source = NewFullMesh(3);
    Mesh* clone = NewMesh();
    CopySerialized(*source, *clone);
    ExpectSameGeometry(*source, *clone);
    DestroySingleObject(source);
    DestroySingleObject(clone);
}

TEST_F(MeshStoredTest, OtherByteOrderGivesNativeIndicesAndComponents)
{
    for (bool typeTrees : {false, true}) {
        Mesh* reference = NewFullMesh(0);
        Mesh* mesh = NewFullMesh(0);
        // What a big-endian writer stores: the index and vertex bytes in its own order.
        mesh->SwapIndexByteOrder();
        mesh->GetSharedDataForWrite().m_VertexData.SwapByteOrder();
        LogCapture log;
        Mesh* loaded = Reload(mesh, typeTrees, true);
        ASSERT_NE(loaded, nullptr);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        ExpectSameGeometry(*reference, *loaded);
        EXPECT_EQ(loaded->GetSubMesh(1).firstByte, 6u);
        DestroySingleObject(reference);
    }
}

// A stored mesh of version 5 with version-1 submeshes.
struct LegacySubMesh
{
    uint32_t firstByte = 0, indexCount = 4, firstVertex = 0, vertexCount = 4;
    AABB localAABB;
    uint32_t isTriStrip = 0;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
        transfer.Transfer(isTriStrip, "isTriStrip");
    }
};

struct LegacyMesh
{
    EngineString m_Name{"Old"};
    dynamic_array<LegacySubMesh> m_SubMeshes{kMemLabelTempAlloc};
    dynamic_array<uint8_t> m_IndexBuffer{kMemLabelTempAlloc};
    dynamic_array<BoneInfluence> m_Skin{kMemLabelTempAlloc};
    dynamic_array<Vector3f> m_Vertices{kMemLabelTempAlloc};
    dynamic_array<Vector2f> m_UV{kMemLabelTempAlloc};
    static const char* GetTypeString() { return "Mesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(5);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        transfer.Transfer(m_IndexBuffer, "m_IndexBuffer");
        transfer.Align();
        transfer.Transfer(m_Skin, "m_Skin");
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
    }
};

TEST_F(MeshStoredTest, OlderStoredFormsAreRead)
{
    for (uint32_t isTriStrip : {0u, 1u}) {
        LegacyMesh layout;
        LegacySubMesh sub;
        sub.isTriStrip = isTriStrip;
        layout.m_SubMeshes.push_back(sub);
        const uint16_t indices[4] = {0, 1, 2, 3};
        layout.m_IndexBuffer.AssignRange(reinterpret_cast<const uint8_t*>(indices),
                                         reinterpret_cast<const uint8_t*>(indices + 4));
        for (int v = 0; v < 4; ++v)
            layout.m_Vertices.push_back(Vector3f(static_cast<float>(v), 0, 0));
        for (int v = 0; v < 3; ++v)
            layout.m_UV.push_back(Vector2f(0.5f, static_cast<float>(v)));
        TypeTree tree(kMemLabelTempAlloc);
        GenerateLayoutTree(layout, tree);
        const dynamic_array<uint8_t> data = WriteLayout(layout);

        Mesh* mesh = NewMesh();
        LogCapture log;
        ReadChecked(*mesh, tree, data);
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        EXPECT_STREQ(mesh->GetName(), "Old");
        ASSERT_EQ(mesh->GetVertexCount(), 4u);
        EXPECT_EQ(mesh->GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
        std::vector<Vector3f> positions(4);
        mesh->GetVertices(positions.data());
        EXPECT_EQ(positions[3].x, 3.0f);
        std::vector<float> uv(8);
        mesh->GetUVs(0, uv.data(), 2);
        EXPECT_EQ(uv[5], 2.0f);
        EXPECT_EQ(uv[7], 0.0f); // the fourth vertex keeps what the layout rebuild gave it
        EXPECT_EQ(mesh->GetSubMesh(0).topology, static_cast<int32_t>(isTriStrip));
        DestroySingleObject(mesh);
    }
}

TEST_F(MeshStoredTest, DamagedStoredMeshesLoadEmptyWithOneError)
{
    struct Case
    {
        const char* name;
        std::function<void(Mesh&)> damage;
    };
    const std::vector<Case> cases = {
        {"odd index byte count", [](Mesh& m) { m.GetSharedDataForWrite().m_IndexBuffer.push_back(0); }},
        {"odd first byte", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].firstByte = 5; }},
        {"indices past the buffer", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].indexCount = 40; }},
        {"index past the vertices", [](Mesh& m) { m.GetSharedDataForWrite().m_IndexBuffer[2] = 9; }},
        {"vertex range", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[0].vertexCount = 9; }},
        {"skin size", [](Mesh& m) { m.GetSharedDataForWrite().m_Skin.resize(3); }},
        {"shape past vertices", [](Mesh& m) { m.GetBlendShapesForWrite().shapes[0].vertexCount = 2; }},
        {"shape vertex index", [](Mesh& m) { m.GetBlendShapesForWrite().vertices[0].index = 4; }},
        {"channel frames", [](Mesh& m) { m.GetBlendShapesForWrite().channels[0].frameCount = 2; }},
        {"weights beyond the full weights", [](Mesh& m) { m.GetBlendShapesForWrite().fullWeights.clear(); }},
    };
    for (const Case& c : cases) {
        for (bool typeTrees : {false, true}) {
            Mesh* mesh = NewFullMesh(0);
            mesh->SetIsReadable(false);
            c.damage(*mesh);
            LogCapture log;
            Mesh* loaded = Reload(mesh, typeTrees);
            ASSERT_NE(loaded, nullptr) << c.name;
            ASSERT_EQ(log.messages.size(), 1u) << c.name;
            EXPECT_NE(log.messages[0].find("Mesh 'Hull' has damaged data ("), std::string::npos) << log.messages[0];
            EXPECT_NE(log.messages[0].find(") and is loaded empty"), std::string::npos);
            EXPECT_EQ(loaded->GetVertexCount(), 0u) << c.name;
            EXPECT_EQ(loaded->GetSubMeshCount(), 1u);
            EXPECT_EQ(loaded->GetSubMesh(0).indexCount, 0u);
            EXPECT_TRUE(loaded->GetSharedData().m_Skin.empty());
            EXPECT_TRUE(loaded->GetBlendShapes().vertices.empty());
            EXPECT_FALSE(loaded->GetIsReadable()) << "flags stay as read";
        }
    }
}

// A stored mesh that is not readable, loaded through the persistent manager while no device
// exists (a "batchmode" run, a tool loading files): its awake uploads nothing and keeps its
// vertices and indices, dirty, and the renderers' upload sends them once a device exists.
// With a device the awake uploads them and drops them.
TEST_F(MeshStoredTest, AMeshAwokenWithoutADeviceKeepsItsDataForALaterUpload)
{
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "with a device" : "without a device");
        Mesh* mesh = NewMesh();
        mesh->SetName("Plate");
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        ASSERT_TRUE(mesh->SetTriangles(indices, 6, 0, 0, Mesh::kIndices16Bit));
        mesh->SetIsReadable(false);
        SetGfxDevice(device ? &m_Device : nullptr);
        Mesh* loaded = Reload(mesh, true);
        SetGfxDevice(&m_Device);
        ASSERT_NE(loaded, nullptr);
        const uint8_t kGpuDirty = Mesh::kVerticesDirty | Mesh::kIndicesDirty;
        if (device) {
            EXPECT_NE(loaded->GetRenderingData().m_Streams[0].buffer, nullptr);
            EXPECT_EQ(loaded->GetStateFlags() & kGpuDirty, 0);
            EXPECT_EQ(loaded->GetVertexCount(), 0u);
            continue;
        }
        EXPECT_EQ(loaded->GetRenderingData().m_Streams[0].buffer, nullptr);
        EXPECT_EQ(loaded->GetStateFlags() & kGpuDirty, kGpuDirty);
        EXPECT_EQ(loaded->GetVertexCount(), 4u);
        EXPECT_EQ(loaded->GetSharedData().m_IndexBuffer.size(), sizeof(indices));
        loaded->UploadIfDirty();
        EXPECT_NE(loaded->GetRenderingData().m_Streams[0].buffer, nullptr);
        EXPECT_NE(loaded->GetRenderingData().m_IndexBuffer, nullptr);
        EXPECT_EQ(loaded->GetStateFlags() & kGpuDirty, 0);
    }
}

// The mesh's type tree: every top-level field carries meta flag 1 (the name and the raw
// geometry fields too), every "Vector3f" node and its components 0x200000, no other node.
TEST(MeshTypeTree, TopLevelFieldsCarryFlag1AndVector3fNodesTheFlowFlag)
{
    Mesh* mesh = NewMesh();
    TypeTree tree(kMemLabelTempAlloc);
    GenerateTypeTree(*mesh, tree);
    int topLevel = 0;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.Next()) {
        EXPECT_EQ(1u, field.GetNode().m_MetaFlag & 1u) << field.Name();
        ++topLevel;
    }
    EXPECT_GT(topLevel, 10);
    int vectors = 0;
    for (uint32_t i = 1; i < tree.GetNodeCount(); ++i) {
        const TypeTreeIterator node(&tree, i);
        const bool vector = std::string(node.Type()) == "Vector3f";
        const bool component = !vector && std::string(node.Parent().Type()) == "Vector3f";
        vectors += vector ? 1 : 0;
        EXPECT_EQ(vector || component, (node.GetNode().m_MetaFlag & 0x200000u) != 0)
            << node.Name() << " " << node.Type();
    }
    EXPECT_GE(vectors, 2) << "the bounds' centre and extent";
    DestroySingleObject(mesh);
}

} // namespace
