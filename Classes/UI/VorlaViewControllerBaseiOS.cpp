#include "Classes/UI/VorlaViewControllerBaseiOS.h"

#include <string>

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/MessageArguments.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/Bundle.h"
#include "Platform/uikit/Foundation.h"
#include "Runtime/ios/ShellSettings.h"

const char* const kVorlaViewDidLayoutSubviews = "kVorlaViewDidLayoutSubviews";
const char* const kVorlaViewDidDisappear = "kVorlaViewDidDisappear";
const char* const kVorlaViewWillDisappear = "kVorlaViewWillDisappear";
const char* const kVorlaViewDidAppear = "kVorlaViewDidAppear";
const char* const kVorlaViewWillAppear = "kVorlaViewWillAppear";
const char* const kVorlaInterfaceWillChangeOrientation = "kVorlaInterfaceWillChangeOrientation";
const char* const kVorlaInterfaceDidChangeOrientation = "kVorlaInterfaceDidChangeOrientation";

namespace {
using shell_message_arguments::IntArgument;
using shell_message_arguments::IntOf;

int s_StatusBarHidden = -1;
int s_StatusBarStyle = -1;

ObjCClass* BaseClass()
{
    return ObjCGetClass("VorlaViewControllerBase");
}

UIViewController* AsController(NSObject* object)
{
    return static_cast<UIViewController*>(object);
}

void SendToDelegate(const char* selector, int orientation)
{
    ObjCSend(GetVorlaAppController(), selector, IntArgument(orientation));
}

intptr_t ControllerWillRotate(NSObject* self, void* argument)
{
    UIViewSetAnimationsEnabled(ShellGetUseOSAutorotation());
    SendToDelegate("interfaceWillChangeOrientationTo:", IntOf(argument));
    KeyboardStartReorientation();
    ShellPostViewControllerNotification(kVorlaInterfaceWillChangeOrientation);
    return ObjCSendSuper(self, BaseClass(), "willRotateToInterfaceOrientation:duration:", argument);
}

intptr_t ControllerDidRotate(NSObject* self, void* argument)
{
    ObjCSend(AsController(self)->view, "layoutSubviews");
    SendToDelegate("interfaceDidChangeOrientationFrom:", IntOf(argument));
    KeyboardFinishReorientation();
    UIViewSetAnimationsEnabled(true);
    ShellPostViewControllerNotification(kVorlaInterfaceDidChangeOrientation);
    return ObjCSendSuper(self, BaseClass(), "didRotateFromInterfaceOrientation:", argument);
}

intptr_t WillTransition(NSObject* self, void* argument)
{
    const CGAffineTransform target = static_cast<const VorlaTransitionCall*>(argument)->TargetTransform();
    const int from = ClampOrientation(static_cast<int>(ObjCSend(self, "interfaceOrientation")));
    const int to = ClampOrientation(OrientationAfterTransform(from, target));
    const intptr_t supported = ObjCSend(self, "supportedInterfaceOrientations");
    if ((supported & (intptr_t(1) << to)) != 0) {
        UIViewSetAnimationsEnabled(ShellGetUseOSAutorotation());
        KeyboardStartReorientation();
        SendToDelegate("interfaceWillChangeOrientationTo:", to);
        // The transition runs at once here: its completion follows directly.
        ObjCSend(AsController(self)->view, "layoutSubviews");
        SendToDelegate("interfaceDidChangeOrientationFrom:", from);
        KeyboardFinishReorientation();
        UIViewSetAnimationsEnabled(true);
    }
    return ObjCSendSuper(self, BaseClass(), "viewWillTransitionToSize:withTransitionCoordinator:", argument);
}

#define VORLA_POSTING_METHOD(function, selector, name)                                                                 \
    intptr_t function(NSObject* self, void* argument)                                                                  \
    {                                                                                                                  \
        ObjCSendSuper(self, BaseClass(), selector, argument);                                                          \
        ShellPostViewControllerNotification(name);                                                                     \
        return 0;                                                                                                      \
    }
VORLA_POSTING_METHOD(ViewDidLayoutSubviews, "viewDidLayoutSubviews", kVorlaViewDidLayoutSubviews)
VORLA_POSTING_METHOD(ViewDidDisappear, "viewDidDisappear:", kVorlaViewDidDisappear)
VORLA_POSTING_METHOD(ViewWillDisappear, "viewWillDisappear:", kVorlaViewWillDisappear)
VORLA_POSTING_METHOD(ViewDidAppear, "viewDidAppear:", kVorlaViewDidAppear)
VORLA_POSTING_METHOD(ViewWillAppear, "viewWillAppear:", kVorlaViewWillAppear)
#undef VORLA_POSTING_METHOD

intptr_t Yes(NSObject*, void*)
{
    return 1;
}

// The rotation handlers go in when a controller is made: which ones depends on the system.
intptr_t Init(NSObject* self, void* argument)
{
    InstallRotationHandlers(BaseClass(), &ControllerWillRotate, &ControllerDidRotate, &WillTransition);
    return ObjCSendSuper(self, BaseClass(), "init", argument);
}

intptr_t PrefersStatusBarHidden(NSObject*, void*)
{
    if (s_StatusBarHidden < 0) {
        const NSNumber* hidden = NSBundle::Main().infoDictionary().NumberForKey("UIStatusBarHidden");
        s_StatusBarHidden = hidden == nullptr || hidden->boolValue() ? 1 : 0;
    }
    return s_StatusBarHidden;
}

intptr_t PreferredStatusBarStyle(NSObject*, void*)
{
    if (s_StatusBarStyle < 0) {
        const NSString* style = NSBundle::Main().infoDictionary().StringForKey("UIStatusBarStyle");
        s_StatusBarStyle = style != nullptr && (style->value == "UIStatusBarStyleBlackOpaque" ||
                                                style->value == "UIStatusBarStyleBlackTranslucent")
                               ? 1
                               : 0;
    }
    return s_StatusBarStyle;
}

intptr_t AutorotatingOrientations(NSObject*, void*)
{
    if (!ShellIsAutorotation())
        NSAssertionFailure("VorlaDefaultViewController should be used only if vorla is set to autorotate");
    intptr_t mask = 0;
    for (int orientation = 1; orientation <= 4; ++orientation) {
        if (IsOrientationEnabled(orientation))
            mask |= intptr_t(1) << orientation;
    }
    return mask;
}

struct FixedController
{
    const char* name;
    int orientation;
    IMP supported;
    IMP willAppear;
};

template <int Orientation> intptr_t FixedOrientations(NSObject*, void*)
{
    return intptr_t(1) << Orientation;
}

template <int Orientation> intptr_t FixedWillAppear(NSObject* self, void* argument)
{
    SendToDelegate("updateAppOrientation:", Orientation);
    return ViewWillAppear(self, argument);
}

const FixedController kFixed[] = {
    {"VorlaPortraitOnlyViewController", 1, &FixedOrientations<1>, &FixedWillAppear<1>},
    {"VorlaPortraitUpsideDownOnlyViewController", 2, &FixedOrientations<2>, &FixedWillAppear<2>},
    {"VorlaLandscapeRightOnlyViewController", 3, &FixedOrientations<3>, &FixedWillAppear<3>},
    {"VorlaLandscapeLeftOnlyViewController", 4, &FixedOrientations<4>, &FixedWillAppear<4>},
};
} // namespace

void RegisterVorlaViewControllers()
{
    if (BaseClass() != nullptr)
        return;
    RegisterUIViewController();
    ObjCClass* base = ObjCRegisterClass("VorlaViewControllerBase", "UIViewController");
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"init", &Init, "@16@0:8"},
        {"viewDidLayoutSubviews", &ViewDidLayoutSubviews, "v16@0:8"},
        {"viewDidDisappear:", &ViewDidDisappear, "v20@0:8B16"},
        {"viewWillDisappear:", &ViewWillDisappear, "v20@0:8B16"},
        {"viewDidAppear:", &ViewDidAppear, "v20@0:8B16"},
        {"viewWillAppear:", &ViewWillAppear, "v20@0:8B16"},
        {"shouldAutorotate", &Yes, "B16@0:8"},
        {"prefersStatusBarHidden", &PrefersStatusBarHidden, "B16@0:8"},
        {"preferredStatusBarStyle", &PreferredStatusBarStyle, "q16@0:8"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(base, method.selector, method.implementation, method.types);
    ObjCClass* automatic = ObjCRegisterClass("VorlaDefaultViewController", "VorlaViewControllerBase");
    ObjCClassAddMethod(automatic, "supportedInterfaceOrientations", &AutorotatingOrientations, "Q16@0:8");
    for (const FixedController& fixed : kFixed) {
        ObjCClass* cls = ObjCRegisterClass(fixed.name, "VorlaViewControllerBase");
        ObjCClassAddMethod(cls, "supportedInterfaceOrientations", fixed.supported, "Q16@0:8");
        ObjCClassAddMethod(cls, "viewWillAppear:", fixed.willAppear, "v20@0:8B16");
    }
}

const char* VorlaViewControllerClassForOrientation(int orientation)
{
    for (const FixedController& fixed : kFixed) {
        if (fixed.orientation == orientation)
            return fixed.name;
    }
    return nullptr;
}

void ResetViewControllerInfoCache()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}
