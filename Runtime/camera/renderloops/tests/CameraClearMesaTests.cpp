// Camera::Clear on the OpenGL ES device (headless Mesa), read back from the back buffer:
// the clear flags, the background in linear space, and a viewport that covers part of the
// target.
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/renderloops/tests/MesaLoopHooks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

int32_t LinearSpace()
{
    return 1;
}
class CameraClearOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
        m_Object = CreateGameObjectWithTransform("Eye");
        m_Camera = static_cast<Camera*>(AddComponent(*m_Object, Camera::kClassID));
        ASSERT_NE(m_Camera, nullptr);
        m_Camera->SetBackgroundColor(ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f));
    }
    void TearDown() override
    {
        DestroyObjectImmediate(m_Object);
        SetDesiredColorSpaceFunction(&GammaSpace);
        GLESDeviceOnMesa::TearDown();
    }
    // The back buffer filled red, then the camera's target and viewport set and its clear.
    std::vector<uint8_t> ClearWith(uint32_t flags)
    {
        m_Device->SetRenderTargets(BackBuffer());
        m_Device->DisableScissor();
        m_Device->SetViewport(RectInt{0, 0, 64, 64});
        m_Device->Clear(kGfxClearAll, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
        m_Camera->SetClearFlags(flags);
        m_Camera->SetupRender(GetGlobalShaderPassState(), m_Camera->GetRenderParams(), kRenderFlagSetTarget);
        m_Camera->Clear(false);
        return ReadAll();
    }
    static const uint8_t* Pixel(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[static_cast<size_t>((y * 64 + x) * 4)];
    }

    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};

} // namespace

TEST_F(CameraClearOnMesa, TheClearFlagsChooseWhatIsCleared)
{
    SetDesiredColorSpaceFunction(&GammaSpace);
    // Solid colour, and a skybox with no skybox material anywhere: the background.
    for (uint32_t flags : {Camera::kClearSolidColor, Camera::kClearSkybox}) {
        SCOPED_TRACE(flags);
        EXPECT_TRUE(AllPixels(ClearWith(flags), 128, 128, 128, 255));
    }
    // Depth only and nothing leave the colour as it was.
    for (uint32_t flags : {Camera::kClearDepthOnly, Camera::kClearNothing}) {
        SCOPED_TRACE(flags);
        EXPECT_TRUE(AllPixels(ClearWith(flags), 255, 0, 0, 255));
    }
    // The scissor the clear used is off again.
    EXPECT_FALSE(m_Device->IsScissorEnabled());
}

TEST_F(CameraClearOnMesa, ALinearProjectClearsToTheLinearBackground)
{
    SetDesiredColorSpaceFunction(&LinearSpace);
    const std::vector<uint8_t> pixels = ClearWith(Camera::kClearSolidColor);
    // 0.5 in gamma space is 0.214 in linear space: 54.6 of 255.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(Pixel(pixels, 10, 10)[channel], 55, 1);
    EXPECT_EQ(Pixel(pixels, 10, 10)[3], 255);
}

TEST_F(CameraClearOnMesa, ALeftHalfViewportClearsOnlyTheLeftHalf)
{
    SetDesiredColorSpaceFunction(&GammaSpace);
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    const std::vector<uint8_t> pixels = ClearWith(Camera::kClearSolidColor);
    for (int y : {0, 31, 63}) {
        SCOPED_TRACE(y);
        EXPECT_EQ(Pixel(pixels, 0, y)[0], 128);
        EXPECT_EQ(Pixel(pixels, 31, y)[0], 128);
        EXPECT_EQ(Pixel(pixels, 32, y)[0], 255);
        EXPECT_EQ(Pixel(pixels, 63, y)[1], 0);
    }
}
