// The phone's interface kit, the part the application shell uses: the device's system
// version and model, the main screen, windows, the shared application and its main entry.
// The values stand for one phone and may be set (tests, another device).
#pragma once

#include <string>
#include <vector>

struct NSObject;
struct NSDictionary;

struct CGSize
{
    double width = 0.0;
    double height = 0.0;
};

struct CGPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct CGRect
{
    CGPoint origin;
    CGSize size;
};
CGRect CGRectMake(double x, double y, double width, double height);
CGRect CGRectUnion(const CGRect& a, const CGRect& b);
bool CGRectContainsPoint(const CGRect& rect, CGPoint point);

class UIDevice
{
public:
    static UIDevice& Current();
    std::string systemName = "iOS";
    std::string systemVersion = "9.3";
    // The hardware model identifier.
    std::string model = "iPhone8,1";
    std::string identifierForVendor = "6F1D3A52-0C4E-4B7A-9E25-3B8D7C1A0F64";
    bool generatesDeviceOrientationNotifications = false;
    // userInterfaceIdiom: 0 phone, 1 pad.
    int userInterfaceIdiom = 0;
};

class UIScreen
{
public:
    static UIScreen& Main();
    // The attached screens, the main one first.
    static const std::vector<UIScreen*>& Screens();
    // Attaching and detaching a screen (tests): the list changes, then
    // "UIScreenDidConnectNotification" or "UIScreenDidDisconnectNotification" is posted with
    // the screen as object. The main screen stays attached.
    static void Connect(UIScreen* screen);
    static void Disconnect(UIScreen* screen);

    // In points.
    CGSize bounds{375.0, 667.0};
    double scale = 2.0;
    // 0: the screen has no native scale (ScreenScaleFactor uses scale then).
    double nativeScale = 0.0;
    // Mode sizes in pixels.
    CGSize preferredMode{750.0, 1334.0};
    CGSize currentMode{750.0, 1334.0};
    int overscanCompensation = 0;
    // traitCollection.forceTouchCapability: 0 unknown, 1 unavailable, 2 available.
    int forceTouchCapability = 1;
};

class UIScreen;

class UIWindow
{
public:
    explicit UIWindow(CGSize bounds);
    ~UIWindow();
    UIWindow(const UIWindow&) = delete;
    UIWindow& operator=(const UIWindow&) = delete;
    // Whether the window exists (one that refers to a window may outlive it).
    static bool IsAlive(const UIWindow* window);
    CGSize GetBounds() const { return m_Bounds; }
    // The views in the window, front last.
    void AddSubview(NSObject* view);
    void BringSubviewToFront(NSObject* view);
    void RemoveSubview(NSObject* view);
    const std::vector<NSObject*>& GetSubviews() const { return m_Subviews; }
    NSObject* rootViewController = nullptr;
    // The screen the window shows on (null: none) and whether it is hidden.
    UIScreen* screen = nullptr;
    bool hidden = true;
    bool keyWindow = false;

private:
    CGSize m_Bounds;
    std::vector<NSObject*> m_Subviews;
};

class UIApplication
{
public:
    static UIApplication& Shared();
    NSObject* delegate = nullptr;
    bool ignoringInteractionEvents = false;
    // The screen stays awake while the idle timer is disabled.
    bool idleTimerDisabled = false;
    // setStatusBarOrientation: (1-4).
    int statusBarOrientation = 1;
    // setStatusBarHidden:.
    bool statusBarHidden = false;
    // The launch options UIApplicationMain hands the delegate (null: none); set before the
    // launch by whatever starts the application with options.
    const NSDictionary* launchOptions = nullptr;
    // Sends applicationWillTerminate: to the delegate and stops the main run loop.
    void Terminate();
};

// Makes the delegate from the class named delegateClassName (the principal class name is
// unused), sends it init, application:willFinishLaunchingWithOptions:,
// application:didFinishLaunchingWithOptions: (both with `launchOptions`) and
// applicationDidBecomeActive:, then runs the
// main run loop until it is stopped. Returns 0; 1 when no such class is registered.
int UIApplicationMain(int argc, char** argv, const char* principalClassName, const char* delegateClassName);
