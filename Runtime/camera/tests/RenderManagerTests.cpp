// The render manager's lists and loops: draw order by depth, cameras added and removed
// while a loop runs, the current camera, target textures moving cameras between the lists,
// displays, and the screen's size reaching the cameras' aspects.
#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {

class RenderManagerTest : public CameraTest
{
protected:
    void TearDown() override
    {
        for (Object* texture : m_Textures)
            DestroySingleObject(texture);
        CameraTest::TearDown();
    }
    RenderTexture& MakeTexture()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Textures.push_back(texture);
        return *texture;
    }
    static std::vector<std::string> RenderOnce()
    {
        gCameraSteps.clear();
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras(0);
        return gCameraSteps;
    }

    std::vector<Object*> m_Textures;
};

// Made and destroyed by the cameras' render step in the tests below.
Camera* gAdded = nullptr;
bool gRemoveAgain = false;

} // namespace

TEST_F(RenderManagerTest, CamerasDrawByDepthAndEqualDepthsInTheOrderAdded)
{
    MakeCamera("A", 0.0f);
    MakeCamera("B", -1.0f);
    MakeCamera("C", 0.0f);
    EXPECT_EQ(RenderOnce(),
              (std::vector<std::string>{"cull B", "render B 4", "cull A", "render A 4", "cull C", "render C 4"}));
    EXPECT_EQ(GetRenderManager().GetCameraCount(), 3);
    EXPECT_STREQ(GetRenderManager().GetCurrentCamera()->GetName(), "C");

    // A new depth re-sorts the camera; a disabled camera leaves the lists.
    Camera& a = *static_cast<Camera*>(GetRenderManager().GetCurrentCamera());
    a.SetDepth(-2.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"C", "B", "A"}));
    a.SetEnabled(false);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"B", "A"}));
}

TEST_F(RenderManagerTest, CamerasChangedWhileTheLoopRunsWaitForItsEnd)
{
    MakeCamera("A", 0.0f);
    MakeCamera("B", 1.0f);
    // A's render adds a camera at depth -5 (in the second pass it removes it again).
    void (*addCamera)(Camera&) = [](Camera& camera) {
        if (std::string(camera.GetName()) != "A" || gAdded != nullptr)
            return;
        GameObject* gameObject = CreateGameObjectWithTransform("New");
        gAdded = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
        gAdded->SetDepth(-5.0f);
        if (gRemoveAgain)
            gAdded->SetEnabled(false);
    };
    gDuringRender = addCamera;
    const std::vector<std::string> steps = {"cull A", "render A 4", "cull B", "render B 4"};
    for (bool removeAgain : {false, true}) {
        SCOPED_TRACE(removeAgain);
        gRemoveAgain = removeAgain;
        gAdded = nullptr;
        EXPECT_EQ(RenderOnce(), steps);
        ASSERT_NE(gAdded, nullptr);
        m_Objects.push_back(gAdded->GetGameObjectPtr());
        if (removeAgain) {
            EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"A", "B"}));
        } else {
            EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"New", "A", "B"}));
            gDuringRender = nullptr;
            EXPECT_EQ(RenderOnce().front(), "cull New");
            m_Objects.pop_back();
            DestroyObjectImmediate(gAdded->GetGameObjectPtr());
            gDuringRender = addCamera;
        }
    }
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstOnScreenCameraCurrent)
{
    Camera& a = MakeCamera("A", 0.0f);
    Camera& b = MakeCamera("B", 1.0f);
    RenderOnce();
    ASSERT_EQ(GetRenderManager().GetCurrentCamera(), &b);
    b.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &a);
    a.SetEnabled(false);
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, ATargetTextureMovesTheCameraOffScreenAtItsDepth)
{
    Camera& a = MakeCamera("A", 2.0f);
    MakeCamera("B", 1.0f);
    Camera& c = MakeCamera("C", 3.0f);
    MakeCamera("D", 2.5f);
    RenderTexture& texture = MakeTexture();
    c.SetTargetTexture(&texture);
    a.SetTargetTexture(&texture);
    EXPECT_EQ(Names(GetRenderManager().GetOffscreenCameras()), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"B", "D"}));
    // Off-screen cameras render first.
    EXPECT_EQ(RenderOnce(), (std::vector<std::string>{"cull A", "render A 4", "cull C", "render C 4", "cull B",
                                                      "render B 4", "cull D", "render D 4"}));
    // The same texture again changes nothing; none moves the camera back.
    c.SetTargetTexture(&texture);
    EXPECT_EQ(Names(GetRenderManager().GetOffscreenCameras()), (std::vector<std::string>{"A", "C"}));
    c.SetTargetTexture(nullptr);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"B", "D", "C"}));

    // Releasing the texture sends its camera back to the screen, with an error.
    LogCapture capture;
    GetRenderManager().OnRenderTextureReleased(&texture);
    EXPECT_EQ(a.GetTargetTextureID(), 0);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"B", "A", "D", "C"}));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Releasing render texture that is set as Camera.targetTexture!");

    // A destroyed target no longer resolves: the camera counts as on-screen when re-sorted.
    c.SetTargetTexture(&texture);
    DestroySingleObject(&texture);
    m_Textures.clear();
    c.SetDepth(0.0f);
    EXPECT_EQ(Names(GetRenderManager().GetOnscreenCameras()), (std::vector<std::string>{"C", "B", "A", "D"}));
}

TEST_F(RenderManagerTest, OnlyDisplayZeroRenders)
{
    MakeCamera("A").SetTargetDisplay(1);
    MakeCamera("B");
    EXPECT_EQ(RenderOnce(), (std::vector<std::string>{"cull B", "render B 4"}));
    gCameraSteps.clear();
    GetRenderManager().RenderCameras(1);
    EXPECT_TRUE(gCameraSteps.empty());

    // The callback follows each camera of the display, with the renderer scene.
    static std::vector<RendererScene*> scenes;
    scenes.clear();
    GetRenderManager().RenderCameras(0, [](RendererScene* scene) { scenes.push_back(scene); });
    ASSERT_NE(GetRendererScenePtr(), nullptr);
    EXPECT_EQ(scenes, std::vector<RendererScene*>{GetRendererScenePtr()});
}

TEST_F(RenderManagerTest, ADisabledCameraIsNotRenderedAndTheScreenSizeResetsAspects)
{
    Camera& a = MakeCamera("A");
    Camera& fixed = MakeCamera("Fixed");
    fixed.SetAspect(0.5f);
    // Disabled by its own pre-cull step: culled, not rendered.
    GetCameraRenderHooks().cull = [](Camera& camera, CullResults& results) {
        RecordCull(camera, results);
        if (std::string(camera.GetName()) == "A")
            camera.SetEnabled(false);
    };
    EXPECT_EQ(RenderOnce(), (std::vector<std::string>{"cull A", "cull Fixed", "render Fixed 4"}));
    a.SetEnabled(true);

    GetScreenManager().SetResolutionImmediate(30, 60, true, 0);
    EXPECT_EQ(a.GetAspect(), 0.5f);
    GetScreenManager().SetResolutionImmediate(90, 30, true, 0);
    EXPECT_EQ(a.GetAspect(), 3.0f);
    EXPECT_EQ(fixed.GetAspect(), 0.5f);
}
