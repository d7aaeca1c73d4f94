#include "Classes/VorlaAppController.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/AppLifecycle.h"
#include "Classes/InputSources.h"
#include "Classes/Notifications.h"
#include "Classes/PlayerShell.h"
#include "Classes/ShellFlags.h"
#include "Classes/StateHashes.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorlaAppController+ViewHandling.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/Vorla/MetalHelper.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/eagl/EAGLContext.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Platform/metal/Metal.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UITextInput.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/ios/ShellSettings.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/player/PlayerQuit.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/FrameRate.h"

namespace {

VorlaAppController* s_Controller = nullptr;
int s_SelectedAPI = apiNone;
long s_PresentedFrames = 0;
long s_Frames = 0;
bool s_QuitDone = false;

// A counted run's date and time: a fixed day at noon plus the locked clock's time since
// start-up, so what shows the time of day (the status bar) and what seeds from its
// milliseconds repeat on every run and every machine.
int64_t CountedRunClock()
{
    const int64_t noon = System::DateTime::FromParts(2026, 1, 1, 12, 0, 0).get_Ticks();
    TimeManager* time = GetTimeManagerPtr();
    const double elapsed = time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    return noon + static_cast<int64_t>(elapsed * System::DateTime::kTicksPerSecond);
}

VorlaAppController* Self(NSObject* object)
{
    return static_cast<VorlaAppController*>(object);
}

void* IntArgument(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

NSObject* AllocateController(ObjCClass*)
{
    return new VorlaAppController();
}

// The shell's quit path for a stop signal or the frame limit as for a script's quit.
void QuitFromEngine()
{
    if (s_QuitDone)
        return;
    s_QuitDone = true;
    ShellShutdownEngine();
    ShellQuitApplication();
}

// Makes the main display's context current for a frame and restores the previous one.
class CurrentContextScope
{
public:
    CurrentContextScope()
        : m_Active(s_SelectedAPI != apiMetal && IsGfxDevicePresent() && ShellMasterContextGLES() != nullptr),
          m_Previous(EAGLContext::CurrentContext())
    {
        if (m_Active)
            ShellMakeMainContextCurrentGLES();
    }
    ~CurrentContextScope()
    {
        if (m_Active && EAGLContext::CurrentContext() != m_Previous)
            EAGLContext::SetCurrentContext(m_Previous);
    }

private:
    bool m_Active;
    EAGLContext* m_Previous;
};

// ---- methods ------------------------------------------------------------------------

intptr_t Init(NSObject* self, void*)
{
    static const struct
    {
        const char* selector;
        const char* text;
    } kWithdrawn[] = {
        {"createVorlaViewImpl", "createVorlaViewImpl is deprecated and will not be called. Override createVorlaView"},
        {"createViewHierarchyImpl",
         "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController"},
        {"createViewHierarchy", "createViewHierarchy is deprecated and will not be implemented. Use createUI"},
    };
    for (const auto& withdrawn : kWithdrawn) {
        if (ObjCRespondsToSelector(self, withdrawn.selector))
            NSAssertionFailure("%s", withdrawn.text);
    }
    Self(self)->_processorCount = GetProcessorCount();
    s_Controller = Self(self);
    SetFrameRateChangeCallback(&ShellCallbackFramerateChange);
    return reinterpret_cast<intptr_t>(self);
}

intptr_t WillFinishLaunching(NSObject*, void*)
{
    return 1;
}

intptr_t DidFinishLaunching(NSObject* self, void* launchOptions)
{
    std::puts("-> applicationDidFinishLaunching()");
    std::fflush(stdout);
    AddLaunchOptionsLocalNotification(static_cast<const NSDictionary*>(launchOptions));
    VorlaAppController& controller = *Self(self);
    UIDevice::Current().generatesDeviceOrientationNotifications = true;
    ShellInitEngineNoGraphics(GetBundleContentsFolder().c_str());
    ObjCSend(self, "selectRenderingAPI");
    const UIScreen& screen = UIScreen::Main();
    controller._window = new UIWindow(screen.bounds);
    const EAGLWindowChoice choice = static_cast<EAGLWindowChoice>(ShellGetWindowChoice());
    // Asked for a window where there is no display: SDL is sent to its offscreen driver
    // at once (its display drivers would only complain), and the player says so.
    const bool noDisplay = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (choice == kEAGLWindowForced && noDisplay && std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    controller._desktopWindow = EAGLWindow::Open(choice, static_cast<int>(screen.bounds.width * screen.scale),
                                                 static_cast<int>(screen.bounds.height * screen.scale), "Vorla");
    if (choice == kEAGLWindowForced) {
        const char* driver = controller._desktopWindow != nullptr ? controller._desktopWindow->GetVideoDriver() : "";
        if (controller._desktopWindow == nullptr)
            PrintfConsole("   -window: no window could be opened; the frames run without one\n");
        else if (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)
            PrintfConsole("   -window: no display; the window is SDL's \"%s\" one and shows nothing\n", driver);
    }
    // The main display: its view's layer is the drawable the frames are presented into,
    // shown in the desktop window when there is one.
    DisplayManager::Initialize();
    RegisterVorlaViewClasses();
    ObjCSendClass(ObjCGetClass("VorlaRenderingView"), "InitializeForAPI:", IntArgument(s_SelectedAPI));
    controller._vorlaView = reinterpret_cast<NSObject*>(ObjCSend(self, "createVorlaView"));
    controller._mainView = static_cast<VorlaView*>(controller._vorlaView)->view.get();
    if (CAEAGLLayer* layer = controller._mainView->GetEAGLLayer())
        layer->window = controller._desktopWindow;
    DisplayManager::Instance().MainDisplay()->CreateWithWindowAndView(controller._window, controller._mainView);
    ObjCSend(self, "createUI");
    if (controller._desktopWindow != nullptr) {
        VorlaAppController* delegate = &controller;
        controller._desktopWindow->onEvent = [delegate](EAGLWindowEvent event, int width, int height) {
            ShellHandleWindowEvent(delegate, event, width, height);
        };
        controller._desktopWindow->onInput = [](const EAGLInputEvent& event) { ShellInputFromWindow(event); };
        // Closing the window ends the application.
        NSRunLoop::Main().AddInputSource([&controller] {
            controller._desktopWindow->SetTextInput(UIKeyboardIsVisible());
            if (controller._desktopWindow->PumpEvents() && !s_QuitDone) {
                s_QuitDone = true;
                UIApplication::Shared().Terminate();
            }
        });
    }
    NSRunLoop::Main().AddInputSource([] {
        if (ShellStopSignalReceived())
            QuitFromEngine();
    });
    ObjCSend(self, "preStartVorla");
    return 1;
}

intptr_t WillTerminate(NSObject*, void*)
{
    std::puts("-> applicationWillTerminate()");
    std::fflush(stdout);
    ShellShutdownEngine();
    return 0;
}

intptr_t SelectRenderingAPI(NSObject*, void*)
{
    if (s_SelectedAPI != apiNone)
        NSAssertionFailure("[VorlaAppController selectRenderingApi] called twice");
    int apis[3];
    const int count = ShellGetRenderingAPIList(3, apis);
    for (int i = 0; i < count && s_SelectedAPI == apiNone; ++i) {
        const int api = apis[i];
        if (api == apiOpenGLES2 || (api == apiOpenGLES3 && gIOS70OrNewer)) {
            EAGLContext* context =
                EAGLContext::Create(api == apiOpenGLES2 ? kEAGLRenderingAPIOpenGLES2 : kEAGLRenderingAPIOpenGLES3);
            ShellSetEAGLContext(context);
            if (context != nullptr)
                s_SelectedAPI = api;
        }
        if (api == apiMetal && gIOS80OrNewer) {
            // The kit's bundle and system device; the display manager then owns the displays.
            MTLDevice* device = MTLGetFrameworkBundle() != nullptr ? MTLCreateSystemDefaultDevice() : nullptr;
            if (device != nullptr) {
                const CGSize size = UIScreen::Main().bounds;
                ShellSetSelectionDeviceMetal(device, static_cast<int>(size.width), static_cast<int>(size.height));
                device->Release();
                InstallMetalDisplayHooks();
                s_SelectedAPI = api;
            }
        }
    }
    ShellSetRenderingAPI(s_SelectedAPI);
    return s_SelectedAPI;
}

intptr_t RenderingAPI(NSObject*, void*)
{
    if (s_SelectedAPI == apiNone)
        NSAssertionFailure("[VorlaAppController renderingAPI] called before [VorlaAppController selectRenderingApi]");
    return s_SelectedAPI;
}

intptr_t StartVorla(NSObject* self, void*)
{
    if (gEngineReady)
        NSAssertionFailure("[VorlaAppController startVorla:] called after Vorla has been initialized");
    ShellInitEngineGraphics();
    ShellLoadFirstLevel();
    ObjCSend(self, "showGameUI");
    ObjCSend(self, "createDisplayLink");
    return 0;
}

void FrameResolvedToRenderDelegate()
{
    NSObject* delegate = s_Controller != nullptr ? s_Controller->_renderDelegate : nullptr;
    if (ObjCRespondsToSelector(delegate, "onFrameResolved"))
        ObjCSend(delegate, "onFrameResolved");
}

intptr_t CallbackGfxInited(NSObject* self, void*)
{
    gRenderingInited = true;
    if (VorlaSelectedRenderingAPI() != apiMetal)
        ShellCreateMainDisplaySurfaceGLES();
    else if (DisplayConnection* main = DisplayManager::Instance().MainDisplay())
        EnsureDisplaySurface(main);
    NSObject* delegate = Self(self)->_renderDelegate;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (main != nullptr && main->GetSurface() != nullptr && ObjCRespondsToSelector(delegate, "mainDisplayInited:"))
        ObjCSend(delegate, "mainDisplayInited:", main->GetSurface());
    ShellSetFrameResolvedCallback(&FrameResolvedToRenderDelegate);
    ObjCSend(self, "shouldAttachRenderDelegate");
    return 0;
}

intptr_t ShowGameUI(NSObject* self, void*)
{
    VorlaAppController& controller = *Self(self);
    HideSplashScreen();
    HideActivityIndicator();
    if (controller._window != nullptr) {
        controller._window->AddSubview(controller._rootView);
        controller._window->rootViewController = controller._rootController;
        controller._window->BringSubviewToFront(controller._rootView);
    }
    gEngineReady = true;
    gSkipPresent = true;
    if (!ShellIsPaused())
        ShellFrameStep();
    gSkipPresent = false;
    ObjCSend(self, "repaint");
    return 0;
}

intptr_t Nothing(NSObject*, void*)
{
    return 0;
}

intptr_t CreateDisplayLink(NSObject* self, void*)
{
    VorlaAppController& controller = *Self(self);
    if (controller._displayLink == nullptr)
        controller._displayLink = new CADisplayLink(self, "repaintDisplayLink");
    ObjCSend(self, "callbackFramerateChange:", IntArgument(ShellGetTargetFrameRate()));
    controller._displayLink->AddToRunLoop(NSRunLoop::Main());
    return 0;
}

intptr_t CallbackFramerateChange(NSObject* self, void* argument)
{
    VorlaAppController& controller = *Self(self);
    const int interval = FrameIntervalForFrameRate(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
    gPumpTouchesEachFrame = interval <= 1 && controller._processorCount > 1;
    if (controller._displayLink != nullptr)
        controller._displayLink->SetFrameInterval(interval);
    return interval;
}

intptr_t RepaintDisplayLink(NSObject* self, void*)
{
    VorlaAppController& controller = *Self(self);
    controller._displayLink->SetPaused(true);
    if (!gDidResignActive) {
        ObjCSend(self, "repaint");
        ObjCSend(self, "processTouchEvents");
    }
    controller._displayLink->SetPaused(false);
    return 0;
}

intptr_t Repaint(NSObject* self, void*)
{
    ShellRepaintHook();
    ObjCSend(self, "checkOrientationRequest");
    ObjCSend(Self(self)->_vorlaView, "recreateGLESSurfaceIfNeeded");
    if (!ShellIsPaused())
        ShellFrameStep();
    return 0;
}

intptr_t ProcessTouchEvents(NSObject*, void*)
{
    if (!gPumpTouchesEachFrame || UIApplication::Shared().ignoringInteractionEvents)
        return 0;
    // Fixed at the first use: the date then lies in the past, so pending input is taken
    // once without waiting.
    static const double date = GetRunLoopClock().Now();
    NSRunLoop::Main().AcceptInputBeforeDate(date);
    return 1;
}

intptr_t CallbackPresent(NSObject*, void*)
{
    if (gSkipPresent || gDidResignActive)
        return 0;
    DisplayManager::Instance().Present();
    ++s_PresentedFrames;
    return 1;
}

} // namespace

void RegisterVorlaAppController()
{
    if (ObjCGetClass("VorlaAppController") != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* cls = ObjCRegisterClass("VorlaAppController", "NSObject", &AllocateController);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"init", &Init, "@16@0:8"},
        {"application:willFinishLaunchingWithOptions:", &WillFinishLaunching, "B32@0:8@16@24"},
        {"application:didFinishLaunchingWithOptions:", &DidFinishLaunching, "B32@0:8@16@24"},
        {"applicationWillTerminate:", &WillTerminate, "v24@0:8@16"},
        {"selectRenderingAPI", &SelectRenderingAPI, "v16@0:8"},
        {"renderingAPI", &RenderingAPI, "i16@0:8"},
        {"startVorla:", &StartVorla, "v24@0:8@16"},
        {"callbackGfxInited", &CallbackGfxInited, "v16@0:8"},
        {"showGameUI", &ShowGameUI, "v16@0:8"},
        {"preStartVorla", &Nothing, "v16@0:8"},
        {"shouldAttachRenderDelegate", &Nothing, "v16@0:8"},
        {"createDisplayLink", &CreateDisplayLink, "v16@0:8"},
        {"callbackFramerateChange:", &CallbackFramerateChange, "v20@0:8i16"},
        {"repaintDisplayLink", &RepaintDisplayLink, "v16@0:8"},
        {"repaint", &Repaint, "v16@0:8"},
        {"processTouchEvents", &ProcessTouchEvents, "v16@0:8"},
        {"callbackPresent:", &CallbackPresent, "v24@0:8r^v16"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
    RegisterLifecycleMethods(cls);
    RegisterViewHandlingMethods(cls);
}

VorlaAppController::~VorlaAppController()
{
    if (s_Controller == this)
        s_Controller = nullptr;
    delete _displayLink; // leaves the run loop it was added to
}

VorlaAppController* GetVorlaAppController()
{
    return s_Controller;
}

int VorlaSelectedRenderingAPI()
{
    // The selection sets both; the device's record also serves tests that start a device
    // without the selection.
    return s_SelectedAPI != apiNone ? s_SelectedAPI : ShellGetRenderingAPI();
}

void ResetRenderingAPISelection()
{
    if (s_SelectedAPI == apiMetal) {
        RemoveMetalDisplayHooks();
        ShellSetSelectionDeviceMetal(nullptr, 0, 0);
    }
    s_SelectedAPI = apiNone;
    ShellSetRenderingAPI(apiNone);
}

int FrameIntervalForFrameRate(int fps)
{
    if (fps < 1)
        return 1;
    const int interval = static_cast<int>(60.0f / static_cast<float>(fps));
    return interval < 1 ? 1 : interval;
}

bool ShellIsPaused()
{
    return GetPlayerPause() == kPlayerPaused;
}

void ShellFrameStep()
{
    CurrentContextScope context;
    // The input devices: the scripted input of this frame, the sensors, then the touches
    // (which end with the emulated mouse and the game controllers).
    ShellDeliverScriptedInput(s_Frames + 1);
    ShellUpdateMotionSensors();
    ShellUpdateTouches();
    if (ShellInputTraceEnabled())
        ShellPrintInputTrace(s_Frames + 1);
    ShellPlayerLoop();
}

void ShellPlayerLoop()
{
    const long limit = ShellGetFrameLimit();
    // -capture: the last frame is read back before it is presented.
    const bool capture = ShellGetCapturePath()[0] != '\0' && limit > 0 && s_Frames + 1 == limit;
    if (capture)
        RequestScreenCaptureToPath(ShellGetCapturePath());
    // A counted run (-frames) advances its clock by the nominal step every frame, not by
    // the measured time: its frames, and a captured one, repeat on every run.
    if (TimeManager* time = limit > 0 ? GetTimeManagerPtr() : nullptr) {
        time->SetLockedClock(true);
        time->DidChangePauseState();
        System::DateTime::SetClockSource(&CountedRunClock);
    }
    // Its loads complete in the frame after they are asked for, not when the loading
    // thread happens to finish them.
    if (limit > 0)
        GetPreloadManager().SetFrameLocked(true);
    PlayerLoop();
    ++s_Frames;
    if (!ShellStateHashesAfterFrame(s_Frames)) {
        ShellSetExitStatus(1);
        QuitFromEngine();
        return;
    }
    if (capture && !LastScreenCaptureSucceeded()) {
        PrintfConsole("   -capture: the frame could not be written to '%s'\n", ShellGetCapturePath());
        ShellSetExitStatus(1);
    }
    if (IsPlayerQuitRequested() || ShellStopSignalReceived() || (limit > 0 && s_Frames >= limit))
        QuitFromEngine();
}

void ShellQuitApplication()
{
    gDidResignActive = true;
    if (s_Controller == nullptr || !s_Controller->_quitHandler) {
        std::fflush(stdout);
        std::exit(ShellGetExitStatus());
    }
    s_Controller->_quitHandler();
}

void ShellCallbackFramerateChange(int32_t fps)
{
    ObjCSend(s_Controller, "callbackFramerateChange:", IntArgument(fps));
}

void ShellCallbackPresent()
{
    ObjCSend(s_Controller, "callbackPresent:");
}

void ShellCallbackGfxInited()
{
    ObjCSend(s_Controller, "callbackGfxInited");
}

long ShellGetPresentedFrameCount()
{
    return s_PresentedFrames;
}

long ShellGetFrameCount()
{
    return s_Frames;
}
