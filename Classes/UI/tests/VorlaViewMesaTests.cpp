// The main view on Mesa: when a layout, a rotation or a settings change rebuilds the main
// display's surface, and what the rebuild is made with.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Classes/AppLifecycle.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppController.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/testing/GLESDeviceFixture.h"

namespace {

class MainViewOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        InitRenderingGLES();
        ResetScreenManagerIPhoneState();
        InstallScreenManagerIPhone();
        InitScreenManager();
        UIScreen::Main().bounds = {40.0, 30.0};
        UIScreen::Main().scale = 2.0;
        RegisterVorlaViewClasses();
        ObjCSendClass(ObjCGetClass("VorlaRenderingView"), "InitializeForAPI:", reinterpret_cast<void*>(apiOpenGLES3));
        m_View = CreateVorlaViewFromMainScreen();
        DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(&m_Window, m_View->view.get());
        gRenderingInited = true;
        m_Quality = static_cast<QualitySettings*>(
            CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Quality->Reset();
        SetManagerInContext(ManagerContext::kQualitySettings, m_Quality);
        SetAntiAliasing(0);
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(m_Quality);
        DisplayManager::Destroy();
        delete m_View;
        gRenderingInited = false;
        ReleaseScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetScreenManagerIPhoneState();
        UIScreen::Main() = UIScreen();
        GetGLESSurfaceSupport() = GLESSurfaceSupport();
        GLESDeviceOnMesa::TearDown();
    }
    // The quality level's value as a stored level would give it.
    void SetAntiAliasing(int value) { const_cast<QualitySetting&>(m_Quality->GetCurrent()).antiAliasing = value; }
    DisplayConnection& Main() { return *DisplayManager::Instance().MainDisplay(); }
    VorlaDisplaySurfaceBase& Surface() { return *Main().GetSurface(); }
    int Rebuilds() { return Main().GetRebuildCounts().renderingSurface; }
    bool RebuildIfNeeded() { return ObjCSend(m_View, "recreateGLESSurfaceIfNeeded") != 0; }

    UIWindow m_Window{CGSize{40.0, 30.0}};
    VorlaView* m_View = nullptr;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(MainViewOnMesa, TheViewReportsItsPixelSizeAndLayoutFlagsOnlyChanges)
{
    EXPECT_EQ("CAEAGLLayer", std::string(ObjCClassGetName(reinterpret_cast<ObjCClass*>(
                                 ObjCSendClass(ObjCGetClass("VorlaRenderingView"), "layerClass")))));
    // The replaced method keeps its encoding; a class without one gets "#8@0:4".
    EXPECT_EQ("#16@0:8", ObjCClassGetClassMethodTypes(ObjCGetClass("VorlaRenderingView"), "layerClass"));
    ObjCClass* subclass = ObjCRegisterClass("MainViewTestSubview", "VorlaView");
    ObjCSendClass(subclass, "InitializeForAPI:", reinterpret_cast<void*>(apiMetal));
    EXPECT_EQ("#8@0:4", ObjCClassGetClassMethodTypes(subclass, "layerClass"));
    EXPECT_EQ(ObjCGetClass("CAMetalLayer"), reinterpret_cast<ObjCClass*>(ObjCSendClass(subclass, "layerClass")));
    EXPECT_NE(nullptr, m_View->view->GetEAGLLayer());
    // Until the orientation is known the size is not reported.
    EXPECT_EQ(0, GetScreenManager().GetWidth());
    m_View->_curOrientation = 1;
    ObjCSend(m_View, "layoutSubviews");
    EXPECT_FALSE(m_View->_recreateView);
    EXPECT_EQ(80, GetScreenManager().GetWidth());
    EXPECT_EQ(60, GetScreenManager().GetHeight());
    EXPECT_EQ(3, m_View->_curOrientation) << "a landscape-shaped view";
    m_View->view->SetBounds({30.0, 40.0});
    ObjCSend(m_View, "layoutSubviews");
    EXPECT_TRUE(m_View->_recreateView);
    EXPECT_EQ(60, GetScreenManager().GetWidth());
    EXPECT_EQ(2, m_View->_curOrientation);
}

TEST_F(MainViewOnMesa, AntiAliasingEightBuildsFourSamplesOnce)
{
    ASSERT_TRUE(RebuildIfNeeded()) << "no surface yet";
    GetGLESSurfaceSupport().multisample = true;
    SetAntiAliasing(8);
    EXPECT_TRUE(RebuildIfNeeded());
    EXPECT_EQ(4, Surface().msaaSamples);
    const int rebuilds = Rebuilds();
    EXPECT_FALSE(RebuildIfNeeded());
    EXPECT_EQ(rebuilds, Rebuilds());

    // Without multisample support a changed value alone rebuilds nothing.
    GetGLESSurfaceSupport().multisample = false;
    SetAntiAliasing(2);
    EXPECT_FALSE(RebuildIfNeeded());
}

TEST_F(MainViewOnMesa, RequestedZeroTargetsTheScreensPixels)
{
    GetScreenManager().RequestResolution(0, 0, true, 60);
    RebuildIfNeeded();
    EXPECT_EQ(80u, Surface().targetW);
    EXPECT_EQ(60u, Surface().targetH);
    GetScreenManager().RequestResolution(50, 40, true, 60);
    EXPECT_TRUE(RebuildIfNeeded());
    EXPECT_EQ(50u, Surface().targetW);
    EXPECT_EQ(50, GetScreenManager().GetWidth()) << "the engine buffer's size is reported";
    EXPECT_FALSE(RebuildIfNeeded());
}

TEST_F(MainViewOnMesa, ARebuildBeforeGraphicsOnlyClearsTheFlag)
{
    gRenderingInited = false;
    m_View->_recreateView = true;
    const long frames = ShellGetFrameCount();
    ObjCSend(m_View, "recreateGLESSurface");
    EXPECT_EQ(nullptr, Main().GetSurface());
    EXPECT_FALSE(m_View->_recreateView);
    EXPECT_EQ(frames, ShellGetFrameCount());
}

TEST_F(MainViewOnMesa, RotationsTurnTheContentOrientation)
{
    VorlaViewRotation rotation{3, 0};
    m_View->_curOrientation = 0;
    ObjCSend(m_View, "willRotateToOrientation:fromOrientation:", &rotation);
    EXPECT_EQ(3, m_View->_curOrientation) << "from unknown: the target itself";
    rotation = VorlaViewRotation{1, 3};
    ObjCSend(m_View, "willRotateToOrientation:fromOrientation:", &rotation);
    EXPECT_EQ(1, m_View->_curOrientation);
    rotation = VorlaViewRotation{2, 9};
    ObjCSend(m_View, "willRotateToOrientation:fromOrientation:", &rotation);
    EXPECT_EQ(2, m_View->_curOrientation) << "9 counts as portrait";
}

} // namespace

namespace {

// The desktop window on SDL's offscreen driver: a resize plays a rotation, focus loss the
// phone's resign.
TEST_F(MainViewOnMesa, AResizedWindowRotatesAndRebuildsAndFocusLossResigns)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::unique_ptr<EAGLWindow> window(EAGLWindow::Open(kEAGLWindowForced, 750, 1334, "Vorla"));
    if (window == nullptr)
        GTEST_SKIP() << "SDL's offscreen driver is not available";
    RegisterVorlaAppController();
    auto* delegate = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
    ObjCSend(delegate, "init");
    delegate->_vorlaView = m_View;
    window->onEvent = [delegate](EAGLWindowEvent event, int width, int height) {
        ShellHandleWindowEvent(delegate, event, width, height);
    };
    GetScreenManager().SetRequestedOrientation(kPortrait);
    m_View->_curOrientation = 1;
    ObjCSend(m_View, "layoutSubviews");
    ObjCSend(m_View, "recreateGLESSurfaceIfNeeded");
    ASSERT_EQ(80u, Surface().targetW);

    // The offscreen driver's pixels are its points.
    window->SetSize(1334, 750);
    window->PumpEvents();
    EXPECT_EQ(667.0, m_View->view->GetBounds().width) << "pixels over the view's scale";
    EXPECT_EQ(3, m_View->_curOrientation);
    EXPECT_EQ(3, ShellGetRequestedOrientation());
    EXPECT_TRUE(m_View->_recreateView);
    const long frames = ShellGetFrameCount();
    ObjCSend(delegate, "repaint");
    EXPECT_EQ(1334u, Surface().targetW);
    EXPECT_EQ(750u, Surface().targetH);
    EXPECT_FALSE(m_View->_recreateView);
    EXPECT_EQ(frames + 1, ShellGetFrameCount());

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    for (Uint32 id = 1; id < 8; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr)
            focus.window.windowID = id;
    }
    SDL_PushEvent(&focus);
    window->PumpEvents();
    EXPECT_TRUE(gDidResignActive);
    gDidResignActive = false;
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    delete delegate;
}

} // namespace
