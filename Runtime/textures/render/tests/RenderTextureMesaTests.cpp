// A render texture on the OpenGL ES device (Mesa): made the active target on first use,
// cleared and drawn into, its texture object holds the pixels; releasing it while active
// sends rendering back to the back buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/shaders/runtime/GrabPass.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

class RenderTextureOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        Start();
        ASSERT_TRUE(GetGraphicsCapabilities().hasRenderTextures);
    }
    void TearDown() override
    {
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        GLESDeviceOnMesa::TearDown();
        SetGfxDevice(m_Previous);
    }
    GfxDevice* m_Previous = nullptr;
    RenderTexture* m_Texture = nullptr;
};

TEST_F(RenderTextureOnMesa, ClearedAndDrawnPixelsReadBackAndReleasingTheActiveOneReturnsToTheBackBuffer)
{
    m_Texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Texture->Reset();
    m_Texture->AwakeAfterLoad(4);
    m_Texture->SetWidth(64);
    m_Texture->SetHeight(64);
    m_Texture->SetDepthFormat(kDepthFormat24);

    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    ASSERT_TRUE(m_Texture->IsCreated());
    EXPECT_EQ(m_Device->GetViewport(), (RectInt{0, 0, 64, 64}));
    // The device binds the targets at the next clear or draw.
    m_Device->Clear(kGfxClearAll, ColorRGBA(0, 0, 1, 1), 1.0f, 0);
    EXPECT_EQ(RenderTexture::GetActive(0), m_Texture);
    // The lower-left quarter is painted red through the scissor.
    m_Device->SetScissorRect(RectInt{0, 0, 32, 32});
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    m_Device->DisableScissor();

    const std::vector<uint8_t> texels = Texels(m_Texture->GetTextureID(), 64, 64);
    EXPECT_EQ(0, std::memcmp(&texels[(5 * 64 + 5) * 4], "\xFF\x00\x00\xFF", 4)) << "drawn";
    EXPECT_EQ(0, std::memcmp(&texels[(50 * 64 + 50) * 4], "\x00\x00\xFF\xFF", 4)) << "cleared";

    LogCapture capture;
    m_Texture->Release();
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Releasing render texture that is set to be RenderTexture.active!");
    EXPECT_FALSE(m_Texture->IsCreated());
    m_Device->Clear(kGfxClearColor, ColorRGBA(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(m_Device->GetActiveRenderColorSurface(0), m_Device->GetBackBufferColorSurface());
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

// A grab copies what was drawn into the target before it into a pool texture.
TEST_F(RenderTextureOnMesa, AGrabHoldsWhatWasDrawnBeforeIt)
{
    RenderTexturePool::InitializeClass();
    m_Texture = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    m_Texture->Reset();
    m_Texture->AwakeAfterLoad(4);
    m_Texture->SetWidth(32);
    m_Texture->SetHeight(32);
    ASSERT_TRUE(RenderTexture::SetActive(m_Texture));
    m_Device->Clear(kGfxClearAll, ColorRGBA(0, 1, 0, 1), 1.0f, 0);

    bool already = false;
    RenderTexture* grab = GetGrabTexture(GetGrabTextureNameId(), true, true, already);
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->GetDataWidth(), 32);
    // Drawing after the grab does not reach the copy.
    m_Device->Clear(kGfxClearColor, ColorRGBA(1, 0, 0, 1), 1.0f, 0);
    const std::vector<uint8_t> texels = Texels(grab->GetTextureID(), 32, 32);
    EXPECT_EQ(0, std::memcmp(&texels[(10 * 32 + 10) * 4], "\x00\xFF\x00\xFF", 4));

    RenderTexture::SetActive(nullptr);
    ReleaseGrabTextures();
    GetRenderTexturePool().ReleaseAll();
    RenderTexturePool::CleanupClass();
}

} // namespace
