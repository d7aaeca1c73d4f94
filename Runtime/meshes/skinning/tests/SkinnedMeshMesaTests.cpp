// Skinning on the OpenGL ES device (Mesa) through the player loop: the same renderer is
// skinned in one frame on jobs into its output buffer and in the next by transform
// feedback, and both buffers read back alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

class SkinnedMeshOnMesa : public GLESDeviceOnMesa
{
protected:
    void TearDown() override
    {
        m_Objects.Clear();
        if (m_Settings != nullptr) {
            SetManagerInContext(ManagerContext::kPlayerSettings, nullptr);
            DestroySingleObject(m_Settings);
        }
        GLESDeviceOnMesa::TearDown();
    }
    std::vector<float> ReadFloats(GfxBuffer* buffer, size_t count)
    {
        std::vector<float> values(count, -99.0f);
        DataBufferGLES* data = buffer != nullptr ? static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer() : nullptr;
        const void* mapped = data != nullptr ? data->Map(0, count * 4, GL_MAP_READ_BIT) : nullptr;
        if (mapped != nullptr) {
            std::memcpy(values.data(), mapped, count * 4);
            data->Unmap();
        }
        return values;
    }

    // The player settings of the test (the engine start-up loads none).
    PlayerSettings& Settings()
    {
        m_Settings = static_cast<PlayerSettings*>(
            CreateObjectByClassID(PlayerSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kPlayerSettings, m_Settings);
        return *m_Settings;
    }

    SkinningObjects m_Objects;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(SkinnedMeshOnMesa, AFrameOnJobsAndAFrameByTransformFeedbackGiveTheSameVertices)
{
    Start();
    ASSERT_TRUE(GetGraphicsCapabilities().hasGPUSkinning);
    EXPECT_FALSE(GetGraphicsCapabilities().hasDynamicSkinnedBuffers);
    ASSERT_EQ(nullptr, GetPlayerSettingsIfAvailable());
    PlayerSettings* settings = &Settings();

    // 256 vertices on a 16 x 16 grid with unit normals and tangents, each blending 4 of
    // 6 bones with weights that differ per vertex.
    const uint32_t kVertices = 256;
    const int kBones = 6;
    Mesh& mesh = m_Objects.NewMesh(kVertices, kPositionBit | kNormalBit | kTangentBit);
    std::vector<float> positions, normals, tangents;
    std::vector<BoneInfluence> skin(kVertices);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float x = static_cast<float>(v % 16) * 0.25f - 2.0f, y = static_cast<float>(v / 16) * 0.25f - 2.0f;
        positions.insert(positions.end(), {x, y, 0.1f * x * y});
        const float a = 0.05f * static_cast<float>(v);
        normals.insert(normals.end(), {std::sin(a) * 0.6f, std::cos(a) * 0.6f, 0.8f});
        tangents.insert(tangents.end(), {std::cos(a), -std::sin(a), 0.0f, v % 2 == 0 ? 1.0f : -1.0f});
        const float w0 = 0.4f + 0.002f * static_cast<float>(v % 50), w1 = 0.3f, w2 = 0.2f;
        BoneInfluence& influence = skin[v];
        influence.weight[0] = w0, influence.weight[1] = w1, influence.weight[2] = w2;
        influence.weight[3] = 1.0f - w0 - w1 - w2;
        for (int k = 0; k < 4; ++k)
            influence.boneIndex[k] = static_cast<int32_t>((v + static_cast<uint32_t>(k) * 2) % kBones);
    }
    SkinningObjects::Write(mesh, kShaderChannelVertex, positions, 3);
    SkinningObjects::Write(mesh, kShaderChannelNormal, normals, 3);
    SkinningObjects::Write(mesh, kShaderChannelTangent, tangents, 4);
    std::vector<Matrix4x4f> poses;
    for (int b = 0; b < kBones; ++b)
        poses.push_back(TranslationMatrix(-0.5f * b, 0.25f * b, 0.0f));
    mesh.SetBindPoses(poses.data(), kBones);
    mesh.SetBoneWeights(skin.data(), kVertices);
    ASSERT_EQ(40u, mesh.GetVertexData().GetStream(0).stride);

    // One shared rotation keeps the blended normals unit length, as the GPU program writes
    // them; the translations differ per bone.
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    renderer.SetQuality(4);
    std::vector<int32_t> bones;
    for (int b = 0; b < kBones; ++b) {
        GameObject& bone = m_Objects.NewObject("Bone", Vector3f(static_cast<float>(b), 1.0f - b, 0.5f * b));
        bone.GetTransform()->SetRotation(Quaternionf(0.0f, std::sin(0.4f), 0.0f, std::cos(0.4f)));
        bones.push_back(bone.GetTransform()->GetInstanceID());
    }
    renderer.SetBones(bones.data(), bones.size());
    renderer.SetInSkinnedList(true);
    ASSERT_NE(nullptr, renderer.GetPoseBuffer());

    const size_t kFloats = kVertices * 10;
    settings->m_GPUSkinning = false;
    PlayerLoop();
    renderer.FinishOutputWrite();
    ASSERT_NE(nullptr, renderer.GetOutputBuffer());
    EXPECT_EQ(1, renderer.GetOutputBuffer()->GetUsageMode()) << "job-written, without the dynamic-buffer flag";
    const std::vector<float> onJobs = ReadFloats(renderer.GetOutputBuffer(), kFloats);

    settings->m_GPUSkinning = true;
    PlayerLoop();
    EXPECT_EQ(3, renderer.GetOutputBuffer()->GetUsageMode()) << "transform feedback";
    const std::vector<float> onGPU = ReadFloats(renderer.GetOutputBuffer(), kFloats);

    // Vertex 0 by hand: the weighted bone-world times bind-pose transforms of its position.
    Vector3f expected;
    for (int k = 0; k < 4; ++k) {
        const int b = skin[0].boneIndex[k];
        const Transform* bone = static_cast<Transform*>(Object::IDToPointer(bones[static_cast<size_t>(b)]));
        const Vector3f moved = (bone->GetLocalToWorldMatrix() * poses[static_cast<size_t>(b)])
                                   .MultiplyPoint3(Vector3f(positions[0], positions[1], positions[2]));
        expected.x += skin[0].weight[k] * moved.x;
        expected.y += skin[0].weight[k] * moved.y;
        expected.z += skin[0].weight[k] * moved.z;
    }
    EXPECT_NEAR(expected.x, onJobs[0], 1e-4f);
    EXPECT_NEAR(expected.y, onJobs[1], 1e-4f);
    EXPECT_NEAR(expected.z, onJobs[2], 1e-4f);
    for (size_t i = 0; i < kFloats; ++i)
        ASSERT_NEAR(onJobs[i], onGPU[i], 1e-4f) << "vertex " << i / 10 << ", float " << i % 10;
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

} // namespace
