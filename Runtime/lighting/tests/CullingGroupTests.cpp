// Culling groups evaluated by a camera's cull: visibility against the camera's planes for
// the groups that target it, distance bands for all, and the two event batches.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/CullingGroup.h"
#include "Runtime/lighting/CullingGroupManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/LogCapture.h"

namespace {

struct Batch
{
    std::vector<CullingGroupEvent> events;
};

class RecordingGroup : public CullingGroup
{
public:
    void SendEvents(CullingGroupEvent* events, int32_t count) override
    {
        batches.push_back(Batch{std::vector<CullingGroupEvent>(events, events + count)});
    }
    std::vector<Batch> batches;
};

class CullingGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetCullingGroupManagerPtr());
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(100, 100, true, 0);
        m_Camera = &MakeCamera("Eye");
        m_Other = &MakeCamera("Other");
    }
    void TearDown() override
    {
        for (RecordingGroup* group : m_Groups)
            CullingGroupDisposeNative(reinterpret_cast<CullingGroup*&>(group));
        GetCullingGroupManagerPtr()->ApplyQueuedDisposes();
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }
    // At the origin looking along +z (near 0.3, far 1000, 60 degrees).
    Camera& MakeCamera(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        return *static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
    }
    RecordingGroup& MakeGroup(Camera& target, std::vector<Vector4f>& spheres)
    {
        RecordingGroup* group = VorlaNew<RecordingGroup>(kMemLabelCulling);
        m_Groups.push_back(group);
        group->SetTargetCamera(target.GetInstanceID());
        group->SetBoundingSpheres(spheres.data(), static_cast<int32_t>(spheres.size()));
        GetCullingGroupManagerPtr()->Add(*group);
        return *group;
    }
    void Cull(Camera& camera)
    {
        CullResults results;
        camera.Cull(results);
    }

    Camera* m_Camera = nullptr;
    Camera* m_Other = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<RecordingGroup*> m_Groups;
};

} // namespace

TEST_F(CullingGroupTest, TheTargetCameraSetsVisibleBitsAndSendsBothBatchesEvenWhenEmpty)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 10, 1), Vector4f(0, 0, -10, 1), Vector4f(0, 0, -0.5f, 1)};
    RecordingGroup& group = MakeGroup(*m_Camera, spheres);
    Cull(*m_Camera);
    // In front, behind, and behind but reaching over the near plane.
    EXPECT_EQ(kCullingGroupVisible, group.GetStates()[0]);
    EXPECT_EQ(0, group.GetStates()[1]);
    EXPECT_EQ(kCullingGroupVisible, group.GetStates()[2]);
    ASSERT_EQ(2u, group.batches.size());
    ASSERT_EQ(2u, group.batches[0].events.size());
    EXPECT_EQ(0, group.batches[0].events[0].index);
    EXPECT_EQ(0, group.batches[0].events[0].previousState);
    EXPECT_EQ(kCullingGroupVisible, group.batches[0].events[0].currentState);
    EXPECT_EQ(2, group.batches[0].events[1].index);
    EXPECT_TRUE(group.batches[1].events.empty());

    // Unchanged: two empty batches. Moved out of view: the second batch reports it.
    group.batches.clear();
    Cull(*m_Camera);
    ASSERT_EQ(2u, group.batches.size());
    EXPECT_TRUE(group.batches[0].events.empty());
    EXPECT_TRUE(group.batches[1].events.empty());
    spheres[0] = Vector4f(0, 0, -10, 1);
    group.batches.clear();
    Cull(*m_Camera);
    ASSERT_EQ(2u, group.batches.size());
    EXPECT_TRUE(group.batches[0].events.empty());
    ASSERT_EQ(1u, group.batches[1].events.size());
    EXPECT_EQ(0, group.batches[1].events[0].index);
    EXPECT_EQ(kCullingGroupVisible, group.batches[1].events[0].previousState);
    EXPECT_EQ(0, group.batches[1].events[0].currentState);
}

TEST_F(CullingGroupTest, AnotherCamerasCullClearsTheVisibleBitsAndSendsNothing)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 10, 1)};
    RecordingGroup& group = MakeGroup(*m_Camera, spheres);
    const float bands[] = {1000.0f};
    group.SetBoundingDistances(bands, 1);
    Cull(*m_Camera);
    EXPECT_EQ(kCullingGroupVisible, group.GetStates()[0]);
    group.batches.clear();
    Cull(*m_Other); // sees the sphere too, but is not the target
    EXPECT_EQ(0, group.GetStates()[0]);
    EXPECT_TRUE(group.batches.empty());
}

TEST_F(CullingGroupTest, BandsCompareTheUnsquaredThresholdsAndTheLastBandIsHiddenUnlessAllowed)
{
    // |centre - reference|^2 - radius^2 = 100 - 1 = 99 for every sphere below.
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 10, 1)};
    struct Case
    {
        std::vector<float> thresholds;
        bool allowBeyond;
        uint8_t expected;
    } cases[] = {
        {{10, 50, 200}, false, kCullingGroupVisible | 2}, // squared thresholds would give band 0
        {{10, 50, 60}, false, 3},                         // beyond the last band: not visible
        {{10, 50, 60}, true, kCullingGroupVisible | 3},
        {{99}, false, kCullingGroupVisible}, // equal is not beyond
    };
    for (const Case& c : cases) {
        RecordingGroup& group = MakeGroup(*m_Camera, spheres);
        group.SetBoundingDistances(c.thresholds.data(), static_cast<int32_t>(c.thresholds.size()));
        group.SetAllowBeyondLastBand(c.allowBeyond);
        Cull(*m_Camera);
        EXPECT_EQ(c.expected, group.GetStates()[0]) << c.thresholds.back() << " " << c.allowBeyond;
        group.Dispose();
    }
    // The reference transform's position (the camera's, at the origin) is used when it
    // resolves; the stored point would put the sphere in band 0.
    RecordingGroup& group = MakeGroup(*m_Camera, spheres);
    const float far[] = {50.0f, 1000.0f};
    group.SetBoundingDistances(far, 2);
    group.SetReferencePoint(Vector3f(0, 0, 10));
    group.SetReferenceTransform(PPtr<Transform>(m_Camera->GetGameObject().GetTransform()->GetInstanceID()));
    Cull(*m_Camera);
    EXPECT_EQ(kCullingGroupVisible | 1, group.GetStates()[0]);
}

TEST_F(CullingGroupTest, RemovalMovesTheLastGroupAndDisposingTwiceDoesNothing)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 10, 1)};
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    RecordingGroup& a = MakeGroup(*m_Camera, spheres);
    RecordingGroup& b = MakeGroup(*m_Camera, spheres);
    RecordingGroup& c = MakeGroup(*m_Camera, spheres);
    ASSERT_EQ(3u, manager.GetGroupCount());
    manager.Remove(a);
    EXPECT_EQ(-1, a.GetManagerIndex());
    EXPECT_EQ(0, c.GetManagerIndex());
    EXPECT_EQ(&c, manager.GetGroup(0));
    EXPECT_EQ(&b, manager.GetGroup(1));

    CullingGroup* native = &b;
    m_Groups.erase(std::find(m_Groups.begin(), m_Groups.end(), &b));
    CullingGroupDisposeNative(native);
    EXPECT_EQ(nullptr, native);
    CullingGroupDisposeNative(native); // the second call finds no record
    EXPECT_EQ(1u, manager.GetGroupCount());
    EXPECT_EQ(0, c.GetManagerIndex());
}

TEST_F(CullingGroupTest, AFinalizerFailureOnAnotherThreadWaitsForTheMainThreadsNextCull)
{
    std::vector<Vector4f> spheres = {Vector4f(0, 0, 10, 1)};
    CullingGroupManager& manager = *GetCullingGroupManagerPtr();
    RecordingGroup* group = &MakeGroup(*m_Camera, spheres);
    m_Groups.clear();
    CullingGroup* native = group;
    LogCapture log;
    std::thread finalizer([&native] { CullingGroupFinalizerFailure(native); });
    finalizer.join();
    EXPECT_TRUE(log.Contains("Culling group was not disposed. You have to call Dispose explicitly from the main "
                             "thread. This will likely result in a crash."));
    EXPECT_EQ(nullptr, native);
    // Still registered until the main thread culls.
    EXPECT_EQ(1u, manager.GetGroupCount());
    EXPECT_EQ(1u, manager.GetQueuedDisposeCount());
    Cull(*m_Camera);
    EXPECT_EQ(0u, manager.GetGroupCount());
    EXPECT_EQ(0u, manager.GetQueuedDisposeCount());
}

TEST_F(CullingGroupTest, GroupsSpanningSeveralJobsGetEverySphereEvaluated)
{
    // 705 spheres over three groups: the jobs cut through groups.
    std::vector<Vector4f> sets[3];
    const int counts[3] = {300, 5, 400};
    for (int g = 0; g < 3; ++g)
        for (int i = 0; i < counts[g]; ++i)
            sets[g].push_back(Vector4f(0, 0, (i % 2 == 0) ? 10.0f : -10.0f, 1));
    RecordingGroup* groups[3];
    for (int g = 0; g < 3; ++g)
        groups[g] = &MakeGroup(*m_Camera, sets[g]);
    Cull(*m_Camera);
    for (int g = 0; g < 3; ++g) {
        int wrong = 0;
        for (int i = 0; i < counts[g]; ++i)
            wrong += groups[g]->GetStates()[i] != ((i % 2 == 0) ? kCullingGroupVisible : 0) ? 1 : 0;
        EXPECT_EQ(0, wrong) << "group " << g;
        ASSERT_EQ(2u, groups[g]->batches.size());
        EXPECT_EQ(static_cast<size_t>((counts[g] + 1) / 2), groups[g]->batches[0].events.size());
    }
}
