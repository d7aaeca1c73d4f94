// Grab passes on the recording device: copies per name and per shared pass, the grab
// rectangle of a render-texture target, the HDR format and prepared grabs' clipping.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Runtime/textures/render/tests/RenderTextureFixture.h"

namespace {

RectInt s_Viewport;
RectInt s_RenderRect;
bool s_HDR = false;

class GrabPassTest : public RenderTextureTest
{
protected:
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        RenderTexturePool::InitializeClass();
        m_Hooks = GetRenderTextureCameraHooks();
        s_Viewport = RectInt{0, 0, 64, 64};
        s_RenderRect = s_Viewport;
        s_HDR = false;
        RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
        hooks.currentCameraViewport = [](RectInt& rect) {
            rect = s_Viewport;
            return true;
        };
        hooks.currentCameraRenderRect = [](RectInt& rect) {
            rect = s_RenderRect;
            return true;
        };
        hooks.currentCameraHDR = [] { return s_HDR; };
        m_Named = ShaderDesc::Pass::Create(ShaderDesc::kPassGrab);
        m_Named->grabTextureName = FastPropertyName("_BackgroundTexture").GetIndex();
        m_Shared = ShaderDesc::Pass::Create(ShaderDesc::kPassGrab);
    }
    void TearDown() override
    {
        ReleaseGrabTextures();
        m_Named->Release();
        m_Shared->Release();
        GetRenderTexturePool().ReleaseAll();
        RenderTexturePool::CleanupClass();
        GetRenderTextureCameraHooks() = m_Hooks;
        RenderTextureTest::TearDown();
    }
    void Apply(ShaderDesc::Pass& pass, void* prepared = nullptr)
    {
        pass.ApplyPass(0, nullptr, m_State, nullptr, 0, prepared, nullptr);
    }
    size_t Grabs() const { return Entries("GrabIntoRenderTexture").size(); }

    RenderTextureCameraHooks m_Hooks;
    ShaderDesc::Pass* m_Named = nullptr;
    ShaderDesc::Pass* m_Shared = nullptr;
    ShaderPassState m_State;
};

TEST_F(GrabPassTest, NamedGrabsCopyOncePerFrameAndSharedOnesEveryPass)
{
    m_Device->ClearEntries();
    Apply(*m_Named);
    Apply(*m_Named);
    EXPECT_EQ(Grabs(), 1u);
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 1);
    EXPECT_TRUE(m_State.properties.HasProperty(m_Named->grabTextureName));
    ReleaseGrabTextures();
    Apply(*m_Named);
    EXPECT_EQ(Grabs(), 2u) << "the next frame grabs again";

    m_Device->ClearEntries();
    Apply(*m_Shared);
    Apply(*m_Shared);
    EXPECT_EQ(Grabs(), 2u);
    // The previous shared texture went back to the pool at the second pass, which took it
    // again: one named and one shared texture are out.
    EXPECT_EQ(GetRenderTexturePool().GetTakenCount(), 2);
    EXPECT_EQ(GetRenderTexturePool().GetFreeCount(), 0);
}

TEST_F(GrabPassTest, RenderTextureTargetsAndHDRShapeTheGrabTexture)
{
    RenderTexture& target = Make(512, 256);
    RenderTexture::SetActive(&target);
    m_Device->ClearEntries();
    bool already = false;
    RenderTexture* grab = GetGrabTexture(GetGrabTextureNameId(), true, true, already);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetDataWidth(), 512);
    EXPECT_EQ(grab->GetDataHeight(), 256);
    EXPECT_STREQ(grab->GetName(), "GrabPass Temp");
    const std::vector<std::string> grabs = Entries("GrabIntoRenderTexture");
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_NE(grabs[0].find(", 0, 0, 512, 256)"), std::string::npos) << grabs[0];
    EXPECT_EQ(grab->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());

    RenderTexture::SetActive(nullptr);
    s_HDR = true;
    grab = GetGrabTexture(GetGrabTextureNameId(), true, true, already);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetColorFormat(), GetGfxDevice().GetDefaultHDRRTFormat());
}

TEST_F(GrabPassTest, PreparedGrabsClipTheirRectangleAndCopyAtFirstUse)
{
    s_Viewport = RectInt{0, 0, 128, 64};
    s_RenderRect = RectInt{-10, 0, 100, 50};
    PreparedGrabMap prepared(kMemLabelShader);
    m_Device->ClearEntries();
    ASSERT_TRUE(PrepareGrabPass(prepared, *m_Named));
    EXPECT_TRUE(PrepareGrabPass(prepared, *m_Named));
    EXPECT_EQ(prepared.GetCount(), 1u);
    EXPECT_EQ(Grabs(), 0u) << "nothing copied while preparing";
    Apply(*m_Named, &prepared);
    Apply(*m_Named, &prepared);
    const std::vector<std::string> grabs = Entries("GrabIntoRenderTexture");
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_NE(grabs[0].find(", 0, 0, 90, 50)"), std::string::npos) << grabs[0];
}

} // namespace
