// The display manager and the OpenGL ES display surface on Mesa: what recreateSurface:
// rebuilds, which framebuffers a surface has, and what a present shows.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/tests/SurfaceParamsForTests.h"
#include "Platform/corevideo/CoreVideo.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {
std::vector<std::string> g_Calls;
std::vector<void*> g_Screens;

void RecordDisplayCall(const char* method, const std::vector<void*>* screens)
{
    g_Calls.push_back(method);
    if (screens != nullptr)
        g_Screens = *screens;
}

using display_surface_tests::Params;

class DisplaySurfaceOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitRenderingGLES();
        ShellSetDisplayMethodCaller(&RecordDisplayCall);
        g_Calls.clear();
        g_Screens.clear();
        SetScreen(40.0, 30.0);
        m_View.SetContentScaleFactor(2.0);
        m_View.GetEAGLLayer()->keepPresentedFrame = true;
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        ShellSetDisplayMethodCaller(nullptr);
        UIScreen::Main() = UIScreen();
        GetGLESSurfaceSupport() = GLESSurfaceSupport();
        GLESDeviceOnMesa::TearDown();
    }

    void SetScreen(double width, double height)
    {
        UIScreen::Main().bounds = {width, height};
        m_View.SetBounds({width, height});
    }

    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }
    VorlaDisplaySurfaceGLES& Surface() { return *Main().GetSurfaceGLES(); }

    // Clears the engine's colour buffer, presents, and returns the presented frame.
    const std::vector<uint8_t>& ClearAndPresent(float r, float g, float b)
    {
        ShellSetBackBufferSurfaces(Surface().engineColorBuffer, Surface().engineDepthBuffer);
        m_Device->SetRenderTargets(Target(Surface().engineColorBuffer, Surface().engineDepthBuffer));
        m_Device->Clear(kGfxClearAll, ColorRGBA(r, g, b, 1), 1.0f, 0);
        DisplayManager::Instance().Present();
        return m_View.GetEAGLLayer()->presentedFrame;
    }

    UIWindow m_Window{CGSize{40.0, 30.0}};
    UIView m_View{CGSize{40.0, 30.0}};
};

struct RebuildCase
{
    const char* name;
    RenderingSurfaceParams second;
    SurfaceRebuildCounts expected;
};

TEST_F(DisplaySurfaceOnMesa, RecreateSurfaceRebuildsOnlyWhatChanged)
{
    const RebuildCase cases[] = {
        {"same parameters", Params(), {0, 0, 0, 0}},
        {"render size 0 is the screen size", Params(0, 0, 0), {0, 0, 0, 0}},
        {"render size", Params(0, 50, 40), {0, 1, 1, 1}},
        {"sample count", Params(4), {0, 1, 1, 1}},
        {"depth setting only", Params(0, -1, -1, 0, 1), {0, 0, 1, 0}},
        {"CoreVideo use only", Params(0, -1, -1, 0, 0, 1), {0, 1, 0, 1}},
        {"sRGB only", Params(0, -1, -1, 1), {0, 1, 0, 1}},
    };
    for (const RebuildCase& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayManager::Destroy();
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, &m_View);
        Main().RecreateSurface(Params());
        const SurfaceRebuildCounts before = Main().GetRebuildCounts();
        EXPECT_EQ(1, before.systemSurface);
        Main().RecreateSurface(c.second);
        const SurfaceRebuildCounts after = Main().GetRebuildCounts();
        EXPECT_EQ(c.expected.systemSurface, after.systemSurface - before.systemSurface);
        EXPECT_EQ(c.expected.renderingSurface, after.renderingSurface - before.renderingSurface);
        EXPECT_EQ(c.expected.depthBuffer, after.depthBuffer - before.depthBuffer);
        EXPECT_EQ(c.expected.engineBuffers, after.engineBuffers - before.engineBuffers);
        // The same parameters again rebuild nothing.
        Main().RecreateSurface(c.second);
        EXPECT_EQ(after.renderingSurface, Main().GetRebuildCounts().renderingSurface);
        EXPECT_EQ(after.depthBuffer, Main().GetRebuildCounts().depthBuffer);
        EXPECT_EQ(after.systemSurface, Main().GetRebuildCounts().systemSurface);
    }
}

TEST_F(DisplaySurfaceOnMesa, RenderSizeFollowsTheScreenUnlessGiven)
{
    Main().RecreateSurface(Params(0, -1, 0));
    EXPECT_EQ(80u, Surface().targetW);
    EXPECT_EQ(60u, Surface().targetH);
    EXPECT_EQ(80u, Surface().systemW);

    Main().RecreateSurface(Params(0, 50, 40));
    SetScreen(30.0, 40.0);
    Main().RecreateSurface(Params(0, 50, 40));
    EXPECT_EQ(60u, Surface().systemW);
    EXPECT_EQ(80u, Surface().systemH);
    EXPECT_EQ(50u, Surface().targetW);
    EXPECT_EQ(40u, Surface().targetH);
    EXPECT_EQ(2, Main().GetRebuildCounts().systemSurface);
}

TEST_F(DisplaySurfaceOnMesa, WithoutMultisampleSupportASampleCountIsNoChange)
{
    GetGLESSurfaceSupport().multisample = false;
    Main().RecreateSurface(Params());
    const SurfaceRebuildCounts before = Main().GetRebuildCounts();
    Main().RecreateSurface(Params(4));
    EXPECT_EQ(0, Surface().msaaSamples);
    EXPECT_EQ(0u, Surface().msaaFB);
    EXPECT_EQ(before.renderingSurface, Main().GetRebuildCounts().renderingSurface);
}

TEST_F(DisplaySurfaceOnMesa, AtScreenSizeOnlyTheSystemFramebufferExistsAndPresentShowsTheFrame)
{
    Main().RecreateSurface(Params());
    EXPECT_NE(0u, Surface().systemFB);
    EXPECT_EQ(0u, Surface().targetFB);
    EXPECT_EQ(0u, Surface().msaaFB);
    EXPECT_EQ(nullptr, Surface().systemColorBuffer);
    EXPECT_EQ(nullptr, Surface().resolvedColorBuffer);
    const std::vector<uint8_t>& frame = ClearAndPresent(0, 1, 0);
    EXPECT_EQ(80, m_View.GetEAGLLayer()->presentedWidth);
    EXPECT_EQ(60, m_View.GetEAGLLayer()->presentedHeight);
    EXPECT_TRUE(AllPixels(frame, 0, 255, 0, 255));
}

TEST_F(DisplaySurfaceOnMesa, MultisampledAtScreenSizeResolvesIntoTheSystemFramebuffer)
{
    Main().RecreateSurface(Params(4));
    EXPECT_NE(0u, Surface().msaaFB);
    EXPECT_EQ(0u, Surface().targetFB);
    EXPECT_EQ(nullptr, Surface().resolvedColorBuffer);
    EXPECT_NE(nullptr, Surface().systemColorBuffer);
    EXPECT_TRUE(AllPixels(ClearAndPresent(1, 0, 0), 255, 0, 0, 255));
}

TEST_F(DisplaySurfaceOnMesa, MultisampledAtHalfSizeResolvesIntoTheTargetAndIsCopiedUp)
{
    SetScreen(375.0, 667.0);
    Main().RecreateSurface(Params(4, 375, 667));
    EXPECT_EQ(750u, Surface().systemW);
    EXPECT_EQ(1334u, Surface().systemH);
    EXPECT_NE(0u, Surface().msaaFB);
    EXPECT_NE(0u, Surface().targetFB);
    ASSERT_NE(nullptr, Surface().resolvedColorBuffer);
    ASSERT_NE(nullptr, Surface().systemColorBuffer);
    const std::vector<uint8_t>& frame = ClearAndPresent(0, 0, 1);
    ASSERT_EQ(750u * 1334u * 4u, frame.size());
    EXPECT_TRUE(AllPixels(frame, 0, 0, 255, 255));
}

TEST_F(DisplaySurfaceOnMesa, DisabledDepthGivesAStoragelessDepthSurface)
{
    Main().RecreateSurface(Params(0, -1, -1, 0, 1));
    EXPECT_EQ(0u, Surface().depthRB);
    ASSERT_NE(nullptr, Surface().engineDepthBuffer);
    EXPECT_EQ(0, Surface().engineDepthBuffer->textureID);
    EXPECT_NE(0, Surface().engineDepthBuffer->flags & kSurfaceCreateNeverUsed);
    EXPECT_TRUE(AllPixels(ClearAndPresent(1, 1, 0), 255, 255, 0, 255));
}

TEST_F(DisplaySurfaceOnMesa, CoreVideoTargetIsDrawnAndTurningItOffLeavesNoTextureName)
{
    Main().RecreateSurface(Params(0, -1, -1, 0, 0, 1));
    ASSERT_NE(nullptr, Surface().cvTextureCache);
    ASSERT_NE(nullptr, Surface().cvPixelBuffer);
    EXPECT_EQ(CVOpenGLESTextureGetName(static_cast<CVOpenGLESTexture*>(Surface().cvTextureCacheTexture)),
              Surface().targetColorRT);
    EXPECT_NE(0u, Surface().targetFB);
    EXPECT_TRUE(AllPixels(ClearAndPresent(1, 0, 0), 255, 0, 0, 255));

    const GLuint texture = Surface().targetColorRT;
    Main().RecreateSurface(Params());
    EXPECT_EQ(nullptr, Surface().cvTextureCache);
    EXPECT_EQ(nullptr, Surface().cvTextureCacheTexture);
    EXPECT_EQ(nullptr, Surface().cvPixelBuffer);
    EXPECT_EQ(0u, Surface().targetColorRT);
    EXPECT_EQ(0u, Surface().targetFB);
    EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(DisplaySurfaceOnMesa, ACacheTextureHoldsThePixelBuffersBytesAsRGBA)
{
    Main().RecreateSurface(Params());
    CVPixelBuffer* buffer = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVPixelBufferCreate(2, 1, kCVPixelFormatType_32BGRA, &buffer));
    buffer->bytes = {0x10, 0x20, 0x30, 0xFF, 0xAA, 0xBB, 0xCC, 0x80};
    CVOpenGLESTextureCache* cache = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreate(ShellMainDisplayContextGLES(), &cache));
    CVOpenGLESTexture* texture = nullptr;
    ASSERT_EQ(kCVReturnSuccess, CVOpenGLESTextureCacheCreateTextureFromImage(cache, buffer, &texture));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, CVOpenGLESTextureGetName(texture),
                           0);
    std::vector<uint8_t> texels(8, 0);
    glReadPixels(0, 0, 2, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ((std::vector<uint8_t>{0x30, 0x20, 0x10, 0xFF, 0xCC, 0xBB, 0xAA, 0x80}), texels);
    CVOpenGLESTextureRelease(texture);
    CVPixelBufferRelease(buffer);
    CVOpenGLESTextureCacheRelease(cache);
    // Sizes the kit refuses.
    CVPixelBuffer* refused = nullptr;
    EXPECT_EQ(kCVReturnInvalidArgument, CVPixelBufferCreate(0, 4, kCVPixelFormatType_32BGRA, &refused));
    EXPECT_EQ(kCVReturnInvalidArgument, CVPixelBufferCreate(16385, 4, kCVPixelFormatType_32BGRA, &refused));
    EXPECT_EQ(nullptr, refused);
}

TEST_F(DisplaySurfaceOnMesa, RequestedResolutionAppliesAtTheNextPresent)
{
    Main().RecreateSurface(Params());
    Main().RequestRenderingResolution({40.0, 30.0});
    EXPECT_EQ(80u, Surface().targetW);
    ClearAndPresent(0, 0, 0);
    EXPECT_FALSE(Main().NeedsRecreateSurface());
    EXPECT_EQ(40u, Surface().targetW);
    EXPECT_EQ(30u, Surface().targetH);
    EXPECT_EQ(40.0, Main().GetRequestedRenderingSize().width);
    EXPECT_TRUE(AllPixels(ClearAndPresent(0, 1, 1), 0, 255, 255, 255));
}

TEST_F(DisplaySurfaceOnMesa, SecondaryScreensAreCountedEnumeratedWithSurfacesAndDetached)
{
    Main().RecreateSurface(Params());
    UIScreen second;
    second.bounds = {20.0, 10.0};
    second.scale = 1.0;
    UIScreen::Connect(&second);
    EXPECT_EQ(2, GetDisplayCount());
    ASSERT_EQ(2u, g_Screens.size());
    int enumerated = 0;
    DisplayManager::Instance().EnumerateDisplays([&](DisplayConnection&) { ++enumerated; });
    EXPECT_EQ(1, enumerated);
    // Without a surface it goes without touching the engine.
    UIScreen::Disconnect(&second);
    EXPECT_EQ(1, GetDisplayCount());

    UIScreen::Connect(&second);
    int width = 0, height = 0;
    DisplayGetRenderingExtImpl(&second, &width, &height);
    EXPECT_EQ(20, width);
    EXPECT_EQ(10, height);
    ASSERT_NE(nullptr, ShellGetDisplayInfo(1));
    EXPECT_EQ(20, ShellGetDisplayInfo(1)->renderingWidth);
    EXPECT_EQ(ShellMainDisplayContextGLES(), EAGLContext::CurrentContext());
    enumerated = 0;
    DisplayManager::Instance().EnumerateDisplays([&](DisplayConnection&) { ++enumerated; });
    EXPECT_EQ(2, enumerated);
    UIScreen::Disconnect(&second);
    EXPECT_EQ(1, GetDisplayCount());
    EXPECT_EQ(ShellMainDisplayContextGLES(), EAGLContext::CurrentContext());
    EXPECT_TRUE(AllPixels(ClearAndPresent(1, 1, 1), 255, 255, 255, 255));
}

TEST_F(DisplaySurfaceOnMesa, TheEnginesDisplayListFollowsTheConnectedScreens)
{
    Main().RecreateSurface(Params());
    UIScreen second;
    second.bounds = {20.0, 10.0};
    second.scale = 1.0;
    second.preferredMode = {20.0, 10.0};
    UIScreen::Connect(&second);
    ASSERT_EQ(2, GetPlatformDisplayCount());
    int width = 0, height = 0;
    ASSERT_TRUE(GetPlatformDisplaySize(0, &width, &height));
    EXPECT_EQ(static_cast<int>(Main().GetScreenSize().width), width);
    EXPECT_EQ(static_cast<int>(Main().GetScreenSize().height), height);
    ASSERT_TRUE(GetPlatformDisplaySize(1, &width, &height));
    EXPECT_EQ(20, width);
    EXPECT_EQ(10, height);
    // A display whose surface is rebuilt at another size is published again.
    SetScreen(30.0, 20.0);
    Main().RecreateSurface(Params());
    ASSERT_TRUE(GetPlatformDisplaySize(0, &width, &height));
    EXPECT_EQ(static_cast<int>(Main().GetScreenSize().width), width);
    EXPECT_EQ(60, width);
    EXPECT_EQ(40, height);

    UIScreen::Disconnect(&second);
    EXPECT_EQ(1, GetPlatformDisplayCount());
    EXPECT_FALSE(GetPlatformDisplaySize(1, &width, &height));
    // Without the shell the engine goes back to one display of the screen's size.
    DisplayManager::Destroy();
    EXPECT_EQ(1, GetPlatformDisplayCount());
    EXPECT_FALSE(GetPlatformDisplaySize(0, &width, &height));
    DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, &m_View);
}

TEST_F(DisplaySurfaceOnMesa, DetachingAScreenSendsCamerasOnItsBuffersBackToTheScreen)
{
    Main().RecreateSurface(Params());
    ShellSetBackBufferSurfaces(Surface().engineColorBuffer, Surface().engineDepthBuffer);
    UIScreen second;
    second.bounds = {20.0, 10.0};
    second.scale = 1.0;
    UIScreen::Connect(&second);
    DisplayConnection* connection = DisplayManager::Instance().Display(&second);
    EnsureDisplaySurface(connection);
    VorlaDisplaySurfaceBase* surface = connection->GetSurface();
    ASSERT_NE(nullptr, surface);

    GameObject* onColor = CreateGameObjectWithTransform("OnColor");
    GameObject* onDepth = CreateGameObjectWithTransform("OnDepth");
    GameObject* elsewhere = CreateGameObjectWithTransform("Elsewhere");
    Camera* colorCamera = static_cast<Camera*>(AddComponent(*onColor, Camera::kClassID));
    Camera* depthCamera = static_cast<Camera*>(AddComponent(*onDepth, Camera::kClassID));
    Camera* otherCamera = static_cast<Camera*>(AddComponent(*elsewhere, Camera::kClassID));
    RenderSurface other = {};
    RenderSurfaceHandle colors[1] = {surface->engineColorBuffer};
    colorCamera->SetTargetBuffers(nullptr, 1, colors, &other, nullptr);
    RenderSurfaceHandle otherColors[1] = {&other};
    depthCamera->SetTargetBuffers(nullptr, 1, otherColors, surface->engineDepthBuffer, nullptr);
    otherCamera->SetTargetBuffers(nullptr, 1, otherColors, &other, nullptr);

    UIScreen::Disconnect(&second);
    EXPECT_EQ(1, GetDisplayCount());
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), colorCamera->GetTargetColorBuffer(0));
    EXPECT_EQ(m_Device->GetBackBufferColorSurface(), depthCamera->GetTargetColorBuffer(0));
    EXPECT_EQ(&other, otherCamera->GetTargetColorBuffer(0));
    otherCamera->SetTargetTexture(nullptr);
    for (GameObject* gameObject : {onColor, onDepth, elsewhere})
        DestroyObjectImmediate(gameObject);
}

TEST_F(DisplaySurfaceOnMesa, DisplayListIsRebuiltAndDisplaysUpdatedFiresInTheNextPlayerLoop)
{
    Main().RecreateSurface(Params());
    ShellInstallDeferredEventsHook();
    ShellUpdateDisplayList();
    ShellUpdateDisplayList();
    ASSERT_EQ((std::vector<std::string>{"RecreateDisplayList", "RecreateDisplayList"}), g_Calls);
    ASSERT_EQ(1u, g_Screens.size());
    EXPECT_EQ(static_cast<void*>(&UIScreen::Main()), g_Screens[0]);
    g_Calls.clear();
    PlayerLoopHook hook = GetPlayerLoopCallbacks().slots[7];
    GetPlayerLoopCallbacks().slots[7] = nullptr;
    ASSERT_EQ(&ShellDispatchDeferredEvents, hook);
    hook();
    hook();
    EXPECT_EQ(std::vector<std::string>{"FireDisplaysUpdated"}, g_Calls);

    EXPECT_EQ(nullptr, ShellGetDisplayInfo(8));
    EXPECT_EQ(nullptr, ShellGetDisplayInfo(1));
    ASSERT_NE(nullptr, ShellGetDisplayInfo(0));
    EXPECT_EQ(80, ShellGetDisplayInfo(0)->renderingWidth);
}
} // namespace

namespace {
TEST_F(DisplaySurfaceOnMesa, APresentedFrameIsInTheOffscreenWindowsPixels)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<EAGLWindow> window(EAGLWindow::Open(kEAGLWindowForced, 80, 60, "Vorla test"));
    ASSERT_NE(nullptr, window);
    m_View.GetEAGLLayer()->window = window.get();
    Main().RecreateSurface(Params());
    ClearAndPresent(1, 0.5f, 0);
    m_View.GetEAGLLayer()->window = nullptr;
    const unsigned pixel = window->ReadWindowPixel(40, 30);
    EXPECT_EQ(0xFFu, pixel >> 16);
    EXPECT_NEAR(0x80, static_cast<int>((pixel >> 8) & 0xFF), 1);
    EXPECT_EQ(0u, pixel & 0xFF);
    // SDL made no context current of its own.
    EXPECT_EQ(ShellMainDisplayContextGLES(), EAGLContext::CurrentContext());
}
TEST(DisplayManagerInstance, ASecondInitializeRaisesAndTheFirstInstanceStays)
{
    DisplayManager::Destroy();
    DisplayManager::Initialize();
    DisplayManager* first = &DisplayManager::Instance();
    try {
        DisplayManager::Initialize();
        ADD_FAILURE() << "no assertion";
    } catch (const NSAssertionException& failure) {
        EXPECT_STREQ("[DisplayManager Initialize] called after creating handler", failure.what());
    }
    EXPECT_EQ(first, &DisplayManager::Instance());
    DisplayManager::Destroy();
}

TEST(DisplayManagerInstance, OnlyTheMainDisplayIsRenderedByThePlayerLoop)
{
    EXPECT_TRUE(ShellDisplayRenderedByPlayerLoop(0));
    for (int index : {1, 2, 7, -1})
        EXPECT_FALSE(ShellDisplayRenderedByPlayerLoop(index)) << index;
}

} // namespace
