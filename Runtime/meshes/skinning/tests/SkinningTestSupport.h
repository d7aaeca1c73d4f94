// Shared pieces of the skinning tests: the stand-in skinned renderer class, meshes built
// channel by channel in the skinned stream layout, and objects kept to the test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/transform/Transform.h"

// The skinned renderer has no class id of its own yet: the tests give it one no engine
// class uses (320 is the director player's, below the Animator).
typedef StandIn<322, Renderer::kClassID, SkinnedMeshRenderer> TestSkinnedMeshRenderer;

// Registers the stand-in with the renderer's mesh messages, as the renderer's own class
// registration does.
inline void RegisterTestSkinnedMeshRendererWithMessages()
{
    RegisterClassID(
        TestSkinnedMeshRenderer::kClassID, &TestSkinnedMeshRenderer::RegisterTypeOnce,
        [] { SkinnedMeshRenderer::RegisterMeshMessageHandlers(TestSkinnedMeshRenderer::kClassID); }, nullptr, nullptr);
}

const uint32_t kPositionBit = 1u << kShaderChannelVertex;
const uint32_t kNormalBit = 1u << kShaderChannelNormal;
const uint32_t kTangentBit = 1u << kShaderChannelTangent;

class SkinningObjects
{
public:
    ~SkinningObjects() { Clear(); }
    void Clear()
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        m_Objects.clear();
        for (int32_t id : m_Assets)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        m_Assets.clear();
    }

    // A mesh of count vertices with the channels in the skinned layout (position, normal,
    // tangent in stream 0) and one triangle.
    Mesh& NewMesh(uint32_t count, uint32_t channels)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Assets.push_back(mesh->GetInstanceID());
        mesh->ResizeVertices(count, channels, 0, kDefaultChannelFormats, kSkinnedStreamLayout);
        mesh->SetSubMeshCount(1, false);
        const uint16_t triangle[3] = {0, static_cast<uint16_t>(count > 1 ? 1 : 0),
                                      static_cast<uint16_t>(count > 2 ? 2 : 0)};
        EXPECT_TRUE(mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit));
        return *mesh;
    }
    // Writes the floats of one vertex channel (components per vertex as the channel has).
    static void Write(Mesh& mesh, int channel, const std::vector<float>& values, int components)
    {
        const ChannelPointer p = mesh.GetVertexData().GetChannelPointer(channel, 0);
        ASSERT_NE(nullptr, p.pointer);
        for (size_t v = 0; v < values.size() / static_cast<size_t>(components); ++v)
            std::memcpy(p.pointer + v * p.stride, &values[v * static_cast<size_t>(components)],
                        sizeof(float) * static_cast<size_t>(components));
        mesh.SetChannelsDirty(1u << channel, false);
    }

    // One identity bind pose, every vertex of the mesh weighted wholly to it.
    static void SkinToOneBone(Mesh& mesh)
    {
        const Matrix4x4f poses[1];
        mesh.SetBindPoses(poses, 1);
        std::vector<BoneInfluence> skin(mesh.GetVertexCount());
        for (BoneInfluence& influence : skin)
            influence.weight[0] = 1.0f;
        mesh.SetBoneWeights(skin.data(), static_cast<uint32_t>(skin.size()));
    }

    GameObject& NewObject(const char* name, const Vector3f& position = Vector3f())
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        return *gameObject;
    }
    SkinnedMeshRenderer& NewRenderer(Mesh& mesh)
    {
        auto* renderer =
            static_cast<SkinnedMeshRenderer*>(AddComponent(NewObject("Skinned"), TestSkinnedMeshRenderer::kClassID));
        renderer->SetMesh(mesh.GetInstanceID());
        return *renderer;
    }

private:
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};

// Skinning tests on the recording device, with their objects.
class RecordingSkinningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        m_Objects.Clear();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    GfxDeviceRecording* m_Device = nullptr;
    SkinningObjects m_Objects;
};

inline Matrix4x4f TranslationMatrix(float x, float y, float z)
{
    Matrix4x4f m;
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}
