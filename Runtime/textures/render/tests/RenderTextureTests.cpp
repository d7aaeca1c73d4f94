// Render textures on the recording device: creation with its refusals and adjustments,
// the frozen description, the memory estimate, the active-target switch and grabs.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/render/tests/RenderTextureFixture.h"

namespace {

class RefusingDevice : public GfxDeviceRecording
{
public:
    bool IsRenderTargetSizeSupported(int, int, int, int) const override { return false; }
};

TEST_F(RenderTextureTest, CreateRefusesAdjustsAndSamples)
{
    struct Case
    {
        int width, height, dimension;
        const char* message; // null: created
        int createdWidth, createdHeight;
    };
    const Case cases[] = {
        {0, 256, 2, "RenderTexture.Create failed: width & height must be larger than 0", 0, 0},
        {300, 300, 4, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0, 0},
        {4096, 4096, 2, nullptr, 2048, 2048},
        {3000, 2000, 2, "RenderTexture.Create failed: requested size is too large.", 0, 0},
        {128, 128, 4, nullptr, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RenderTexture& texture = Make(c.width, c.height);
        texture.SetDimension(c.dimension);
        LogCapture capture;
        const bool created = texture.Create();
        EXPECT_EQ(created, c.message == nullptr);
        EXPECT_EQ(texture.IsCreated(), created);
        if (c.message != nullptr) {
            ASSERT_EQ(capture.messages.size(), 1u);
            EXPECT_EQ(capture.messages[0], c.message);
            continue;
        }
        EXPECT_TRUE(capture.messages.empty());
        EXPECT_EQ(texture.GetDataWidth(), c.createdWidth);
        EXPECT_EQ(texture.GetDataHeight(), c.createdHeight);
        EXPECT_EQ(texture.GetColorSurface()->width, c.createdWidth);
        EXPECT_EQ(RenderTexture::GetCreatedMemoryTotal() >= texture.GetAccountedMemory(), true);
    }

    // A device that refuses every size fails at 4x4 instead of halving for ever.
    RefusingDevice refusing;
    SetGfxDevice(&refusing);
    {
        RenderTexture& texture = Make(64, 64);
        LogCapture capture;
        EXPECT_FALSE(texture.Create());
        ASSERT_EQ(capture.messages.size(), 1u);
        EXPECT_EQ(capture.messages[0], "RenderTexture.Create failed: requested size is too large.");
        EXPECT_EQ(texture.GetDataWidth(), 4);
    }
    SetGfxDevice(m_Device);

    // 8 samples where 4 are allowed: a 4-sample colour surface without the handle and a
    // single-sample resolve surface with it.
    RenderTexture& msaa = Make(64, 64);
    msaa.SetAntiAliasing(8);
    ASSERT_TRUE(msaa.Create());
    EXPECT_EQ(msaa.GetColorSurface()->samples, 4);
    EXPECT_EQ(msaa.GetColorSurface()->textureID, 0);
    ASSERT_NE(msaa.GetResolveSurface(), nullptr);
    EXPECT_EQ(msaa.GetResolveSurface()->samples, 1);
    EXPECT_EQ(msaa.GetResolveSurface()->textureID, msaa.GetTextureID());
    EXPECT_EQ(msaa.GetRuntimeMemorySize(), (64 * 64 * 4 + 64 * 64 * 4) * 8);

    // A native depth texture without depth buffer gets a 16-bit one, with a warning; its
    // colour surface has no handle.
    RenderTexture& depth = Make(64, 64);
    depth.SetColorFormat(kRTFormatDepth);
    depth.SetDepthFormat(kDepthFormatNone);
    LogCapture capture;
    ASSERT_TRUE(depth.Create());
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_NE(capture.messages[0].find("Changing to a 16 bit depth buffer."), std::string::npos);
    EXPECT_EQ(depth.GetDepthFormat(), kDepthFormat16);
    EXPECT_EQ(depth.GetColorSurface()->textureID, 0);
    EXPECT_NE(depth.GetColorSurface()->flags & 0x40, 0);
    EXPECT_EQ(depth.GetDepthSurface()->textureID, depth.GetTextureID());

    // Release gives every surface back and the memory total drops to where it was.
    const int64_t before = RenderTexture::GetCreatedMemoryTotal();
    msaa.Release();
    EXPECT_FALSE(msaa.IsCreated());
    EXPECT_EQ(msaa.GetResolveSurface(), nullptr);
    EXPECT_EQ(RenderTexture::GetCreatedMemoryTotal(), before - (64 * 64 * 8) * 8);
}

TEST_F(RenderTextureTest, DescriptionIsFrozenWhileCreatedAndValuesAreChecked)
{
    RenderTexture& texture = Make(256, 256);
    EXPECT_EQ(texture.GetSettings().m_WrapMode, 1);
    EXPECT_EQ(texture.GetSettings().m_FilterMode, 1);
    EXPECT_EQ(texture.GetSettings().m_Aniso, 1);
    ASSERT_TRUE(texture.Create());
    {
        LogCapture capture;
        texture.SetWidth(512);
        EXPECT_EQ(texture.GetDataWidth(), 256);
        ASSERT_EQ(capture.messages.size(), 1u);
        EXPECT_EQ(capture.messages[0], "Setting width of already created render texture is not supported!");
    }
    texture.Release();
    texture.SetWidth(512);
    EXPECT_EQ(texture.GetDataWidth(), 512);

    texture.SetColorFormat(kRTFormatDefault);
    EXPECT_EQ(texture.GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
    EXPECT_NE(texture.GetColorFormat(), kRTFormatDefault);
    LogCapture capture;
    texture.SetColorFormat(23);
    texture.SetAntiAliasing(3);
    texture.SetAntiAliasing(16);
    EXPECT_EQ(capture.messages, (std::vector<std::string>{"Invalid RenderTextureFormat!",
                                                          "Invalid antiAliasing value (must be 1, 2, 4 or 8)",
                                                          "Invalid antiAliasing value (must be 1, 2, 4 or 8)"}));
    EXPECT_EQ(texture.GetAntiAliasing(), 1);
}

TEST_F(RenderTextureTest, StoredDescriptionIsRepairedOnWakeAndRoundTrips)
{
    RenderTexture& loaded = *New<RenderTexture>();
    RenderTextureTestAccess::SetStored(loaded, 0, 64, 12, kTexDimCube);
    loaded.AwakeAfterLoad(0);
    EXPECT_EQ(loaded.GetDataWidth(), 1);
    EXPECT_EQ(loaded.GetAntiAliasing(), 8);
    EXPECT_EQ(loaded.GetDataHeight(), 1);

    RenderTexture& stored = Make(128, 32);
    stored.SetAntiAliasing(4);
    stored.SetDepthFormat(kDepthFormat16);
    stored.SetColorFormat(kRTFormatARGBHalf);
    stored.SetMipMap(true);
    m_Objects.pop_back();
    m_Ids.pop_back();
    RenderTexture* reloaded = static_cast<RenderTexture*>(WriteAndReload(&stored, true));
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetDataWidth(), 128);
    EXPECT_EQ(reloaded->GetDataHeight(), 32);
    EXPECT_EQ(reloaded->GetAntiAliasing(), 4);
    EXPECT_EQ(reloaded->GetDepthFormat(), kDepthFormat16);
    EXPECT_EQ(reloaded->GetColorFormat(), kRTFormatARGBHalf);
    EXPECT_TRUE(reloaded->GetMipMap());
    EXPECT_EQ(reloaded->GetSettings().m_WrapMode, 1);
}

TEST_F(RenderTextureTest, MemoryEstimate)
{
    RenderTexture& texture = Make(256, 256);
    texture.SetColorFormat(kRTFormatARGB32);
    texture.SetDepthFormat(kDepthFormat24);
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 524288);
    texture.SetDimension(kTexDimCube);
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 1572864 + 262144);
    // Summed in 64 bits: a huge description saturates instead of wrapping.
    RenderTextureTestAccess::SetStored(texture, 65536, 65536, 8, kTexDimCube);
    EXPECT_EQ(texture.GetRuntimeMemorySize(), 2147483647);
}

TEST_F(RenderTextureTest, ActiveTargetsMipViewportLoadActionsAndResolve)
{
    GfxDeviceNull& device = *m_Device;
    RenderTexture& plain = Make(64, 64);
    EXPECT_TRUE(RenderTexture::SetActive(&plain, 3, -1, 0, 0));
    EXPECT_TRUE(plain.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), &plain);
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), plain.GetColorSurface());
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 64, 64}));

    RenderTexture& mips = Make(256, 128);
    mips.SetMipMap(true);
    RenderTexture::SetActive(&mips, 2, -1, 0, 0);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 64, 32}));
    // Bit 0 leaves the viewport alone.
    RenderTexture::SetActive(&plain, 0, -1, 0, 1);
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 64, 32}));

    // Bit 2: every colour target loads with "not needed"; pending actions read 0 after.
    plain.GetColorSurface()->backendByte = 1;
    m_Device->ClearEntries();
    RenderTexture::SetActive(&plain, 0, -1, 0, 4);
    EXPECT_EQ(plain.GetColorSurface()->backendByte, 0);
    const std::vector<std::string> targets = Entries("SetRenderTargets");
    ASSERT_EQ(targets.size(), 1u);

    // Leaving a 4-sample texture resolves it first.
    RenderTexture& msaa = Make(64, 64);
    msaa.SetAntiAliasing(4);
    RenderTexture::SetActive(&msaa);
    m_Device->ClearEntries();
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(Entries("ResolveColorSurface").size(), 1u);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);

    // Releasing the active texture reports it and goes back to the back buffer.
    RenderTexture::SetActive(&plain);
    LogCapture capture;
    plain.Release();
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Releasing render texture that is set to be RenderTexture.active!");
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());

    // A device reload of render textures releases every one of them.
    RenderTexture::SetActive(&mips);
    GetGfxDevice().ReloadGraphicsResources(1);
    EXPECT_FALSE(mips.IsCreated());
    EXPECT_FALSE(msaa.IsCreated());
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTexture)
{
    RenderTexture& texture = Make(64, 64);
    m_Device->ClearEntries();
    texture.GrabPixels(-10, 0, 100, 50);
    EXPECT_TRUE(texture.IsCreated());
    const std::vector<std::string> grabs = Entries("GrabIntoRenderTexture");
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_NE(grabs[0].find(", 0, 0, 64, 50)"), std::string::npos) << grabs[0];
}

} // namespace
