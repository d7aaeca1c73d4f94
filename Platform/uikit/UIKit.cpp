#include "Platform/uikit/UIKit.h"

#include <algorithm>

#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/RunLoop.h"

UIDevice& UIDevice::Current()
{
    static UIDevice* device = new UIDevice();
    return *device;
}

UIScreen& UIScreen::Main()
{
    static UIScreen* screen = new UIScreen();
    return *screen;
}

namespace {
std::vector<UIScreen*>& AttachedScreens()
{
    static std::vector<UIScreen*>* screens = new std::vector<UIScreen*>{&UIScreen::Main()};
    return *screens;
}
} // namespace

const std::vector<UIScreen*>& UIScreen::Screens()
{
    return AttachedScreens();
}

void UIScreen::Connect(UIScreen* screen)
{
    std::vector<UIScreen*>& screens = AttachedScreens();
    if (screen == nullptr || std::find(screens.begin(), screens.end(), screen) != screens.end())
        return;
    screens.push_back(screen);
    NSNotificationCenter::Default().Post(kUIScreenDidConnectNotification, screen);
}

void UIScreen::Disconnect(UIScreen* screen)
{
    std::vector<UIScreen*>& screens = AttachedScreens();
    auto found = std::find(screens.begin(), screens.end(), screen);
    if (screen == &Main() || found == screens.end())
        return;
    screens.erase(found);
    NSNotificationCenter::Default().Post(kUIScreenDidDisconnectNotification, screen);
}

namespace {
std::vector<const UIWindow*>& LiveWindows()
{
    static std::vector<const UIWindow*> windows;
    return windows;
}
} // namespace

UIWindow::UIWindow(CGSize bounds) : m_Bounds(bounds)
{
    LiveWindows().push_back(this);
}

UIWindow::~UIWindow()
{
    std::vector<const UIWindow*>& windows = LiveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
}

bool UIWindow::IsAlive(const UIWindow* window)
{
    const std::vector<const UIWindow*>& windows = LiveWindows();
    return window != nullptr && std::find(windows.begin(), windows.end(), window) != windows.end();
}

void UIWindow::AddSubview(NSObject* view)
{
    if (view == nullptr)
        return;
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
    m_Subviews.push_back(view);
}

void UIWindow::RemoveSubview(NSObject* view)
{
    m_Subviews.erase(std::remove(m_Subviews.begin(), m_Subviews.end(), view), m_Subviews.end());
}

void UIWindow::BringSubviewToFront(NSObject* view)
{
    if (std::find(m_Subviews.begin(), m_Subviews.end(), view) != m_Subviews.end())
        AddSubview(view);
}

UIApplication& UIApplication::Shared()
{
    static UIApplication* application = new UIApplication();
    return *application;
}

void UIApplication::Terminate()
{
    if (ObjCRespondsToSelector(delegate, "applicationWillTerminate:"))
        ObjCSend(delegate, "applicationWillTerminate:", this);
    NSRunLoop::Main().Stop();
}

int UIApplicationMain(int, char**, const char*, const char* delegateClassName)
{
    ObjCClass* cls = ObjCGetClass(delegateClassName);
    if (cls == nullptr) {
        NSLog("UIApplicationMain: no class named %s", delegateClassName);
        return 1;
    }
    UIApplication& application = UIApplication::Shared();
    NSObject* delegate = ObjCCreateInstance(cls);
    application.delegate = delegate;
    if (ObjCRespondsToSelector(delegate, "init"))
        ObjCSend(delegate, "init");
    void* options = const_cast<NSDictionary*>(application.launchOptions);
    if (ObjCRespondsToSelector(delegate, "application:willFinishLaunchingWithOptions:"))
        ObjCSend(delegate, "application:willFinishLaunchingWithOptions:", options);
    if (ObjCRespondsToSelector(delegate, "application:didFinishLaunchingWithOptions:"))
        ObjCSend(delegate, "application:didFinishLaunchingWithOptions:", options);
    if (ObjCRespondsToSelector(delegate, "applicationDidBecomeActive:"))
        ObjCSend(delegate, "applicationDidBecomeActive:", &application);
    NSRunLoop::Main().Run();
    return 0;
}
