#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "Runtime/meshes/CompressedMesh.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/testing/LogCapture.h"

namespace {

Mesh* NewMeshWithVertices(uint32_t vertices)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    std::vector<Vector3f> positions(vertices);
    for (uint32_t v = 0; v < vertices; ++v)
        positions[v] = Vector3f(static_cast<float>(v), 0.5f, -1.0f);
    mesh->SetVertices(positions.data(), vertices);
    return mesh;
}

std::vector<uint32_t> Unpacked(const PackedIntVector& vector)
{
    std::vector<uint32_t> out(vector.m_NumItems);
    vector.UnpackInts(out.data());
    return out;
}

TEST(PackedBitVector, FloatQuantisationAndBitBudget)
{
    PackedFloatVector equal;
    const float same[3] = {2.5f, 2.5f, 2.5f};
    equal.PackFloats(same, 1, 4, 3, 8, false);
    EXPECT_EQ(equal.m_BitSize, 0);
    EXPECT_TRUE(equal.m_Data.empty());
    float out[3] = {};
    equal.UnpackFloats(out, 1, 4, 0, -1);
    EXPECT_EQ(out[2], 2.5f);

    PackedFloatVector none;
    none.PackFloats(nullptr, 3, 12, 0, 16, false);
    EXPECT_EQ(none.m_NumItems, 0u);
    EXPECT_EQ(none.m_Start, INFINITY);
    EXPECT_EQ(none.m_Range, -INFINITY);
    EXPECT_EQ(none.m_BitSize, 16);

    PackedFloatVector rounded;
    const float values[3] = {0.0f, 1.4f, 3.0f};
    rounded.PackFloats(values, 1, 4, 3, 2, false);
    rounded.UnpackFloats(out, 1, 4, 0, -1);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_EQ(out[2], 3.0f);

    struct Case
    {
        float max;
        int bits;
    };
    for (const Case& c : {Case{4.0f, 18}, Case{1.0f, 16}}) {
        PackedFloatVector uv;
        const float span[2] = {0.0f, c.max};
        uv.PackFloats(span, 2, 8, 1, GetMeshCompressionSettings(1).uvBits, true);
        EXPECT_EQ(uv.m_BitSize, c.bits) << c.max;
    }

    PackedIntVector ints;
    const uint32_t small[4] = {5, 0, 1023, 7};
    ints.PackInts(small, 4);
    EXPECT_EQ(ints.m_BitSize, 10);
    EXPECT_EQ(ints.m_Data.size(), 5u);
    EXPECT_EQ(Unpacked(ints), std::vector<uint32_t>({5, 0, 1023, 7}));
}

TEST(CompressedMesh, SkinWeightsInThirtyFirsts)
{
    struct Case
    {
        std::vector<float> weights;
        std::vector<uint32_t> stored;
        std::vector<uint32_t> bones;
        std::vector<float> decoded;
    };
    const std::vector<Case> cases = {
        {{1, 0, 0, 0}, {31}, {0}, {1, 0, 0, 0}},
        {{0.5f, 0.5f, 0, 0}, {15, 16}, {0, 1}, {15 / 31.0f, 16 / 31.0f, 0, 0}},
        {{0, 0, 0, 0}, {31}, {0}, {1, 0, 0, 0}},
        {{0.4f, 0.3f, 0.2f, 0.1f}, {12, 9, 6}, {0, 1, 2, 3}, {12 / 31.0f, 9 / 31.0f, 6 / 31.0f, 4 / 31.0f}},
    };
    for (const Case& c : cases) {
        Mesh* mesh = NewMeshWithVertices(1);
        BoneInfluence influence;
        for (int k = 0; k < 4; ++k) {
            influence.weight[k] = c.weights[k];
            influence.boneIndex[k] = k;
        }
        mesh->SetBoneWeights(&influence, 1);
        CompressedMesh compressed;
        compressed.Compress(*mesh, GetMeshCompressionSettings(1));
        EXPECT_EQ(Unpacked(compressed.m_Weights), c.stored);
        EXPECT_EQ(Unpacked(compressed.m_BoneIndices), c.bones);
        Mesh* decoded = NewMeshWithVertices(0);
        ASSERT_TRUE(compressed.Decompress(*decoded));
        ASSERT_EQ(decoded->GetSharedData().m_Skin.size(), 1u);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(decoded->GetSharedData().m_Skin[0].weight[k], c.decoded[k]) << k;
        DestroySingleObject(mesh);
        DestroySingleObject(decoded);
    }
}

TEST(CompressedMesh, ChannelsComeBackInTheirFormats)
{
    Mesh* mesh = NewMeshWithVertices(3);
    const ColorRGBA inside[3] = {{0, 0.5f, 1, 1}, {1, 1, 1, 1}, {0.25f, 0, 0, 0}};
    mesh->SetColors(inside, 3);
    const Vector3f normals[3] = {{0, 0, -1}, {0.6f, 0.8f, 0}, {0, 0.6f, 0.8f}};
    mesh->SetNormals(normals, 3);
    const float tangents[12] = {1, 0, 0, -1, 0, 1, 0, 1, 0, 0, 1, 1};
    mesh->SetTangents(tangents, 3);
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionSettings(1));
    Mesh* decoded = NewMeshWithVertices(0);
    ASSERT_TRUE(compressed.Decompress(*decoded));
    EXPECT_EQ(decoded->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatUNorm8);
    std::vector<ColorRGBA32> bytes(3);
    decoded->GetColors32(bytes.data());
    EXPECT_EQ(bytes[0], ColorRGBA32(0, 128, 255, 255));
    const ChannelPointer n = decoded->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat32, 3);
    EXPECT_NEAR(reinterpret_cast<const float*>(n.pointer)[2], -1.0f, 1e-6);
    const ChannelPointer t = decoded->GetChannelBegin(kShaderChannelTangent, kChannelFormatFloat32, 4);
    EXPECT_EQ(reinterpret_cast<const float*>(t.pointer)[3], -1.0f);
    EXPECT_EQ(reinterpret_cast<const float*>(t.pointer + 2 * t.stride)[3], 1.0f);

    const ColorRGBA bright[3] = {{1.5f, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    mesh->SetColors(bright, 3);
    compressed.Compress(*mesh, GetMeshCompressionSettings(1));
    ASSERT_TRUE(compressed.Decompress(*decoded));
    EXPECT_EQ(decoded->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat32);
    std::vector<ColorRGBA> floats(3);
    decoded->GetColors(floats.data());
    EXPECT_NEAR(floats[0].r, 1.5f, 0.01f);

    // A packed x, y outside the unit circle decodes to (x, y, 0) normalised.
    compressed.m_Normals.m_Start = 0.8f;
    compressed.m_Normals.m_Range = 0.0f;
    compressed.m_Normals.m_BitSize = 0;
    compressed.m_Normals.m_Data.clear();
    ASSERT_TRUE(compressed.Decompress(*decoded));
    const ChannelPointer outside = decoded->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat32, 3);
    const float* normal = reinterpret_cast<const float*>(outside.pointer);
    EXPECT_NEAR(normal[0], std::sqrt(0.5f), 1e-6);
    EXPECT_EQ(normal[2], 0.0f);
    DestroySingleObject(mesh);
    DestroySingleObject(decoded);
}

TEST(CompressedMesh, UVInfoZeroTakesOneOrTwoChannels)
{
    for (uint32_t values : {6u, 12u}) {
        CompressedMesh compressed;
        std::vector<float> positions(9, 1.0f), uv(values, 0.5f);
        compressed.m_Vertices.PackFloats(positions.data(), 3, 12, 3, 20, false);
        compressed.m_UV.PackFloats(uv.data(), values, 4, 1, 16, true);
        Mesh* decoded = NewMeshWithVertices(0);
        ASSERT_TRUE(compressed.Decompress(*decoded));
        EXPECT_TRUE(decoded->GetVertexData().HasChannel(kShaderChannelTexCoord0));
        EXPECT_EQ(decoded->GetVertexData().HasChannel(kShaderChannelTexCoord1), values == 12);
        DestroySingleObject(decoded);
    }
}

TEST(CompressedMesh, CorruptDataIsRefusedAndTheMeshKept)
{
    struct Case
    {
        const char* name;
        std::function<void(CompressedMesh&)> damage;
    };
    const std::vector<Case> cases = {
        {"7 position values", [](CompressedMesh& c) { c.m_Vertices.m_NumItems = 7; }},
        {"5 normal values", [](CompressedMesh& c) { c.m_Normals.m_NumItems = 5; }},
        {"short m_Data", [](CompressedMesh& c) { c.m_Vertices.m_Data.resize(c.m_Vertices.m_Data.size() - 1); }},
        {"bit size 40", [](CompressedMesh& c) { c.m_Triangles.m_BitSize = 40; }},
        {"short uv", [](CompressedMesh& c) { c.m_UV.m_NumItems -= 1; }},
        {"missing bone index", [](CompressedMesh& c) { c.m_BoneIndices.m_NumItems -= 1; }},
        {"weights beyond the vertices",
         [](CompressedMesh& c) {
             const uint32_t many[5] = {31, 31, 31, 31, 31};
             c.m_Weights.PackInts(many, 5);
         }},
        {"too many vertices without bits",
         [](CompressedMesh& c) {
             c.m_Vertices.m_NumItems = 3u * 70000;
             c.m_Vertices.m_BitSize = 0;
             c.m_Normals = PackedFloatVector();
             c.m_UV = PackedFloatVector();
             c.m_Weights = PackedIntVector();
         }},
    };
    Mesh* source = NewMeshWithVertices(3);
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    source->SetUVs(0, uv, 2, 3);
    const Vector3f normals[3] = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    source->SetNormals(normals, 3);
    BoneInfluence skin[3];
    source->SetBoneWeights(skin, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    source->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit);
    for (const Case& c : cases) {
        CompressedMesh compressed;
        compressed.Compress(*source, GetMeshCompressionSettings(1));
        Mesh* target = NewMeshWithVertices(2);
        ASSERT_TRUE(compressed.Decompress(*target)) << c.name;
        c.damage(compressed);
        Mesh* kept = NewMeshWithVertices(2);
        LogCapture log;
        EXPECT_FALSE(compressed.Decompress(*kept)) << c.name;
        EXPECT_TRUE(log.Contains("Corrupt compressed mesh")) << c.name;
        EXPECT_EQ(kept->GetVertexCount(), 2u) << c.name;
        EXPECT_TRUE(kept->GetSharedData().m_IndexBuffer.empty());
        DestroySingleObject(target);
        DestroySingleObject(kept);
    }
    DestroySingleObject(source);
}

} // namespace
