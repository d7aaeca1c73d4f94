// The LOD selection inside a camera's cull: renderers of a group are culled by the level
// the global manager selects for the camera, groups added after the camera's state was
// made are selected too, and the camera's and renderer's clean-ups leave nothing behind.
#include <algorithm>
#include <vector>

#include "Runtime/camera/culling/tests/CullingTestSupport.h"
#include "Runtime/camera/lod/LODGroup.h"
#include "Runtime/camera/lod/LODGroupManager.h"

namespace {

double gNow = 100.0;
double TestClock()
{
    return gNow;
}

class CullLODTest : public CullingTest
{
protected:
    void SetUp() override
    {
        CullingTest::SetUp();
        LODGroupManager::SetClock(&TestClock);
        ASSERT_NE(GetLODGroupManager(), nullptr);
    }
    void TearDown() override
    {
        CullingTest::TearDown();
        LODGroupManager::SetClock(nullptr);
    }
    // One frame later.
    std::vector<std::string> CullNames(Camera& camera)
    {
        gNow += 0.1;
        CullResults results;
        camera.Cull(results);
        EXPECT_TRUE(results.IsCullDone());
        const CullingParameters& parameters = results.GetCullingParameters();
        EXPECT_GE(parameters.lodDataCount, 1);
        EXPECT_EQ(parameters.lodData[0].groupCount, GetLODGroupManager()->GetGroupCount());
        return VisibleNames(results);
    }
    // A group of two levels at z (switch distances 20 and 40), one renderer per level.
    int32_t AddTwoLevelGroup(LODGroup& group, float z, Renderer& fine, Renderer& coarse)
    {
        LODGroupRecord record;
        record.worldReferencePoint = Vector3f(0.0f, 0.0f, z);
        record.lodCount = 2;
        record.switchDistances[0] = 20.0f;
        record.switchDistances[1] = 40.0f;
        record.cullDistance = 100.0f;
        const int32_t index = GetLODGroupManager()->AddGroup(record);
        group.SetGroupIndex(static_cast<uint16_t>(index));
        const int32_t fineID = fine.GetInstanceID(), coarseID = coarse.GetInstanceID();
        group.AddLevel(&fineID, 1);
        group.AddLevel(&coarseID, 1);
        for (Renderer* renderer : {&fine, &coarse}) {
            group.AddRenderer(renderer);
            renderer->SetLODGroup(&group);
        }
        return index;
    }
};

TEST_F(CullLODTest, RenderersOutsideTheSelectedLevelAreCulledAlsoInGroupsAddedAfterTheCameraState)
{
    MakeRenderer("Plain", Vector3f(0, 0, 10));
    // The camera's state exists before the groups do.
    EXPECT_EQ(CullNames(*m_Camera), (std::vector<std::string>{"Plain"}));

    LODGroup nearGroup(kMemLabelRenderer), farGroup(kMemLabelRenderer);
    CullBoxRenderer& nearFine = MakeRenderer("NearFine", Vector3f(0, 0, 10));
    CullBoxRenderer& nearCoarse = MakeRenderer("NearCoarse", Vector3f(0, 0, 10));
    const int32_t nearIndex = AddTwoLevelGroup(nearGroup, 10.0f, nearFine, nearCoarse);
    const SceneNode& node = GetRendererScene().GetNode(nearCoarse.GetSceneHandle());
    EXPECT_EQ(node.lodGroupIndex, nearIndex);
    EXPECT_EQ(node.lodMask, 2u);
    EXPECT_EQ(node.lodDataIndex, 0);
    // Metric 11.5 at 10 units: level 0.
    EXPECT_EQ(CullNames(*m_Camera), (std::vector<std::string>{"Plain", "NearFine"}));

    // Several groups more, so that the camera's arrays must grow well past their size.
    std::vector<LODGroup> extra;
    extra.reserve(40);
    std::vector<CullBoxRenderer*> extraRenderers;
    for (int i = 0; i < 40; ++i) {
        extra.emplace_back(kMemLabelRenderer);
        CullBoxRenderer& a = MakeRenderer("ExtraFine", Vector3f(0, 0, 30));
        CullBoxRenderer& b = MakeRenderer("ExtraCoarse", Vector3f(0, 0, 30));
        AddTwoLevelGroup(extra.back(), 30.0f, a, b);
        extraRenderers.push_back(&a);
        extraRenderers.push_back(&b);
    }
    CullBoxRenderer& farFine = MakeRenderer("FarFine", Vector3f(0, 0, 25));
    CullBoxRenderer& farCoarse = MakeRenderer("FarCoarse", Vector3f(0, 0, 25));
    AddTwoLevelGroup(farGroup, 25.0f, farFine, farCoarse);
    // Metric 28.9 at 25 and 34.6 at 30 units: level 1.
    std::vector<std::string> expected = {"Plain", "NearFine"};
    for (int i = 0; i < 40; ++i)
        expected.push_back("ExtraCoarse");
    expected.push_back("FarCoarse");
    EXPECT_EQ(CullNames(*m_Camera), expected);

    // The renderers' clean-up takes them out of their group objects.
    GameObject* destroyed = &nearCoarse.GetGameObject();
    DestroyObjectImmediate(destroyed);
    EXPECT_EQ(nearGroup.GetRenderers().size(), 1u);
    EXPECT_EQ(nearGroup.GetRenderers()[0], &nearFine);
    for (CullBoxRenderer* renderer : {&nearFine, &farFine, &farCoarse})
        renderer->SetLODGroup(nullptr);
    for (CullBoxRenderer* renderer : extraRenderers)
        renderer->SetLODGroup(nullptr);
    for (GameObject*& gameObject : m_Objects)
        if (gameObject == destroyed)
            gameObject = CreateGameObjectWithTransform("Replaced");
}

// A group object that goes first leaves its renderers unlinked: they cull and draw as
// plain renderers instead of reading the freed group.
TEST_F(CullLODTest, AGroupDestroyedBeforeItsRenderersUnlinksThem)
{
    CullBoxRenderer& fine = MakeRenderer("Fine", Vector3f(0, 0, 30));
    CullBoxRenderer& coarse = MakeRenderer("Coarse", Vector3f(0, 0, 30));
    {
        LODGroup group(kMemLabelRenderer);
        AddTwoLevelGroup(group, 30.0f, fine, coarse);
        EXPECT_EQ(CullNames(*m_Camera), (std::vector<std::string>{"Coarse"}));
    }
    EXPECT_EQ(nullptr, fine.GetLODGroup());
    EXPECT_EQ(nullptr, coarse.GetLODGroup());
    std::vector<std::string> names = CullNames(*m_Camera);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Coarse", "Fine"}));
}

TEST_F(CullLODTest, ACameraStateGoesWithTheCameraAndAfterHalfASecondIdle)
{
    LODGroupManager& manager = *GetLODGroupManager();
    GameObject* second = CreateGameObjectWithTransform("Second Eye");
    Camera* camera = static_cast<Camera*>(AddComponent(*second, Camera::kClassID));
    ASSERT_NE(camera, nullptr);
    CullNames(*m_Camera);
    const int32_t before = manager.GetCameraStateCount();
    CullNames(*camera);
    EXPECT_EQ(manager.GetCameraStateCount(), before + 1);
    DestroyObjectImmediate(second);
    EXPECT_EQ(manager.GetCameraStateCount(), before);

    // Idle for more than the fade duration: the next cull of another camera frees it.
    CullNames(*m_Camera);
    GameObject* third = CreateGameObjectWithTransform("Third Eye");
    m_Objects.push_back(third);
    Camera* idle = static_cast<Camera*>(AddComponent(*third, Camera::kClassID));
    CullNames(*idle);
    gNow += 0.5;
    CullNames(*m_Camera);
    EXPECT_EQ(manager.GetCameraStateCount(), before);
}

} // namespace
