// The Metal display surface over the stand-in kit: what recreateSurface: builds, the
// drawable acquired each frame, and what a present shows.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/MetalHelper.h"
#include "Classes/Vorla/tests/SurfaceParamsForTests.h"
#include "Classes/VorlaAppController.h"
#include "Platform/metal/Metal.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"

namespace {

using display_surface_tests::Params;

void PresentDisplays(const VorlaFrameStats&)
{
    DisplayManager::Instance().Present();
}

class DisplaySurfaceMetal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MTLAutoreleasePoolPush();
        CreateTextureHandleMap();
        MTLGetFrameworkBundle();
        m_LiveObjects = MTLGetLiveObjectCount();
        m_Kit = MTLRef<MTLDevice>::Adopt(new MTLDevice());
        ShellSetRenderingAPI(apiMetal);
        ShellSetSelectionDeviceMetal(m_Kit.Get(), 0, 0);
        InstallMetalDisplayHooks();
        ShellSetPresentCallbackMetal(&PresentDisplays);
        UIScreen::Main().bounds = {40.0, 30.0};
        m_View.SetBounds({40.0, 30.0});
        m_View.SetContentScaleFactor(2.0);
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, &m_View);
        device = static_cast<GfxDeviceMetal*>(CreateDirectGfxDevice(kGfxRendererMetal, false));
        ASSERT_NE(nullptr, device);
        SetGfxDevice(device);
        SetUnderlyingGfxDevice(device);
    }
    void TearDown() override
    {
        if (ShellGetMetalCommandQueue() != nullptr)
            ShellGetMetalCommandQueue()->WaitUntilIdle();
        DisplayManager::Destroy();
        if (device != nullptr) {
            SetGfxDevice(nullptr);
            SetUnderlyingGfxDevice(nullptr);
            VorlaDelete(device, kMemLabelGfxDevice);
        }
        ShellSetPresentCallbackMetal(nullptr);
        RemoveMetalDisplayHooks();
        ShellReleaseMetal();
        ShellSetRenderingAPI(apiNone);
        UIScreen::Main() = UIScreen();
        DestroyTextureHandleMap();
        MTLAutoreleasePoolPop();
        GetGraphicsCapabilities().ResetToDefaults();
        m_Kit.Reset(nullptr);
        EXPECT_EQ(m_LiveObjects, MTLGetLiveObjectCount()) << "every kit object was given back";
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }
    VorlaDisplaySurfaceMTL& Surface() { return *static_cast<VorlaDisplaySurfaceMTL*>(Main().GetSurface()); }
    RenderSurfaceMetal& Record(RenderSurface* surface)
    {
        return *static_cast<RenderSurfaceMetal*>(device->GetRealRenderSurface(surface));
    }
    void ClearBackBuffer(float r, float g, float b)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = device->GetBackBufferColorSurface();
        setup.depth = device->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        device->SetRenderTargets(setup);
        device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(r, g, b, 1.0f), 1.0f, 0);
    }

    GfxDeviceMetal* device = nullptr;
    MTLRef<MTLDevice> m_Kit;
    int m_LiveObjects = 0;
    UIWindow m_Window{CGSize{40.0, 30.0}};
    UIView m_View{CGSize{40.0, 30.0}};
};

TEST_F(DisplaySurfaceMetal, RecreateSurfaceRebuildsTheSystemSurfaceAlwaysAndTheRestWhenChanged)
{
    struct Case
    {
        const char* name;
        RenderingSurfaceParams second;
        SurfaceRebuildCounts expected;
    } cases[] = {
        {"same parameters", Params(), {1, 0, 0, 1}},
        {"render size", Params(0, 50, 40), {1, 1, 1, 1}},
        {"sample count", Params(4), {1, 1, 1, 1}},
        {"depth setting only", Params(0, -1, -1, 0, 1), {1, 0, 1, 1}},
        {"sRGB only", Params(0, -1, -1, 1), {1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Main().RecreateSurface(Params());
        const SurfaceRebuildCounts before = Main().GetRebuildCounts();
        Main().RecreateSurface(c.second);
        const SurfaceRebuildCounts after = Main().GetRebuildCounts();
        EXPECT_EQ(c.expected.systemSurface, after.systemSurface - before.systemSurface);
        EXPECT_EQ(c.expected.renderingSurface, after.renderingSurface - before.renderingSurface);
        EXPECT_EQ(c.expected.depthBuffer, after.depthBuffer - before.depthBuffer);
        EXPECT_EQ(c.expected.engineBuffers, after.engineBuffers - before.engineBuffers);
    }
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm_sRGB), Surface().layer->pixelFormat)
        << "an sRGB change alone reaches the layer";
}

TEST_F(DisplaySurfaceMetal, TheDevicesSetUpMakesTheQueueAndEnsuringBuildsTheSurfaces)
{
    ASSERT_NE(nullptr, Main().GetSurface());
    EXPECT_EQ(Surface().commandQueue, ShellGetMetalCommandQueue());
    EXPECT_EQ(nullptr, Surface().engineColorBuffer);
    EnsureDisplaySurface(&Main());
    EXPECT_NE(nullptr, Surface().engineColorBuffer);
    EXPECT_EQ(80u, Surface().systemW);
    EXPECT_EQ(Surface().engineColorBuffer, ShellGetMainDisplayColorSurface());
    EXPECT_EQ(Surface().layer, ShellGetMainDisplayLayerMetal());
    const SurfaceRebuildCounts counts = Main().GetRebuildCounts();
    EnsureDisplaySurface(&Main());
    EXPECT_EQ(counts.systemSurface, Main().GetRebuildCounts().systemSurface) << "built once";
}

TEST_F(DisplaySurfaceMetal, SRGBLayersAndTargetsUseFormat81AndTheCoreVideoTexture80)
{
    Main().RecreateSurface(Params(0, 30, 20, 1));
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm_sRGB), Surface().colorFormat);
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm_sRGB), Surface().layer->pixelFormat);
    ASSERT_NE(nullptr, Surface().targetColorRT);
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm_sRGB), Surface().targetColorRT->GetPixelFormat());
    EXPECT_EQ("targetColorRT", Surface().targetColorRT->GetLabel());
    EXPECT_EQ(30, Surface().targetColorRT->GetWidth());

    Main().RecreateSurface(Params(0, 30, 20, 1, 0, 1));
    ASSERT_NE(nullptr, Surface().targetColorRT);
    EXPECT_NE(nullptr, Surface().cvPixelBuffer);
    EXPECT_EQ(uint32_t(MTLPixelFormatBGRA8Unorm), Surface().targetColorRT->GetPixelFormat());
    EXPECT_EQ(uint32_t(MTLPixelFormatDepth32Float), Surface().depthRB->GetPixelFormat());
    EXPECT_EQ(uint32_t(MTLPixelFormatStencil8), Surface().stencilRB->GetPixelFormat());
}

TEST_F(DisplaySurfaceMetal, AfterPresentTheDrawableHoldsTheClearColour)
{
    Main().RecreateSurface(Params());
    EXPECT_EQ(nullptr, Surface().targetColorRT) << "at screen size the engine draws into the drawable";
    device->BeginFrame();
    ASSERT_NE(nullptr, Surface().drawable);
    MTLRef<MTLTexture> drawn(Surface().systemColorRB);
    EXPECT_EQ(80, drawn->GetWidth());
    EXPECT_EQ(drawn.Get(), Record(Surface().engineColorBuffer).texture);
    ClearBackBuffer(1.0f, 0.0f, 0.0f);
    device->PresentFrame();
    EXPECT_EQ(nullptr, Surface().drawable) << "the frame's end drops the drawable";
    ShellGetMetalCommandQueue()->WaitUntilIdle();
    CAMetalLayer* layer = Surface().layer;
    ASSERT_EQ(1, layer->GetPresentedCount());
    MTLRef<MTLTexture> presented = layer->GetLastPresentedTexture();
    EXPECT_EQ(drawn.Get(), presented.Get());
    std::vector<uint8_t> pixels(80 * 60 * 4);
    ASSERT_TRUE(presented->GetBytes(pixels.data(), 80 * 4, MTLRegionMake2D(0, 0, 80, 60), 0));
    for (int i = 0; i < 80 * 60; ++i) {
        ASSERT_EQ(255, pixels[i * 4 + 2]) << "BGRA red at " << i;
        ASSERT_EQ(0, pixels[i * 4 + 0]);
    }
}

TEST_F(DisplaySurfaceMetal, MultisamplingWithoutATargetResolvesIntoEachNewDrawable)
{
    Main().RecreateSurface(Params(4));
    ASSERT_EQ(nullptr, Surface().targetColorRT);
    ASSERT_NE(nullptr, Surface().targetAAColorRT);
    EXPECT_EQ(4, Surface().targetAAColorRT->GetSampleCount());
    EXPECT_EQ("targetAAColorRT", Surface().targetAAColorRT->GetLabel());
    RenderSurface* engine = Surface().engineColorBuffer;
    MTLTexture* previous = nullptr;
    for (int frame = 0; frame < 2; ++frame) {
        device->BeginFrame();
        EXPECT_EQ(engine, Surface().engineColorBuffer) << "the same surface, rebuilt";
        const RenderSurfaceMetal& record = Record(engine);
        EXPECT_EQ(Surface().targetAAColorRT, record.texture);
        EXPECT_EQ(Surface().systemColorRB, record.secondTexture) << "resolving into the frame's drawable";
        EXPECT_NE(previous, record.secondTexture);
        previous = record.secondTexture;
        device->EnsureRenderPass();
        const MTLRenderPassColorAttachmentDescriptor* a =
            device->GetCurrentEncoder()->GetDescriptor().colorAttachments[0].Get();
        EXPECT_EQ(Surface().targetAAColorRT, a->texture.Get());
        EXPECT_EQ(Surface().systemColorRB, a->resolveTexture.Get());
        device->PresentFrame();
        ShellGetMetalCommandQueue()->WaitUntilIdle();
    }
}

TEST_F(DisplaySurfaceMetal, ATargetOfAnotherSizeIsBlittedOntoTheDrawable)
{
    Main().RecreateSurface(Params(0, 30, 20));
    ASSERT_NE(nullptr, Surface().targetColorRT);
    device->BeginFrame();
    MTLTexture* drawable = Surface().systemColorRB;
    MTLCommandBuffer* buffer = device->GetCurrentCommandBuffer();
    const int encoders = buffer->GetRenderEncoderCount();
    DisplayManager::Instance().Present();
    ASSERT_EQ(encoders + 1, buffer->GetRenderEncoderCount());
    MTLRenderCommandEncoder* blit = buffer->GetRenderEncoder(buffer->GetRenderEncoderCount() - 1);
    EXPECT_EQ(drawable, blit->GetDescriptor().colorAttachments[0]->texture.Get());
    ASSERT_EQ(1u, blit->GetDraws().size());
    EXPECT_EQ(Surface().targetColorRT, blit->GetDraws()[0].state.fragmentTextures[0]);
    EXPECT_EQ(1, buffer->GetPresentedDrawableCount());
}

// The display manager ends (the main surface gives back its queue) while the device still
// has a command buffer open on that queue: the buffer commits and the queue goes after it.
TEST_F(DisplaySurfaceMetal, TheOpenCommandBufferKeepsItsQueueWhenTheMainSurfaceGoes)
{
    Main().RecreateSurface(Params());
    device->BeginFrame();
    ClearBackBuffer(0.0f, 0.0f, 1.0f);
    device->EndFrame();
    device->PresentFrame(); // opens the next frame's buffer on the main surface's queue
    device->BeginFrame();
    ClearBackBuffer(1.0f, 0.0f, 0.0f);
    MTLCommandBuffer* open = device->GetCurrentCommandBuffer();
    ASSERT_NE(nullptr, open);
    open->Retain();
    DisplayManager::Destroy();
    device->CommitAndRenew(true);
    EXPECT_EQ(uint32_t(MTLCommandBufferStatusCompleted), open->GetStatus());
    EXPECT_EQ(nullptr, device->GetCurrentCommandBuffer()) << "no queue is left to open a buffer on";
    open->Release();
}

} // namespace

// The same display with the Metal device behind the threaded client: frames begin and
// present on the render thread while the main thread detaches the screen.
namespace {
void PoolScope(bool enter)
{
    if (enter)
        MTLAutoreleasePoolPush();
    else
        MTLAutoreleasePoolPop();
}

class DisplaySurfaceMetalThreaded : public DisplaySurfaceMetal
{
protected:
    void TearDown() override
    {
        if (m_Client != nullptr) {
            // The main thread takes the device for the display's end; the worker then quits
            // and destroys the device.
            m_Client->BindContextToThread();
            if (ShellGetMetalCommandQueue() != nullptr)
                ShellGetMetalCommandQueue()->WaitUntilIdle();
            DisplayManager::Destroy();
            SetGfxDevice(nullptr);
            delete m_Client;
            device = nullptr;
        }
        DisplaySurfaceMetal::TearDown();
    }
    void StartClient()
    {
        m_Client = new GfxDeviceClient(true, kGfxCreateThreaded);
        m_Client->GetWorker()->SetCommandScope(&PoolScope);
        m_Client->GetWorker()->StartupWithDevice(device, true);
        m_Client->FinishStartup(device);
        SetGfxDevice(m_Client);
    }
    void Frame()
    {
        m_Client->BeginFrame();
        RenderTargetSetup setup = {}; // the display's buffers, as the render thread has them
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        m_Client->SetRenderTargets(setup);
        m_Client->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBA(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        m_Client->EndFrame();
        m_Client->PresentFrame();
    }

    GfxDeviceClient* m_Client = nullptr;
};
TEST_F(DisplaySurfaceMetalThreaded, DetachingAScreenWhileTheClientPresentsWaitsForTheRenderThread)
{
    Main().RecreateSurface(Params());
    UIScreen external;
    external.bounds = {20.0, 10.0};
    external.scale = 1.0;
    UIScreen::Connect(&external);
    DisplayConnection* connection = DisplayManager::Instance().Display(&external);
    ASSERT_NE(nullptr, connection);
    EnsureDisplaySurface(connection);
    ASSERT_NE(nullptr, connection->GetSurface());
    StartClient();
    CAMetalLayer* layer = Surface().layer;
    for (int i = 0; i < 3; ++i)
        Frame();
    // The render thread may still be presenting the displays when the screen goes.
    UIScreen::Disconnect(&external);
    EXPECT_EQ(nullptr, DisplayManager::Instance().Display(&external));
    for (int i = 0; i < 2; ++i)
        Frame();
    m_Client->BindContextToThread(); // the render thread ran every command
    ShellGetMetalCommandQueue()->WaitUntilIdle();
    EXPECT_EQ(5, layer->GetPresentedCount());
    m_Client->UnbindContextFromThread();
}

} // namespace
