#include "Platform/avfoundation/AVKit.h"

const char* const AVLayerVideoGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
const char* const AVLayerVideoGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";

namespace {
bool s_FrameworkPresent = true;
} // namespace

AVPlayerViewController::AVPlayerViewController()
{
    view = &controllerView;
}

ObjCClass* AVKitPlayerViewControllerClass()
{
    if (!s_FrameworkPresent)
        return nullptr;
    static ObjCClass* s_Class = [] {
        RegisterUIViewController();
        return ObjCRegisterClass("AVPlayerViewController", "UIViewController",
                                 [](ObjCClass*) -> NSObject* { return new AVPlayerViewController(); });
    }();
    return s_Class;
}

void AVKitSetFrameworkPresent(bool present)
{
    s_FrameworkPresent = present;
}

void UIViewControllerPresent(UIViewController* presenter, AVPlayerViewController* controller)
{
    if (presenter == nullptr || controller == nullptr)
        return;
    presenter->presentedViewController = controller;
    controller->presentingViewController = presenter;
}

void UIViewControllerDismiss(AVPlayerViewController* controller)
{
    if (controller == nullptr || controller->presentingViewController == nullptr)
        return;
    controller->presentingViewController->presentedViewController = nullptr;
    controller->presentingViewController = nullptr;
}
