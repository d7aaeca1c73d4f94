// A skinned renderer whose mesh is destroyed: it forgets the mesh, so that skinning it and
// a particle system emitting from its mesh through the player loop read nothing of the
// destroyed one.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/meshes/skinning/SkinMesh.h"
#include "Runtime/meshes/skinning/tests/SkinningTestSupport.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/modules/EmissionModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

class SkinnedMeshDeletedMeshTest : public RecordingSkinningTest
{
protected:
    void SetUp() override
    {
        RecordingSkinningTest::SetUp();
        if (GetTimeManagerPtr() == nullptr) {
            m_Clock = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            SetManagerInContext(ManagerContext::kTimeManager, m_Clock);
            m_Clock->Reset();
            m_Clock->AwakeAfterLoad(0);
        }
        // The first frame keeps the clock still.
        PlayerLoop();
    }
    void TearDown() override
    {
        m_Objects.Clear();
        if (m_Clock != nullptr) {
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Clock);
        }
        RecordingSkinningTest::TearDown();
    }

    // A three-vertex triangle at z = 5, skinned by one bone.
    Mesh& SkinnedTriangle()
    {
        Mesh& mesh = m_Objects.NewMesh(3, kPositionBit);
        SkinningObjects::Write(mesh, kShaderChannelVertex, {0, 0, 5, 1, 0, 5, 0, 1, 5}, 3);
        SkinningObjects::SkinToOneBone(mesh);
        return mesh;
    }

    // The system has particles, every one at depth z.
    static void ExpectParticlesAtDepth(ParticleSystem& system, float z, const char* what)
    {
        SCOPED_TRACE(what);
        std::vector<ScriptingParticle> records(system.GetParticles().GetParticleCount());
        system.GetParticles(records.data(), static_cast<int32_t>(records.size()));
        EXPECT_FALSE(records.empty());
        for (const ScriptingParticle& r : records)
            EXPECT_NEAR(r.position.z, z, 1e-4f);
    }

    Object* m_Clock = nullptr;
};

TEST_F(SkinnedMeshDeletedMeshTest, SkinningAfterTheMeshIsDestroyedSkinsNothing)
{
    Mesh& mesh = SkinnedTriangle();
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    GameObject& bone = m_Objects.NewObject("Bone", Vector3f(0, 0, 2));
    const int32_t bones[1] = {bone.GetTransform()->GetInstanceID()};
    renderer.SetBones(bones, 1);
    renderer.SetInSkinnedList(true);
    PlayerLoop();
    ASSERT_EQ(renderer.GetMesh(), &mesh);
    ASSERT_NE(renderer.GetOutputBuffer(), nullptr);

    DestroySingleObject(&mesh);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    // The player loop's pass, the cloth pass and the sampling all see no mesh.
    PlayerLoop();
    PlayerLoop();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes(false);
    EXPECT_EQ(SkinnedMeshRenderer::PrepareSkin(renderer, SkinnedMeshRenderer::kPrepareNoOutputBuffer, nullptr),
              nullptr);
    EXPECT_EQ(SkinnedMeshRenderer::PrepareSkinForSampling(renderer, Matrix4x4f()), nullptr);
    Matrix4x4f matrices[1];
    EXPECT_FALSE(renderer.CalculateSkinMatrices(Matrix4x4f(), matrices, 1));

    // A new mesh is taken up again.
    Mesh& next = SkinnedTriangle();
    renderer.SetMesh(next.GetInstanceID());
    EXPECT_EQ(renderer.GetMesh(), &next);
    SkinMeshInfo* info =
        SkinnedMeshRenderer::PrepareSkin(renderer, SkinnedMeshRenderer::kPrepareNoOutputBuffer, nullptr);
    ASSERT_NE(info, nullptr);
    SkinMeshInfo::Free(info);
    renderer.SetInSkinnedList(false);
}

TEST_F(SkinnedMeshDeletedMeshTest, AParticleShapeOnTheRenderersDestroyedMeshEmitsFromNoMeshThroughThePlayerLoop)
{
    Mesh& mesh = SkinnedTriangle();
    SkinnedMeshRenderer& renderer = m_Objects.NewRenderer(mesh);
    GameObject& bone = m_Objects.NewObject("Bone");
    const int32_t bones[1] = {bone.GetTransform()->GetInstanceID()};
    renderer.SetBones(bones, 1);

    GameObject& effect = m_Objects.NewObject("Effect");
    auto* system = static_cast<ParticleSystem*>(AddComponent(effect, ParticleSystem::kClassID));
    ASSERT_NE(system, nullptr);
    system->Stop();
    system->Clear(ParticleSystem::kClearRecomputeBounds);
    ShapeModule& shape = system->GetShapeModule();
    shape.enabled = true;
    shape.type = kShapeSkinnedMeshRenderer;
    shape.m_SkinnedMeshRenderer = renderer.GetInstanceID();
    system->GetInitialModule().startSpeed.SetConstant(0.0f);
    system->GetEmissionModule().rate.SetConstant(500.0f);
    system->Play(false);
    for (int i = 0; i < 3; ++i)
        PlayerLoop();
    ExpectParticlesAtDepth(*system, 5.0f, "born on the mesh while it lives");

    DestroySingleObject(&mesh);
    EXPECT_EQ(renderer.GetMesh(), nullptr);
    system->Clear(ParticleSystem::kClearRecomputeBounds);
    for (int i = 0; i < 3; ++i)
        PlayerLoop();
    // Without a mesh the shape places nothing: particles start at the emitter.
    ExpectParticlesAtDepth(*system, 0.0f, "born at the emitter once the mesh is gone");
    system->Stop();
}

} // namespace
