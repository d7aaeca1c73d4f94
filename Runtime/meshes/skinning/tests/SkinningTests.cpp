// Skinning on the CPU: blend-shape weights and frames, bone influences checked against the
// bind poses, unresolved bones, the general kernels for layouts the four-wide ones do not
// take, and the last vertex of exactly sized buffers; the renderers' list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/meshes/skinning/SkinMesh.h"
#include "Runtime/meshes/skinning/SkinningKernels.h"
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/physics/tests/NullPhysics.h"
#include "Runtime/testing/LogCapture.h"

namespace {

class SkinningTest : public RecordingSkinningTest
{
protected:
    // Skins into the renderer's CPU copy as the cloth pass does, without an output buffer;
    // the copy's floats, empty when nothing was prepared.
    std::vector<float> SkinToCopy(SkinnedMeshRenderer& renderer)
    {
        SkinMeshInfo* info = SkinnedMeshRenderer::PrepareSkin(
            renderer, SkinnedMeshRenderer::kPrepareNoOutputBuffer | SkinnedMeshRenderer::kPrepareCPUCopy, nullptr);
        if (info == nullptr)
            return {};
        SkinMesh(*info);
        SkinMeshInfo::Free(info);
        const dynamic_array<uint8_t>& bytes = renderer.GetCPUVertices();
        std::vector<float> floats(bytes.size() / 4);
        std::memcpy(floats.data(), bytes.data(), floats.size() * 4);
        return floats;
    }
};

TEST_F(SkinningTest, BlendShapeWeightsApplyTheirFramesAndSkipVerticesPastTheMesh)
{
    // One channel; frames of full weights as listed, frame k moving vertex 0 by (0, 0, k + 1)
    // and its normal by (k + 1, 0, 0), and vertex index 3 (past the 3 vertices).
    struct Case
    {
        const char* name;
        std::vector<float> fullWeights;
        float weight;
        float expectedZ;
    } cases[] = {
        {"below the threshold", {1.0f}, 0.00005f, 0.0f},
        {"twice the only frame", {1.0f}, 2.0f, 1.0f},
        {"half of the first frame", {50.0f, 100.0f}, 25.0f, 0.5f},
        {"between frames 1 and 2", {50.0f, 100.0f}, 75.0f, 0.5f * 1.0f + 0.5f * 2.0f},
        {"on frame 2", {50.0f, 100.0f}, 100.0f, 2.0f},
        {"above the last frame", {50.0f, 100.0f}, 150.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh& mesh = m_Objects.NewMesh(3, kPositionBit | kNormalBit);
        SkinningObjects::Write(mesh, kShaderChannelVertex, {0, 0, 0, 1, 0, 0, 0, 1, 0}, 3);
        SkinningObjects::Write(mesh, kShaderChannelNormal, {0, 1, 0, 0, 1, 0, 0, 1, 0}, 3);
        BlendShapeData& shapes = mesh.GetBlendShapesForWrite();
        MeshBlendShapeChannel channel;
        channel.frameCount = static_cast<int32_t>(c.fullWeights.size());
        shapes.channels.push_back(channel);
        for (size_t k = 0; k < c.fullWeights.size(); ++k) {
            const float d = static_cast<float>(k + 1);
            MeshBlendShape shape;
            shape.firstVertex = static_cast<uint32_t>(shapes.vertices.size());
            shape.vertexCount = 2;
            shape.hasNormals = true;
            shapes.shapes.push_back(shape);
            shapes.fullWeights.push_back(c.fullWeights[k]);
            BlendShapeVertex moved;
            moved.vertex = Vector3f(0, 0, d);
            moved.normal = Vector3f(d, 0, 0);
            BlendShapeVertex beyond = moved;
            beyond.index = 3;
            shapes.vertices.push_back(moved);
            shapes.vertices.push_back(beyond);
        }
        SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
        renderer.SetBlendShapeWeight(0, c.weight);
        const std::vector<float> out = SkinToCopy(renderer);
        ASSERT_EQ(18u, out.size());
        EXPECT_NEAR(c.expectedZ, out[2], 1e-6f) << "vertex 0 position z";
        EXPECT_NEAR(c.expectedZ, out[3], 1e-6f) << "vertex 0 normal x";
        EXPECT_EQ((std::vector<float>{1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0}),
                  std::vector<float>(out.begin() + 6, out.end()))
            << "the other vertices stay";
    }
}

TEST_F(SkinningTest, BindPosesWithoutMatchingHashesSkinNothingThroughTheAnimator)
{
    Mesh& mesh = m_Objects.NewMesh(3, kPositionBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 3);
    const std::vector<Matrix4x4f> poses(10, TranslationMatrix(100, 0, 0));
    mesh.SetBindPoses(poses.data(), 10);
    const std::vector<uint32_t> hashes = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    mesh.SetBoneNameHashes(hashes.data(), 9);
    std::vector<BoneInfluence> skin(3);
    for (BoneInfluence& influence : skin)
        influence.weight[0] = 1.0f;
    mesh.SetBoneWeights(skin.data(), 3);
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);

    LogCapture log;
    const std::vector<float> out = SkinToCopy(renderer);
    EXPECT_TRUE(log.Contains("Bones do not match bindpose."));
    EXPECT_FALSE(renderer.HasAnimatorBinding());
    EXPECT_EQ((std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8, 9}), out) << "copied, not skinned";
}

TEST_F(SkinningTest, InfluencesPastTheBonesGiveNoInfoAndAnUnresolvedBoneIsIdentity)
{
    Mesh& mesh = m_Objects.NewMesh(2, kPositionBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {1, 0, 0, 0, 1, 0}, 3);
    const Matrix4x4f poses[2];
    mesh.SetBindPoses(poses, 2);
    BoneInfluence skin[2];
    skin[0].weight[0] = skin[1].weight[0] = 1.0f;
    skin[0].boneIndex[0] = 0;
    skin[1].boneIndex[0] = 1;
    mesh.SetBoneWeights(skin, 2);
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    renderer.SetQuality(1);
    GameObject& bone = m_Objects.NewObject("Bone", Vector3f(5, 0, 0));
    const int32_t bones[2] = {bone.GetTransform()->GetInstanceID(), 0};
    renderer.SetBones(bones, 2);
    EXPECT_EQ((std::vector<float>{6, 0, 0, 0, 1, 0}), SkinToCopy(renderer)) << "bone 1 is unresolved";
    SkinMeshInfo* sampling = SkinnedMeshRenderer::PrepareSkinForSampling(renderer, TranslationMatrix(0, 1, 0));
    ASSERT_NE(nullptr, sampling);
    EXPECT_EQ(2, sampling->boneCount);
    EXPECT_EQ(5.0f, sampling->skinMatrices[0].Get(0, 3));
    EXPECT_EQ(1.0f, sampling->skinMatrices[0].Get(1, 3));
    EXPECT_EQ(1.0f, sampling->skinMatrices[1].Get(1, 3)) << "identity bone in the root's frame";
    SkinMeshInfo::Free(sampling);

    skin[1].boneIndex[0] = 2;
    mesh.SetBoneWeights(skin, 2);
    LogCapture log;
    EXPECT_EQ(nullptr,
              SkinnedMeshRenderer::PrepareSkin(renderer, SkinnedMeshRenderer::kPrepareNoOutputBuffer, nullptr));
    EXPECT_TRUE(log.Contains("Bone influences do not match bones."));
}

// The matrices and influences of the kernel checks: bone b rotates by 0.3 b about z and
// moves by (b, 2b, -b); vertex v blends bones v % 3 and (v + 1) % 3.
struct KernelInputs
{
    Matrix4x4f bones[3];
    std::vector<uint32_t> one;
    std::vector<float> two;  // {w0, w1, i0, i1} as floats and bits
    std::vector<float> four; // {4 weights, 4 indices}
    const void* Influences(int bonesPerVertex) const
    {
        return bonesPerVertex == 1   ? static_cast<const void*>(one.data())
               : bonesPerVertex == 2 ? static_cast<const void*>(two.data())
                                     : four.data();
    }
};

KernelInputs MakeKernelInputs(int vertices)
{
    KernelInputs in;
    for (int b = 0; b < 3; ++b) {
        const float a = 0.3f * static_cast<float>(b);
        Matrix4x4f& m = in.bones[b];
        m.Get(0, 0) = std::cos(a), m.Get(0, 1) = -std::sin(a);
        m.Get(1, 0) = std::sin(a), m.Get(1, 1) = std::cos(a);
        m.Get(0, 3) = static_cast<float>(b), m.Get(1, 3) = 2.0f * b, m.Get(2, 3) = -1.0f * b;
    }
    auto bits = [](uint32_t i) {
        float f;
        std::memcpy(&f, &i, 4);
        return f;
    };
    for (int v = 0; v < vertices; ++v) {
        const uint32_t i0 = static_cast<uint32_t>(v % 3), i1 = static_cast<uint32_t>((v + 1) % 3);
        in.one.push_back(i0);
        in.two.insert(in.two.end(), {0.75f, 0.25f, bits(i0), bits(i1)});
        in.four.insert(in.four.end(), {0.5f, 0.25f, 0.25f, 0.0f, bits(i0), bits(i1), bits(2), bits(0)});
    }
    return in;
}

TEST_F(SkinningTest, TheLastVertexOfExactlySizedBuffersIsSkinnedInsideThemAndBothKernelsAgree)
{
    // {stride, normal offset or -1, tangent offset or -1}: the packed layouts, then
    // tangents without normals and a stride with bytes after the channels.
    struct Layout
    {
        int stride, normal, tangent;
    } layouts[] = {{12, -1, -1}, {24, 12, -1}, {40, 12, 24}, {28, -1, 12}, {48, 12, 24}};
    const int kVertices = 7;
    const KernelInputs in = MakeKernelInputs(kVertices);
    for (const Layout& layout : layouts) {
        for (int bonesPerVertex : {1, 2, 4}) {
            SCOPED_TRACE(testing::Message() << "stride " << layout.stride << ", " << bonesPerVertex << " bones");
            const size_t bytes = static_cast<size_t>(kVertices * layout.stride);
            // Heap blocks of exactly the stream's size, so that the address sanitizer sees
            // any access past the last vertex.
            std::unique_ptr<float[]> source(new float[bytes / 4]);
            for (size_t i = 0; i < bytes / 4; ++i)
                source[i] = 0.125f * static_cast<float>(i % 17) - 1.0f;
            std::unique_ptr<float[]> fast(new float[bytes / 4]);
            std::unique_ptr<float[]> general(new float[bytes / 4]);
            const uint8_t* src = reinterpret_cast<const uint8_t*>(source.get());
            SkinVertexStream(in.bones, bonesPerVertex, in.Influences(bonesPerVertex), src,
                             reinterpret_cast<uint8_t*>(fast.get()), kVertices, layout.stride, layout.normal >= 0,
                             layout.normal, layout.tangent >= 0, layout.tangent);
            SkinVertexStreamGeneral(in.bones, bonesPerVertex, in.Influences(bonesPerVertex), src,
                                    reinterpret_cast<uint8_t*>(general.get()), kVertices, layout.stride,
                                    layout.normal >= 0, layout.normal, layout.tangent >= 0, layout.tangent);
            for (size_t i = 0; i < bytes / 4; ++i)
                ASSERT_NEAR(fast[i], general[i], 1e-5f) << "float " << i;
            // The last vertex by hand: its position and, when present, tangent xyz and w.
            const int last = kVertices - 1;
            const float* p = source.get() + last * layout.stride / 4;
            Matrix4x4f m;
            for (int e = 0; e < 16; ++e)
                m.m_Data[e] = 0.0f;
            for (int k = 0; k < bonesPerVertex; ++k) {
                const float w = bonesPerVertex == 1   ? 1.0f
                                : bonesPerVertex == 2 ? in.two[static_cast<size_t>(last * 4 + k)]
                                                      : in.four[static_cast<size_t>(last * 8 + k)];
                uint32_t index;
                std::memcpy(&index,
                            bonesPerVertex == 1 ? static_cast<const void*>(&in.one[static_cast<size_t>(last)])
                            : bonesPerVertex == 2
                                ? static_cast<const void*>(&in.two[static_cast<size_t>(last * 4 + 2 + k)])
                                : static_cast<const void*>(&in.four[static_cast<size_t>(last * 8 + 4 + k)]),
                            4);
                for (int e = 0; e < 16; ++e)
                    m.m_Data[e] += w * in.bones[index].m_Data[e];
            }
            const float* out = general.get() + last * layout.stride / 4;
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3), out[r], 1e-5f);
            if (layout.tangent >= 0) {
                const float* t = p + layout.tangent / 4;
                for (int r = 0; r < 3; ++r)
                    EXPECT_NEAR(m.Get(r, 0) * t[0] + m.Get(r, 1) * t[1] + m.Get(r, 2) * t[2],
                                out[layout.tangent / 4 + r], 1e-5f);
                EXPECT_EQ(t[3], out[layout.tangent / 4 + 3]) << "tangent w kept";
            }
            if (layout.stride == 48) {
                EXPECT_EQ(p[10], out[10]) << "bytes after the channels kept";
            }
        }
    }
}

TEST_F(SkinningTest, TangentsWithoutNormalsAreSkinnedThroughTheRenderer)
{
    Mesh& mesh = m_Objects.NewMesh(3, kPositionBit | kTangentBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3);
    SkinningObjects::Write(mesh, kShaderChannelTangent, {1, 0, 0, -1, 1, 0, 0, 1, 0, 1, 0, -1}, 4);
    SkinningObjects::SkinToOneBone(mesh);
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    renderer.SetQuality(4);
    GameObject& bone = m_Objects.NewObject("Bone", Vector3f(0, 0, 10));
    bone.GetTransform()->SetRotation(Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f))); // 90 degrees about z
    const int32_t bones[1] = {bone.GetTransform()->GetInstanceID()};
    renderer.SetBones(bones, 1);
    const std::vector<float> out = SkinToCopy(renderer);
    const std::vector<float> expected = {0, 1, 10, 0, 1, 0, -1, -1, 0, 10, 0, 1, 0, 1, 0, 0, 11, -1, 0, 0, -1};
    ASSERT_EQ(expected.size(), out.size());
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR(expected[i], out[i], 1e-5f) << i;
}

TEST_F(SkinningTest, RenderersJoinAndLeaveTheListOnceAndLeaveWhenDestroyed)
{
    Mesh& mesh = m_Objects.NewMesh(3, kPositionBit);
    SkinnedMeshRenderer& a = m_Objects.NewRenderer(mesh);
    SkinnedMeshRenderer& b = m_Objects.NewRenderer(mesh);
    const size_t before = SkinnedMeshRenderer::GetSkinnedListSize();
    a.SetInSkinnedList(true);
    a.SetInSkinnedList(true);
    b.SetInSkinnedList(true);
    EXPECT_EQ(before + 2, SkinnedMeshRenderer::GetSkinnedListSize());
    a.SetInSkinnedList(false);
    EXPECT_FALSE(a.IsInSkinnedList());
    EXPECT_TRUE(b.IsInSkinnedList());
    dynamic_array<SkinnedMeshRenderer*> listed(kMemLabelTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true, &listed);
    EXPECT_EQ(before + 1, listed.size());
    EXPECT_EQ(&b, listed[listed.size() - 1]);
    m_Objects.Clear();
    EXPECT_EQ(before, SkinnedMeshRenderer::GetSkinnedListSize());
}

// A physics module that keeps what its cloth was handed.
class ClothRecorder : public NullPhysics
{
public:
    void SetClothSkinnedVertices(Cloth& cloth, Vector3f* positions, Vector3f* normals, const void* tangents, int stride,
                                 bool) override
    {
        this->cloth = &cloth;
        first = positions[0];
        hasNormals = normals != nullptr;
        hasTangents = tangents != nullptr;
        this->stride = stride;
    }

    Cloth* cloth = nullptr;
    Vector3f first;
    bool hasNormals = false, hasTangents = false;
    int stride = 0;
};

TEST_F(SkinningTest, TheClothPassHandsRotatedAndScaledVerticesToTheClothAndUploadsThem)
{
    Mesh& mesh = m_Objects.NewMesh(2, kPositionBit | kNormalBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {1, 0, 0, 0, 1, 0}, 3);
    SkinningObjects::Write(mesh, kShaderChannelNormal, {0, 0, 1, 0, 0, 1}, 3);
    SkinnedMeshRenderer& clothed = m_Objects.NewRenderer(mesh);
    clothed.GetGameObject().GetTransform()->SetPosition(Vector3f(10, 0, 0));
    clothed.GetGameObject().GetTransform()->SetLocalScale(Vector3f(2, 2, 2));
    // A cloth without a kit cloth: the pass only hands it the vertices and reads its bounds.
    Cloth cloth(nullptr, 0);
    clothed.SetCloth(&cloth);
    clothed.SetInSkinnedList(true);
    ClothRecorder physics;
    IPhysics* previous = GetPhysicsInterface();
    SetPhysicsInterface(&physics);

    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    EXPECT_EQ(nullptr, clothed.GetOutputBuffer()) << "the render pass leaves cloth to its own pass";
    dynamic_array<SkinnedMeshRenderer*> listed(kMemLabelTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false, &listed);
    SetPhysicsInterface(previous);
    EXPECT_EQ(&cloth, physics.cloth);
    EXPECT_EQ(2.0f, physics.first.x) << "rotation and scale, no translation";
    EXPECT_TRUE(physics.hasNormals);
    EXPECT_FALSE(physics.hasTangents);
    EXPECT_EQ(24, physics.stride);

    SkinnedMeshRenderer::UploadClothResults(listed);
    const std::vector<uint8_t>* uploaded = GfxDeviceNull::GetBufferData(clothed.GetOutputBuffer());
    ASSERT_NE(nullptr, uploaded);
    const dynamic_array<uint8_t>& copy = clothed.GetCPUVertices();
    EXPECT_EQ(std::vector<uint8_t>(copy.begin(), copy.end()), *uploaded);
    EXPECT_NEAR(-5.0f, clothed.GetSkinnedLocalBounds().m_Center.x, 1e-5f)
        << "the cloth's bounds (at the origin without a kit cloth) in the root's frame";
}

TEST_F(SkinningTest, TheRenderPassSkinsOnJobsIntoTheOutputBuffer)
{
    Mesh& mesh = m_Objects.NewMesh(2, kPositionBit);
    SkinningObjects::Write(mesh, kShaderChannelVertex, {1, 0, 0, 0, 1, 0}, 3);
    const Matrix4x4f poses[1];
    mesh.SetBindPoses(poses, 1);
    BoneInfluence skin[2];
    skin[0].weight[0] = skin[1].weight[0] = 1.0f;
    mesh.SetBoneWeights(skin, 2);
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    GameObject& bone = m_Objects.NewObject("Bone", Vector3f(0, 0, 3));
    const int32_t bones[1] = {bone.GetTransform()->GetInstanceID()};
    renderer.SetBones(bones, 1);
    renderer.SetInSkinnedList(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(true);
    renderer.FinishOutputWrite();
    const std::vector<uint8_t>* written = GfxDeviceNull::GetBufferData(renderer.GetOutputBuffer());
    ASSERT_NE(nullptr, written);
    ASSERT_EQ(24u, written->size());
    std::vector<float> floats(6);
    std::memcpy(floats.data(), written->data(), 24);
    EXPECT_EQ((std::vector<float>{1, 0, 3, 0, 1, 3}), floats);
    EXPECT_EQ(1, renderer.GetOutputBuffer()->GetUsageMode()) << "the null device kind takes mode 1";
}

} // namespace
