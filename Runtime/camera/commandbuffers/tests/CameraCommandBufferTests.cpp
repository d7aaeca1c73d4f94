#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandBufferFixture.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/lighting/Skybox.h"

namespace {
class CameraCommandBufferTest : public CameraTest
{
protected:
    void SetUp() override
    {
        m_Hooks = GetCameraRenderHooks();
        CameraTest::SetUp();
        m_OwnPassState = GetGlobalShaderPassStatePtr() == nullptr;
        if (m_OwnPassState)
            CreateGlobalShaderPassState();
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        if (m_OwnPassState)
            DestroyGlobalShaderPassState();
        // The engine's camera render for the tests that render frames.
        GetCameraRenderHooks() = m_Hooks;
    }

    CameraRenderHooks m_Hooks;
    bool m_OwnPassState = false;
};
} // namespace

TEST_F(CameraCommandBufferTest, TheRenderLoopStepRunsTheCamerasEventAndCleanupReleasesItsBuffers)
{
    ASSERT_EQ(&RunCameraCommandBuffers, GetRenderLoopSteps().cameraCommandBuffers);
    Camera& camera = MakeCamera("Main");
    EXPECT_EQ(kCameraCommandBufferEventCount, camera.GetCommandBuffers().GetEventCount());
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("AfterEverything");
    const int32_t property = FastPropertyName("_VorlaAfterEverything").GetIndex();
    dynamic_array<uint8_t>& bytes = buffer->GetCommands();
    const uint32_t record[3] = {kCommandSetGlobalFloat, static_cast<uint32_t>(property), 0x40400000u}; // 3.0f
    bytes.resize_uninitialized(sizeof(record));
    std::memcpy(bytes.data(), record, sizeof(record));
    camera.GetCommandBuffers().AddBuffer(20, *buffer);
    EXPECT_EQ(2, buffer->GetRefCount());

    ShaderPropertySheet& globals = GetGlobalShaderPassState().properties;
    GetRenderLoopSteps().cameraCommandBuffers(camera, 19);
    EXPECT_LT(globals.FindEntry(kShaderPropFloat, property), 0);
    GetRenderLoopSteps().cameraCommandBuffers(camera, 20);
    ASSERT_GE(globals.FindEntry(kShaderPropFloat, property), 0);
    EXPECT_EQ(3.0f, globals.GetFloatValue(globals.FindEntry(kShaderPropFloat, property)));

    camera.CleanupOnMainThread();
    EXPECT_EQ(1, buffer->GetRefCount());
    buffer->Release();
}

namespace {

// Which camera events ran, in order (each buffer's plug-in event carries its event number).
std::vector<int> gEventsRun;
void RecordEvent(int event)
{
    gEventsRun.push_back(event);
}
Material* gSkybox = nullptr;
Material* TestSkybox()
{
    return gSkybox;
}

// A camera over a 100 x 50 screen rendered by the player loop's render step on the
// recording device, through the real loops.
class CameraFrameTest : public CommandBufferDeviceTest
{
protected:
    void SetUp() override
    {
        CommandBufferDeviceTest::SetUp();
        m_Hooks = GetCameraRenderHooks();
        GetScreenManager().SetResolutionImmediate(100, 50, true, 0);
        Renderer::ProcessPendingUpdates(true);
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_Objects.push_back(eye);
        eye->GetTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        m_Camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetClearFlags(Camera::kClearSolidColor);
        gEventsRun.clear();
    }
    void TearDown() override
    {
        GetCameraRenderHooks() = m_Hooks;
        gSkybox = nullptr;
        if (m_Device->IsInsideFrame())
            m_Device->EndFrame();
        // The sky's buffers belong to this test's device.
        ReleaseSkyboxVertexBuffers();
        CommandBufferDeviceTest::TearDown();
    }
    RenderingCommandBuffer& CameraBuffer(int event)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer("CameraEvent");
        m_Camera->GetCommandBuffers().AddBuffer(event, *buffer);
        buffer->Release();
        return *buffer;
    }
    void RenderFrame()
    {
        m_Device->ClearEntries();
        GetRenderManager().RenderCameras(0);
    }

    CameraRenderHooks m_Hooks;
    Camera* m_Camera = nullptr;
};

} // namespace

TEST_F(CameraFrameTest, EachEventRunsAtItsPointOfTheFrame)
{
    Material* sky =
        MakeMaterial(MakeShader("Shader \"Vorla/CommandSky\" { SubShader { Pass { "
                                "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    gSkybox = sky;
    GetCameraRenderHooks().renderSettingsSkybox = &TestSkybox;
    m_Camera->SetClearFlags(Camera::kClearSkybox);
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasDepthRenderTextures = true;
    caps.renderTextureFormatSupported[kRTFormatDepth] = true;
    m_Camera->SetDepthTextureMode(1);
    for (int event = 0; event < kCameraCommandBufferEventCount; ++event)
        StreamWriter(CameraBuffer(event)).PluginEvent(&RecordEvent, event);
    RenderFrame();
    // No depth-normals shader, no deferred path and no light events in this player's frame.
    EXPECT_EQ((std::vector<int>{0, 1, 10, 11, 14, 15, 12, 13, 16, 17, 18, 19, 20}), gEventsRun);
}

TEST_F(CameraFrameTest, DrawsGoIntoTheSecondaryQueueAndTheFramesResourcesAreReleased)
{
    Material* material =
        MakeMaterial(MakeShader("Shader \"Vorla/CommandOnePass\" { SubShader { Pass { "
                                "Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    CommandTestRenderer& renderer = MakeRenderer("Drawn", material);
    RenderingCommandBuffer& opaque = CameraBuffer(10);
    opaque.SetRenderNodeCount(1);
    StreamWriter writer(opaque);
    writer.Acquire(Id("_VorlaFrameTemp"), 8, 8);
    writer.DrawRenderer(renderer.GetInstanceID(), material->GetInstanceID(), 0, 0);
    // The camera's node queues as the buffer's draw saw them.
    static const RenderNodeQueue* s_Primary = nullptr;
    static const RenderNodeQueue* s_Secondary = nullptr;
    static Camera* s_Camera = nullptr;
    s_Camera = m_Camera;
    writer.PluginEvent(
        [](int) {
            const RenderLoopContext* context = s_Camera->GetRenderLoop().context;
            s_Primary = context != nullptr ? context->renderNodeQueue : nullptr;
            s_Secondary = context != nullptr ? context->secondaryRenderNodeQueue : nullptr;
        },
        0);

    // Before the depth texture no render-loop context exists: the lists' own queue.
    GraphicsCaps& caps = GetGraphicsCapabilities();
    caps.hasDepthRenderTextures = true;
    caps.renderTextureFormatSupported[kRTFormatDepth] = true;
    m_Camera->SetDepthTextureMode(1);
    RenderingCommandBuffer& depth = CameraBuffer(0);
    depth.SetRenderNodeCount(1);
    StreamWriter(depth).DrawRenderer(renderer.GetInstanceID(), material->GetInstanceID(), 0, 0);

    RenderFrame();
    // The renderer is drawn by the forward loop from the primary queue and by the buffers.
    ASSERT_NE(nullptr, s_Secondary);
    ASSERT_NE(s_Primary, s_Secondary);
    int secondary = 0, own = 0;
    for (const RecordedDraw& draw : gRecordedDraws) {
        EXPECT_EQ(renderer.GetInstanceID(), draw.renderer);
        secondary += draw.queue == s_Secondary ? 1 : 0;
        own += draw.queue != s_Secondary && draw.queue != s_Primary ? 1 : 0;
    }
    EXPECT_EQ(1, secondary);
    EXPECT_EQ(1, own);
    EXPECT_EQ(0, GetRenderTexturePool().GetTakenCount()) << "the temporary went back at the end of the render";
    EXPECT_EQ(0, opaque.GetTemporaryTargetCount());
}
