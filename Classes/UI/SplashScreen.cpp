#include "Classes/UI/SplashScreen.h"

#include <cmath>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/MessageArguments.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/UITextInput.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/textures/ImageDecoder.h"

namespace {
using shell_message_arguments::IntOf;

struct SplashSettings
{
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
    bool largeScreen = false;
    bool useLaunchNib = false;
    int defaultOrientation = 1;
    int idiom = 0;
} s_Settings;

SplashScreen* s_Splash = nullptr;
UIViewController* s_Controller = nullptr;
ActivityIndicator* s_Indicator = nullptr;
// The window the splash covers.
UIWindow* s_Window = nullptr;

bool DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& pixels)
{
    PngDecoder decoder;
    decoder.SetMemorySource(bytes.data(), bytes.size());
    if (decoder.IsFailed() || decoder.GetWidth() <= 0 || decoder.GetHeight() <= 0 || decoder.GetWidth() > 16384 ||
        decoder.GetHeight() > 16384)
        return false;
    width = decoder.GetWidth();
    height = decoder.GetHeight();
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u, 0);
    decoder.Decode(pixels.data(), width * 4, false, kTexFormatRGBA32);
    return !decoder.IsFailed();
}

NSObject* AllocateController(ObjCClass*)
{
    return new UIViewController();
}

ObjCClass* ControllerClass()
{
    return ObjCGetClass("SplashScreenController");
}

// The splash controller's rotation handlers: large screens follow the rotation, the
// others keep the default orientation.
intptr_t SplashWillRotate(NSObject* self, void* argument)
{
    if (s_Settings.largeScreen)
        SplashUpdateOrientation(ClampOrientation(IntOf(argument)));
    return ObjCSendSuper(self, ControllerClass(), "willRotateToInterfaceOrientation:duration:", argument);
}

intptr_t SplashDidRotate(NSObject* self, void* argument)
{
    if (!s_Settings.largeScreen && s_Splash != nullptr)
        OrientView(static_cast<UIViewController*>(self), s_Splash, s_Settings.defaultOrientation);
    return ObjCSendSuper(self, ControllerClass(), "didRotateFromInterfaceOrientation:", argument);
}

intptr_t SplashWillTransition(NSObject* self, void* argument)
{
    const CGAffineTransform target = static_cast<const VorlaTransitionCall*>(argument)->TargetTransform();
    UIViewController* controller = static_cast<UIViewController*>(self);
    const int to = OrientationAfterTransform(ClampOrientation(controller->interfaceOrientation), target);
    if (s_Settings.largeScreen)
        SplashUpdateOrientation(ClampOrientation(to));
    else if (s_Splash != nullptr)
        // The transition completes at once here.
        OrientView(controller, s_Splash, s_Settings.defaultOrientation);
    return ObjCSendSuper(self, ControllerClass(), "viewWillTransitionToSize:withTransitionCoordinator:", argument);
}

intptr_t ControllerInit(NSObject* self, void* argument)
{
    InstallRotationHandlers(ControllerClass(), &SplashWillRotate, &SplashDidRotate, &SplashWillTransition);
    return ObjCSendSuper(self, ControllerClass(), "init", argument);
}

intptr_t SplashShouldAutorotate(NSObject*, void*)
{
    return 1;
}

intptr_t SupportedOrientations(NSObject*, void*)
{
    return (s_Settings.portrait ? 2 : 0) | (s_Settings.portraitUpsideDown ? 4 : 0) |
           (s_Settings.landscapeRight ? 8 : 0) | (s_Settings.landscapeLeft ? 16 : 0);
}

void ReadOrientationFlags()
{
    s_Settings.portrait = s_Settings.portraitUpsideDown = s_Settings.landscapeRight = s_Settings.landscapeLeft = false;
    const NSArray* list = NSBundle::Main().infoDictionary().ArrayForKey("UISupportedInterfaceOrientations");
    for (size_t i = 0; list != nullptr && i < list->count(); ++i) {
        const NSString* name = dynamic_cast<const NSString*>(list->objectAtIndex(i));
        if (name == nullptr)
            continue;
        s_Settings.portrait |= name->value == "UIInterfaceOrientationPortrait";
        s_Settings.portraitUpsideDown |= name->value == "UIInterfaceOrientationPortraitUpsideDown";
        s_Settings.landscapeRight |= name->value == "UIInterfaceOrientationLandscapeRight";
        s_Settings.landscapeLeft |= name->value == "UIInterfaceOrientationLandscapeLeft";
    }
}

LaunchImageQuery QueryFor(int orientation)
{
    const UIScreen& screen = UIScreen::Main();
    LaunchImageQuery query;
    query.idiom = s_Settings.idiom;
    query.width = screen.bounds.width;
    query.height = screen.bounds.height;
    query.scale = screen.scale;
    query.ios7OrNewer = gIOS70OrNewer;
    query.orientation = orientation;
    query.portrait = s_Settings.portrait;
    query.portraitUpsideDown = s_Settings.portraitUpsideDown;
    query.landscapeRight = s_Settings.landscapeRight;
    query.landscapeLeft = s_Settings.landscapeLeft;
    return query;
}

void LayoutSplash(SplashScreen& splash)
{
    UIKitView* shown = splash.m_XibView != nullptr ? splash.m_XibView : splash.m_ImageView;
    if (shown != nullptr)
        shown->frame = CGRectMake(0, 0, splash.frame.size.width, splash.frame.size.height);
}

CGSize ParentBounds(NSObject* parent)
{
    if (VorlaView* view = ShellGetVorlaView(); view != nullptr && parent == view && view->view)
        return view->view->GetBounds();
    if (const UIKitView* kitView = dynamic_cast<const UIKitView*>(parent))
        return kitView->frame.size;
    return UIScreen::Main().bounds;
}
} // namespace

SplashScreen::~SplashScreen()
{
    delete m_ImageView;
    delete m_XibView;
}

void RegisterSplashScreenClasses()
{
    if (ControllerClass() != nullptr)
        return;
    UIImageSetDecoder(&DecodePng);
    RegisterUIViewController();
    RegisterUITextInputClasses();
    ObjCRegisterClass("SplashScreen", "UIView");
    ObjCRegisterClass("UIActivityIndicatorView", "UIView");
    ObjCRegisterClass("ActivityIndicator", "UIActivityIndicatorView");
    ObjCClass* cls = ObjCRegisterClass("SplashScreenController", "UIViewController", &AllocateController);
    ObjCClassAddMethod(cls, "init", &ControllerInit, "@16@0:8");
    ObjCClassAddMethod(cls, "shouldAutorotate", &SplashShouldAutorotate, "B16@0:8");
    ObjCClassAddMethod(cls, "supportedInterfaceOrientations", &SupportedOrientations, "Q16@0:8");
}

void ShowSplashScreen(UIWindow* window)
{
    RegisterSplashScreenClasses();
    if (s_Splash != nullptr)
        HideSplashScreen();
    s_Controller = static_cast<UIViewController*>(ObjCCreateInstance(ControllerClass()));
    ObjCSend(s_Controller, "init");
    // create:
    ReadOrientationFlags();
    const UIScreen& screen = UIScreen::Main();
    s_Settings.idiom = UIDevice::Current().userInterfaceIdiom;
    s_Settings.largeScreen = s_Settings.idiom != 0 || screen.bounds.height == 736.0 || screen.bounds.width == 736.0;
    const char* storyboard = ShellGetLaunchStoryboardName();
    const std::string wanted = s_Settings.idiom != 0 ? "LaunchScreen-iPad" : "LaunchScreen-iPhone";
    s_Settings.useLaunchNib = storyboard != nullptr && gIOS80OrNewer && wanted == storyboard;
    s_Settings.defaultOrientation =
        s_Settings.useLaunchNib && !s_Settings.portrait && !s_Settings.portraitUpsideDown ? 3 : 1;
    s_Splash = new SplashScreen();
    s_Splash->isa = ObjCGetClass("SplashScreen");
    s_Splash->frame = CGRectMake(0, 0, screen.bounds.width, screen.bounds.height);
    if (s_Settings.largeScreen) {
        s_Splash->autoresizingMask = 18;
        s_Splash->autoresizesSubviews = true;
    } else {
        if (s_Settings.portrait || s_Settings.portraitUpsideDown)
            s_Settings.landscapeRight = s_Settings.landscapeLeft = false;
        if (s_Settings.landscapeLeft && s_Settings.useLaunchNib) {
            if (s_Settings.landscapeRight)
                s_Settings.landscapeLeft = false;
            else
                s_Settings.defaultOrientation = 4;
        }
    }
    s_Controller->view = s_Splash;
    s_Controller->wantsFullScreenLayout = true;
    s_Window = window;
    if (window != nullptr) {
        window->AddSubview(s_Splash);
        window->rootViewController = s_Controller;
        window->BringSubviewToFront(s_Splash);
    }
    const int orientation = ClampOrientation(s_Controller->interfaceOrientation);
    SplashUpdateOrientation(orientation);
    OrientView(s_Controller, s_Splash, s_Settings.largeScreen ? orientation : s_Settings.defaultOrientation);
}

void HideSplashScreen()
{
    if (s_Splash == nullptr)
        return;
    if (UIWindow::IsAlive(s_Window)) {
        s_Window->RemoveSubview(s_Splash);
        if (s_Window->rootViewController == s_Controller)
            s_Window->rootViewController = nullptr;
    }
    s_Window = nullptr;
    delete s_Splash;
    s_Splash = nullptr;
    delete s_Controller;
    s_Controller = nullptr;
}

SplashScreen* GetSplashScreen()
{
    return s_Splash;
}

UIViewController* GetSplashScreenController()
{
    return s_Controller;
}

void SplashUpdateOrientation(int orientation)
{
    if (s_Splash == nullptr)
        return;
    const double scale = ScreenScaleFactor(&UIScreen::Main());
    ShellUpdateScreenSize(static_cast<unsigned>(s_Splash->frame.size.width * scale),
                          static_cast<unsigned>(s_Splash->frame.size.height * scale), orientation);
    // No launch nibs here: the image.
    const LaunchImageQuery query = QueryFor(orientation);
    UIImage* image = gIOS70OrNewer ? UIImageNamed(LaunchImageCatalogueName(query)) : nullptr;
    if (image == nullptr) {
        const std::string path = NSBundle::Main().pathForResource(LaunchImageFileName(query), "png");
        if (!path.empty())
            image = UIImageWithContentsOfFile(path);
    }
    if (image == nullptr)
        return;
    if (s_Splash->m_ImageView == nullptr) {
        s_Splash->m_ImageView = new UIImageView();
        s_Splash->m_ImageView->isa = ObjCRegisterClass("UIImageView", "UIView");
        UIKitViewAddSubview(s_Splash, s_Splash->m_ImageView);
    }
    delete s_Splash->m_ImageView->image;
    s_Splash->m_ImageView->image = image;
    LayoutSplash(*s_Splash);
}

void OrientView(UIViewController* controller, SplashScreen* view, int orientation)
{
    const CGAffineTransform target =
        gIOS80OrNewer ? TransformBetweenOrientations(ClampOrientation(controller->interfaceOrientation), orientation)
                      : TransformForOrientation(orientation);
    const CGAffineTransform m = CGAffineTransformConcat(CGAffineTransformInvert(view->transform), target);
    const double w = view->frame.size.width, h = view->frame.size.height;
    view->transform = target;
    view->frame.size = {std::fabs(w * m.a + h * m.c), std::fabs(w * m.b + h * m.d)};
    LayoutSplash(*view);
}

void ShowActivityIndicator(NSObject* parent, int style)
{
    if (style < 0 || s_Indicator != nullptr)
        return;
    RegisterSplashScreenClasses();
    s_Indicator = new ActivityIndicator();
    s_Indicator->isa = ObjCGetClass("ActivityIndicator");
    s_Indicator->style = style;
    s_Indicator->contentScaleFactor = UIScreen::Main().scale;
    // show:
    s_Indicator->_parent = parent;
    UIMainViewAddSubview(s_Indicator);
    s_Indicator->animating = true;
    // layoutSubviews: centred in the parent.
    const CGSize bounds = ParentBounds(parent);
    s_Indicator->frame = CGRectMake(bounds.width / 2 - 10, bounds.height / 2 - 10, 20, 20);
}

void HideActivityIndicator()
{
    if (s_Indicator == nullptr)
        return;
    s_Indicator->animating = false;
    UIKitViewRemoveFromSuperview(s_Indicator);
    delete s_Indicator;
    s_Indicator = nullptr;
}

ActivityIndicator* GetActivityIndicator()
{
    return s_Indicator;
}
