// The renderer scene through renderer components: handles, refused adds and deferred
// removals while a camera renders, the visibility notifications over frame steps, and the
// static part the scene's occlusion settings give.
#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/testing/LogCapture.h"

VORLA_IMPLEMENT_OBJECT_CLASS(BoxRenderer)

namespace {

// What a camera's cull reports: the given dynamic node indices.
void CullSees(const std::vector<int32_t>& handles)
{
    GetEngineCallbacks().onCullingFinished.Invoke(nullptr, 0, handles.data(), static_cast<int32_t>(handles.size()));
}

} // namespace

TEST_F(RendererSceneTest, RenderersJoinAtThePendingPassAndRemovalMovesTheLastNode)
{
    std::vector<BoxRenderer*> r = MakeInScene(3);
    RendererScene& scene = GetRendererScene();
    ASSERT_EQ(scene.GetNodeCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene.GetNode(r[i]->GetSceneHandle()).renderer, r[i]);
    // The pending list is walked from its front, where the latest renderer was queued.
    r = {static_cast<BoxRenderer*>(scene.GetNode(0).renderer), static_cast<BoxRenderer*>(scene.GetNode(1).renderer),
         static_cast<BoxRenderer*>(scene.GetNode(2).renderer)};
    // A new renderer joins at the next pending pass, not at once.
    BoxRenderer& late = MakeRenderer("Late");
    EXPECT_EQ(late.GetSceneHandle(), -1);
    Renderer::ProcessPendingUpdates(false);
    EXPECT_EQ(late.GetSceneHandle(), 3);

    // Removing the last node only shrinks.
    late.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 3);
    EXPECT_EQ(scene.GetNode(2).renderer, r[2]);
    // Removing a middle one moves the last into it and tells that renderer.
    r[0]->SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(scene.GetNode(0).renderer, r[2]);
    EXPECT_EQ(r[2]->GetSceneHandle(), 0);
    EXPECT_EQ(r[0]->GetSceneHandle(), -1);

    LogCapture log;
    EXPECT_EQ(scene.RemoveRenderer(7), nullptr);
    EXPECT_EQ(scene.RemoveRenderer(-1), nullptr);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Invalid SceneHandle", "Invalid SceneHandle"}));
    EXPECT_EQ(scene.GetNodeCount(), 2);
}

TEST_F(RendererSceneTest, DuringRenderingAddsAreRefusedAndRemovalsApplyLargestFirst)
{
    MakeInScene(9);
    RendererScene& scene = GetRendererScene();
    std::vector<BoxRenderer*> r;
    for (int32_t handle = 0; handle < 9; ++handle)
        r.push_back(static_cast<BoxRenderer*>(scene.GetNode(handle).renderer));
    BoxRenderer& hero = MakeRenderer("Hero");

    scene.SetPreventAddRemoveRenderer(true);
    {
        LogCapture log;
        Renderer::ProcessPendingUpdates(true);
        EXPECT_EQ(hero.GetSceneHandle(), -1);
        EXPECT_EQ(log.messages, (std::vector<std::string>{"Enabling or adding a Renderer during rendering; this is "
                                                          "not allowed. Renderer 'Hero' will not be added."}));
    }
    r[3]->SetEnabled(false);
    r[7]->SetEnabled(false);
    // Still there, skipped by culling until the removals run.
    EXPECT_EQ(scene.GetNodeCount(), 9);
    EXPECT_TRUE(scene.GetNode(3).pendingRemoval);
    EXPECT_TRUE(scene.GetNode(7).pendingRemoval);
    scene.SetPreventAddRemoveRenderer(false);
    scene.EndRendering();

    // 7 first (8 moves into it), then 3 (the moved 8, now last at 7, moves into 3).
    ASSERT_EQ(scene.GetNodeCount(), 7);
    EXPECT_EQ(scene.GetNode(3).renderer, r[8]);
    EXPECT_EQ(r[8]->GetSceneHandle(), 3);
    for (int32_t handle = 0; handle < scene.GetNodeCount(); ++handle) {
        EXPECT_NE(scene.GetNode(handle).renderer, r[3]);
        EXPECT_NE(scene.GetNode(handle).renderer, r[7]);
        EXPECT_FALSE(scene.GetNode(handle).pendingRemoval);
        EXPECT_EQ(static_cast<Renderer*>(scene.GetNode(handle).renderer)->GetSceneHandle(), handle);
    }
    // The refused renderer waits in the queue and joins at the next pass.
    Renderer::ProcessPendingUpdates(true);
    EXPECT_EQ(hero.GetSceneHandle(), 7);
}

TEST_F(RendererSceneTest, VisibleOnceForTwoCamerasAndInvisibleTwoStepsAfterLastSeen)
{
    std::vector<BoxRenderer*> r = MakeInScene(2);
    RendererScene& scene = GetRendererScene();
    BoxRenderer& seen = *r[1];
    const int32_t handle = seen.GetSceneHandle();
    BoxRenderer& unseen = *r[0];

    // Frame 1: two cameras see it.
    scene.NotifyInvisible();
    CullSees({handle});
    CullSees({handle});
    EXPECT_EQ(seen.becameVisible, 1);
    EXPECT_TRUE(seen.IsVisible());
    EXPECT_EQ(unseen.becameVisible, 0);
    // Frame 2: unseen; frame 3: the invisible notification.
    scene.NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 0);
    scene.NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 1);
    EXPECT_FALSE(seen.IsVisible());
    scene.NotifyInvisible();
    EXPECT_EQ(seen.becameInvisible, 1);

    // Seen every frame: no further notification either way.
    for (int frame = 0; frame < 3; ++frame) {
        scene.NotifyInvisible();
        CullSees({handle});
    }
    EXPECT_EQ(seen.becameVisible, 2);
    EXPECT_EQ(seen.becameInvisible, 1);
    // Leaving the scene while visible tells it at once.
    seen.SetEnabled(false);
    EXPECT_EQ(seen.becameInvisible, 2);
}

TEST_F(RendererSceneTest, RemovingAMiddleNodeWhoseLastNodeIsClearedLeavesNoDanglingSlot)
{
    MakeInScene(3);
    RendererScene& scene = GetRendererScene();
    Renderer* first = static_cast<Renderer*>(scene.GetNode(0).renderer);
    Renderer* middle = static_cast<Renderer*>(scene.GetNode(1).renderer);
    Renderer* last = static_cast<Renderer*>(scene.GetNode(2).renderer);
    // A cleared slot at the end (as a static-part clear leaves it).
    scene.GetNode(2).renderer = nullptr;
    last->SetSceneHandle(-1);
    scene.RemoveRenderer(0);
    first->SetSceneHandle(-1);
    ASSERT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(scene.GetNode(0).renderer, nullptr);
    EXPECT_EQ(scene.GetNode(1).renderer, middle);
    scene.RemoveRenderer(0);
    ASSERT_EQ(scene.GetNodeCount(), 1);
    EXPECT_EQ(scene.GetNode(0).renderer, middle);
    EXPECT_EQ(middle->GetSceneHandle(), 0);
}

VORLA_IMPLEMENT_OBJECT_CLASS(OcclusionSettingsStub)

namespace {

class StaticPartTest : public RendererSceneTest
{
protected:
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kSceneSettings, nullptr);
        if (m_Settings != nullptr)
            DestroySingleObject(m_Settings);
        // Back to an all-dynamic scene for the tests after this one.
        GetRendererScene().RequestStaticRebuild();
        GetRendererScene().EndRendering();
        RendererSceneTest::TearDown();
    }
    OcclusionSettingsStub& InstallSettings()
    {
        m_Settings = static_cast<OcclusionSettingsStub*>(
            CreateObjectByClassID(OcclusionSettingsStub::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kSceneSettings, m_Settings);
        return *m_Settings;
    }
    // Each handle's renderer name, "-" for a cleared slot; every renderer knows its handle.
    static std::vector<std::string> Layout()
    {
        std::vector<std::string> names;
        RendererScene& scene = GetRendererScene();
        for (int32_t handle = 0; handle < scene.GetNodeCount(); ++handle) {
            Renderer* renderer = static_cast<Renderer*>(scene.GetNode(handle).renderer);
            names.push_back(renderer != nullptr ? renderer->GetGameObject().GetName() : "-");
            if (renderer != nullptr) {
                EXPECT_EQ(renderer->GetSceneHandle(), handle) << names.back();
            }
            EXPECT_EQ(scene.GetNode(handle).staticIndex, -1);
        }
        return names;
    }

    OcclusionSettingsStub* m_Settings = nullptr;
};

} // namespace

TEST_F(StaticPartTest, OcclusionSettingsPlaceTheirRenderersFirstAtTheNextEndOfRendering)
{
    RendererScene& scene = GetRendererScene();
    std::vector<BoxRenderer*> r;
    for (const char* name : {"A", "B", "C", "D"})
        r.push_back(&MakeRenderer(name));
    Renderer::ProcessPendingUpdates(true);
    const std::vector<std::string> dynamicOnly = Layout();
    ASSERT_EQ(dynamicOnly.size(), 4u);

    // No settings, or settings without data: the static part stays empty.
    scene.RequestStaticRebuild();
    scene.EndRendering();
    EXPECT_FALSE(scene.IsStaticRebuildRequested());
    EXPECT_EQ(scene.GetStaticCount(), 0);
    OcclusionSettingsStub& settings = InstallSettings();
    settings.ids = {r[2]->GetInstanceID(), 987654, r[0]->GetInstanceID()};
    scene.RequestStaticRebuild();
    scene.EndRendering();
    EXPECT_EQ(scene.GetStaticCount(), 0);
    EXPECT_EQ(Layout(), dynamicOnly);

    // With data: C, a cleared slot for the renderer not in the scene, A; then B and D.
    static const int kData = 1;
    settings.data = &kData;
    scene.RequestStaticRebuild();
    EXPECT_EQ(scene.GetStaticCount(), 0) << "rebuilt when rendering ends";
    scene.EndRendering();
    ASSERT_EQ(scene.GetStaticCount(), 3);
    EXPECT_EQ(scene.GetDynamicCount(), 2);
    EXPECT_EQ(scene.GetOcclusionData(), &kData);
    std::vector<std::string> dynamicPart;
    for (const std::string& name : dynamicOnly)
        if (name == "B" || name == "D")
            dynamicPart.push_back(name);
    std::vector<std::string> layout{"C", "-", "A"};
    layout.insert(layout.end(), dynamicPart.begin(), dynamicPart.end());
    EXPECT_EQ(Layout(), layout);

    // Culling reports static handles as they are and dynamic ones from the static count.
    GetEngineCallbacks().onCullingFinished.Invoke(std::vector<int32_t>{2}.data(), 1, std::vector<int32_t>{0}.data(), 1);
    EXPECT_EQ(r[0]->becameVisible, 1);
    EXPECT_EQ(static_cast<BoxRenderer*>(scene.GetDynamicNodes()[0].renderer)->becameVisible, 1);
    EXPECT_EQ(r[2]->becameVisible, 0);

    // A static renderer that leaves only clears its slot; when it comes back it is dynamic.
    r[0]->SetEnabled(false);
    EXPECT_EQ(Layout(), (std::vector<std::string>{"C", "-", "-", layout[3], layout[4]}));
    r[0]->SetEnabled(true);
    Renderer::ProcessPendingUpdates(true);
    EXPECT_EQ(r[0]->GetSceneHandle(), 5);
    // A dynamic one leaves as usual: the last node fills its place.
    static_cast<Renderer*>(scene.GetNode(3).renderer)->SetEnabled(false);
    EXPECT_EQ(Layout()[3], "A");

    // Settings gone: every renderer is dynamic again and the cleared slots are dropped.
    SetManagerInContext(ManagerContext::kSceneSettings, nullptr);
    scene.RequestStaticRebuild();
    scene.EndRendering();
    EXPECT_EQ(scene.GetStaticCount(), 0);
    EXPECT_EQ(scene.GetOcclusionData(), nullptr);
    EXPECT_EQ(Layout(), (std::vector<std::string>{"C", "A", layout[4]}));
}
