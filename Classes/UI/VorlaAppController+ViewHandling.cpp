#include "Classes/UI/VorlaAppController+ViewHandling.h"

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/MessageArguments.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/UIKit.h"

namespace {
using shell_message_arguments::IntArgument;
using shell_message_arguments::IntOf;

VorlaAppController* Self(NSObject* object)
{
    return static_cast<VorlaAppController*>(object);
}

UIViewController* Controller(NSObject* object)
{
    return static_cast<UIViewController*>(object);
}

NSObject* Result(intptr_t value)
{
    return reinterpret_cast<NSObject*>(value);
}

NSObject* NewController(const char* className, int orientation)
{
    RegisterVorlaViewControllers();
    NSObject* controller = ObjCCreateInstance(ObjCGetClass(className));
    ObjCSend(controller, "init");
    Controller(controller)->interfaceOrientation = orientation;
    return controller;
}

intptr_t CreateVorlaView(NSObject*, void*)
{
    return reinterpret_cast<intptr_t>(CreateVorlaViewFromMainScreen());
}

intptr_t CreateAutorotatingController(NSObject*, void*)
{
    return reinterpret_cast<intptr_t>(NewController("VorlaDefaultViewController", 1));
}

intptr_t CreateControllerForOrientation(NSObject*, void* argument)
{
    const int orientation = IntOf(argument);
    const char* name = VorlaViewControllerClassForOrientation(orientation);
    if (name == nullptr)
        NSAssertionFailure("bad UIInterfaceOrientation provided");
    return reinterpret_cast<intptr_t>(NewController(name, orientation));
}

intptr_t CreateRootControllerForOrientation(NSObject* self, void* argument)
{
    const int orientation = IntOf(argument);
    // Slots exist for 1-4 only; anything else would index past the cache.
    if (orientation < 1 || orientation > 4)
        NSAssertionFailure("Bad UIInterfaceOrientation provided");
    NSObject*& slot = Self(self)->_viewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot = Result(ObjCSend(self, "createVorlaViewControllerForOrientation:", argument));
    return reinterpret_cast<intptr_t>(slot);
}

intptr_t CreateRootController(NSObject* self, void*)
{
    VorlaAppController& delegate = *Self(self);
    NSObject* controller = nullptr;
    if (ShellIsAutorotation()) {
        NSObject*& slot = delegate._viewControllerForOrientation[0];
        if (slot == nullptr)
            slot = Result(ObjCSend(self, "createAutorotatingVorlaViewController"));
        controller = slot;
    } else {
        const int orientation = ConvertToInterfaceOrientation(ShellGetRequestedOrientation());
        controller = Result(ObjCSend(self, "createRootViewControllerForOrientation:", IntArgument(orientation)));
    }
    if (delegate._curOrientation == 0) {
        const int orientation =
            ConvertToInterfaceOrientation(static_cast<int>(ObjCSend(controller, "interfaceOrientation")));
        ObjCSend(self, "updateAppOrientation:", IntArgument(orientation));
    }
    return reinterpret_cast<intptr_t>(controller);
}

intptr_t TopMostController(NSObject* self, void*)
{
    UIWindow* window = Self(self)->_window;
    NSObject* top = window != nullptr ? window->rootViewController : nullptr;
    while (top != nullptr && Controller(top)->presentedViewController != nullptr)
        top = Controller(top)->presentedViewController;
    return reinterpret_cast<intptr_t>(top);
}

intptr_t WillStartWithController(NSObject* self, void* argument)
{
    VorlaAppController& delegate = *Self(self);
    if (auto* view = static_cast<VorlaView*>(delegate._vorlaView))
        view->view->SetContentScaleFactor(ScreenScaleFactor(&UIScreen::Main()));
    delegate._rootView = delegate._vorlaView;
    delegate._rootController = static_cast<NSObject*>(argument);
    Controller(delegate._rootController)->view = delegate._rootView;
    Controller(delegate._rootController)->wantsFullScreenLayout = true;
    return 0;
}

intptr_t Nothing(NSObject*, void*)
{
    return 0;
}

intptr_t TransitionToController(NSObject* self, void* argument)
{
    VorlaAppController& delegate = *Self(self);
    NSObject* next = static_cast<NSObject*>(argument);
    NSObject* pair[2] = {next, delegate._rootController};
    ObjCSend(self, "willTransitionToViewController:fromViewController:", pair);
    UIWindow* window = delegate._window;
    if (window != nullptr)
        window->hidden = true;
    if (delegate._rootController != nullptr)
        Controller(delegate._rootController)->view = nullptr;
    if (window != nullptr) {
        window->rootViewController = nullptr;
        window->rootViewController = next;
    }
    delegate._rootController = next;
    Controller(next)->view = delegate._rootView;
    if (window != nullptr)
        window->hidden = false;
    // The window shows its new root controller: it appears and lays its view out.
    ObjCSend(next, "viewWillAppear:");
    ObjCSend(delegate._rootView, "layoutSubviews");
    ObjCSend(next, "viewDidLayoutSubviews");
    return 0;
}

intptr_t CreateUI(NSObject* self, void*)
{
    VorlaAppController& delegate = *Self(self);
    if (delegate._vorlaView == nullptr)
        NSAssertionFailure("_vorlaView should be inited at this point");
    if (delegate._window == nullptr)
        NSAssertionFailure("_window should be inited at this point");
    NSObject* root = Result(ObjCSend(self, "createRootViewController"));
    ObjCSend(self, "willStartWithViewController:", root);
    if (delegate._rootView == nullptr)
        NSAssertionFailure("_rootView  should be inited at this point");
    if (delegate._rootController == nullptr)
        NSAssertionFailure("_rootController should be inited at this point");
    delegate._window->keyWindow = true;
    delegate._window->hidden = false;
    // A window made visible lays its views out.
    ObjCSend(delegate._rootView, "layoutSubviews");
    UIViewSetAnimationsEnabled(false);
    ShowSplashScreen(delegate._window);
    const NSNumber* style = NSBundle::Main().infoDictionary().NumberForKey("Vorla_LoadingActivityIndicatorStyle");
    const int indicator = style != nullptr ? static_cast<int>(style->integerValue()) : -1;
    if (indicator >= 0)
        ShowActivityIndicator(GetSplashScreen(), indicator);
    return 0;
}

intptr_t OrientInterface(NSObject* self, void* argument)
{
    VorlaAppController& delegate = *Self(self);
    const int orientation = IntOf(argument);
    if (orientation == delegate._curOrientation &&
        delegate._rootController != delegate._viewControllerForOrientation[0])
        return 0;
    const int old = static_cast<int>(delegate._curOrientation);
    CATransaction::Begin();
    KeyboardStartReorientation();
    ObjCSend(self, "interfaceWillChangeOrientationTo:", argument);
    ObjCSend(self, "transitionToViewController:",
             Result(ObjCSend(self, "createRootViewControllerForOrientation:", argument)));
    ObjCSend(self, "interfaceDidChangeOrientationFrom:", IntArgument(old));
    UIApplication::Shared().statusBarOrientation = orientation;
    KeyboardFinishReorientation();
    CATransaction::Commit();
    return 0;
}

intptr_t CheckOrientationRequest(NSObject* self, void*)
{
    VorlaAppController& delegate = *Self(self);
    // Nothing to orient before the UI exists.
    if (delegate._rootController == nullptr || delegate._rootView == nullptr)
        return 0;
    if (ShellIsAutorotation()) {
        if (delegate._rootController == delegate._viewControllerForOrientation[0])
            return 0;
        ObjCSend(self, "transitionToViewController:", Result(ObjCSend(self, "createRootViewController")));
        ObjCSendClass(ObjCGetClass("UIViewController"), "attemptRotationToDeviceOrientation");
        return 0;
    }
    ObjCSend(self, "orientVorla:", IntArgument(ConvertToInterfaceOrientation(ShellGetRequestedOrientation())));
    return 0;
}

void RotateView(NSObject* view, int to, int from)
{
    VorlaViewRotation rotation{to, from};
    ObjCSend(view, "willRotateToOrientation:fromOrientation:", &rotation);
}

intptr_t UpdateAppOrientation(NSObject* self, void* argument)
{
    VorlaAppController& delegate = *Self(self);
    delegate._curOrientation = IntOf(argument);
    RotateView(delegate._vorlaView, IntOf(argument), 0);
    ObjCSend(delegate._vorlaView, "didRotate");
    return 0;
}

intptr_t InterfaceWillChange(NSObject* self, void* argument)
{
    VorlaAppController& delegate = *Self(self);
    const int old = static_cast<int>(delegate._curOrientation);
    delegate._curOrientation = IntOf(argument);
    RotateView(delegate._vorlaView, IntOf(argument), old);
    return 0;
}

intptr_t InterfaceDidChange(NSObject* self, void*)
{
    ObjCSend(Self(self)->_vorlaView, "didRotate");
    return 0;
}
} // namespace

void RegisterViewHandlingMethods(ObjCClass* cls)
{
    RegisterVorlaViewClasses();
    RegisterVorlaViewControllers();
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"createVorlaView", &CreateVorlaView, "@16@0:8"},
        {"createAutorotatingVorlaViewController", &CreateAutorotatingController, "@16@0:8"},
        {"createVorlaViewControllerForOrientation:", &CreateControllerForOrientation, "@24@0:8q16"},
        {"createRootViewControllerForOrientation:", &CreateRootControllerForOrientation, "@24@0:8q16"},
        {"createRootViewController", &CreateRootController, "@16@0:8"},
        {"topMostController", &TopMostController, "@16@0:8"},
        {"willStartWithViewController:", &WillStartWithController, "v24@0:8@16"},
        {"willTransitionToViewController:fromViewController:", &Nothing, "v32@0:8@16@24"},
        {"transitionToViewController:", &TransitionToController, "v24@0:8@16"},
        {"createUI", &CreateUI, "v16@0:8"},
        {"orientInterface:", &OrientInterface, "v24@0:8q16"},
        {"orientVorla:", &OrientInterface, "v24@0:8q16"},
        {"checkOrientationRequest", &CheckOrientationRequest, "v16@0:8"},
        {"updateAppOrientation:", &UpdateAppOrientation, "v24@0:8q16"},
        {"interfaceWillChangeOrientationTo:", &InterfaceWillChange, "v24@0:8q16"},
        {"interfaceDidChangeOrientationFrom:", &InterfaceDidChange, "v24@0:8q16"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
}
