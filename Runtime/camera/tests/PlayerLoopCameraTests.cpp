// The player loop's render step over the recording device: every frame the off-screen
// cameras, then the screen's, inside the device frame; motion vectors keep last frame's
// state first; a lost device that does not come back skips the frame with one message.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {

class LostDevice : public GfxDeviceRecording
{
public:
    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override { return false; }
    bool valid = true;
};

int gStoredTransforms = 0;

class PlayerLoopCameraTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Device = VorlaNew<LostDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        // Frame steps are recorded between the device's own calls.
        GetCameraRenderHooks().render = [](Camera& camera, CullResults& results, int flags) {
            RecordRender(camera, results, flags);
            GetGfxDevice().SetWireframe(false);
        };
        gStoredTransforms = 0;
        GetCameraRenderHooks().storePreviousTransforms = [] { ++gStoredTransforms; };
        m_Texture = CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        DestroySingleObject(m_Texture);
        CameraTest::TearDown();
    }
    // The frame's device calls that matter here, in order.
    std::vector<std::string> Frame()
    {
        gCameraSteps.clear();
        m_Device->ClearEntries();
        PlayerLoop();
        std::vector<std::string> calls;
        for (const std::string& text : m_Device->GetEntryTexts()) {
            for (const char* name : {"BeginFrame", "EndFrame", "SetWireframe", "PresentFrame"}) {
                if (text.rfind(name, 0) == 0)
                    calls.push_back(name);
            }
        }
        return calls;
    }

    LostDevice* m_Device = nullptr;
    Object* m_Texture = nullptr;
};

} // namespace

TEST_F(PlayerLoopCameraTest, EveryFrameRendersTheOffscreenThenTheScreenCameras)
{
    MakeCamera("Screen", -3.0f);
    Camera& offscreen = MakeCamera("Offscreen", 1.0f);
    offscreen.SetTargetTexture(static_cast<Texture*>(m_Texture));
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // The off-screen camera renders before the frame begins, the screen's inside it.
        EXPECT_EQ(Frame(),
                  (std::vector<std::string>{"SetWireframe", "BeginFrame", "SetWireframe", "EndFrame", "PresentFrame"}));
        EXPECT_EQ(gCameraSteps,
                  (std::vector<std::string>{"cull Offscreen", "render Offscreen 4", "cull Screen", "render Screen 4"}));
    }
    EXPECT_EQ(gStoredTransforms, 0);

    // A camera with motion vectors keeps last frame's state at the start of each frame.
    offscreen.SetDepthTextureMode(Camera::kDepthTextureMotionVectors | Camera::kDepthTextureDepth);
    Frame();
    Frame();
    EXPECT_EQ(gStoredTransforms, 2);
}

TEST_F(PlayerLoopCameraTest, ALostDeviceSkipsTheFrameWithAMessage)
{
    MakeCamera("Screen");
    m_Device->valid = false;
    LogCapture capture;
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(gCameraSteps.empty());
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Skipped rendering frame because GfxDevice is in invalid state (device lost)");

    m_Device->valid = true;
    EXPECT_EQ(Frame(), (std::vector<std::string>{"BeginFrame", "SetWireframe", "EndFrame", "PresentFrame"}));
}
