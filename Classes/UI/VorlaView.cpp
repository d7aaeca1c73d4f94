#include "Classes/UI/VorlaView.h"

#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/GlesHelper.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UIKitViews.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/ios/ShellSettings.h"

namespace {
VorlaView* AsView(NSObject* object)
{
    return static_cast<VorlaView*>(object);
}

NSObject* AllocateView(ObjCClass*)
{
    return new VorlaView();
}

intptr_t ClassResult(const char* name)
{
    return reinterpret_cast<intptr_t>(ObjCGetClass(name));
}

intptr_t PlainLayerClass(ObjCClass*, void*)
{
    return ClassResult("CALayer");
}

intptr_t NoLayerClass(ObjCClass*, void*)
{
    return 0;
}

intptr_t EAGLLayerClass(ObjCClass*, void*)
{
    return ClassResult("CAEAGLLayer");
}

intptr_t MetalLayerClass(ObjCClass*, void*)
{
    // The class named "CAMetalLayer" of "/System/Library/Frameworks/QuartzCore.framework".
    return ClassResult("CAMetalLayer");
}

intptr_t InitializeForAPI(ObjCClass* cls, void* argument)
{
    const int api = static_cast<int>(reinterpret_cast<intptr_t>(argument));
    ClassIMP layerClass = nullptr;
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        layerClass = &EAGLLayerClass;
    else if (api == apiMetal)
        layerClass = &MetalLayerClass;
    if (layerClass != nullptr)
        ObjCClassReplaceClassMethod(cls, "layerClass", layerClass, "#8@0:4");
    return 0;
}

void InitImpl(VorlaView& self, CGSize frame, double scale)
{
    const bool eagl = ObjCSendClass(self.isa, "layerClass") == ClassResult("CAEAGLLayer");
    self.view = std::make_unique<UIView>(frame, eagl);
    self.view->SetContentScaleFactor(scale);
    ObjCSend(&self, "onUpdateSurfaceSize:", &frame);
}

intptr_t InitWithFrame(NSObject* self, void* argument)
{
    InitImpl(*AsView(self), *static_cast<const CGSize*>(argument), 1.0);
    return reinterpret_cast<intptr_t>(self);
}

intptr_t InitWithFrameScale(NSObject* self, void* argument)
{
    const auto& frame = *static_cast<const VorlaViewFrame*>(argument);
    InitImpl(*AsView(self), frame.size, frame.scale);
    return reinterpret_cast<intptr_t>(self);
}

intptr_t InitFromMainScreen(NSObject* self, void*)
{
    UIScreen& screen = UIScreen::Main();
    InitImpl(*AsView(self), screen.bounds, ScreenScaleFactor(&screen));
    return reinterpret_cast<intptr_t>(self);
}

intptr_t OnUpdateSurfaceSize(NSObject* self, void* argument)
{
    VorlaView& view = *AsView(self);
    const CGSize size = *static_cast<const CGSize*>(argument);
    view._surfaceSize = size;
    const double scale = view.view->GetContentScaleFactor();
    const unsigned width = static_cast<unsigned>(size.width * scale);
    const unsigned height = static_cast<unsigned>(size.height * scale);
    view._curOrientation = ShellUpdateScreenSize(width, height, view._curOrientation);
    return 0;
}

intptr_t LayoutSubviews(NSObject* self, void*)
{
    VorlaView& view = *AsView(self);
    CGSize bounds = view.view->GetBounds();
    if (view._surfaceSize.width != bounds.width || view._surfaceSize.height != bounds.height)
        view._recreateView = true;
    ObjCSend(self, "onUpdateSurfaceSize:", &bounds);
    // Overlays that follow the main view's size (the movie's cancel view) hear of it.
    for (UIKitView* child : UIViewSubviews(self))
        if (ObjCRespondsToSelector(child, "onVorlaUpdateViewLayout"))
            ObjCSend(child, "onVorlaUpdateViewLayout");
    return 0;
}

intptr_t WillRotate(NSObject* self, void* argument)
{
    VorlaView& view = *AsView(self);
    const auto& rotation = *static_cast<const VorlaViewRotation*>(argument);
    const int to = ConvertToInterfaceOrientation(rotation.to);
    if (rotation.from == 0) {
        view._curOrientation = to;
        return 0;
    }
    const int from = ConvertToInterfaceOrientation(rotation.from);
    view._curOrientation = OrientationAfterTransform(view._curOrientation, TransformBetweenOrientations(from, to));
    return 0;
}

intptr_t DidRotate(NSObject* self, void*)
{
    if (!AsView(self)->_recreateView)
        return 0;
    ObjCSend(self, "recreateGLESSurface");
    if (gEngineReady && !ShellIsPaused())
        ShellFrameStep();
    return 0;
}

int SampleCount()
{
    return ShellGetMSAASampleCount();
}

intptr_t RecreateGLESSurfaceIfNeeded(NSObject* self, void*)
{
    VorlaView& view = *AsView(self);
    int width = 0, height = 0;
    GetRequestedRenderingResolution(&width, &height);
    const int samples = SampleCount();
    const int srgb = ShellUseSRGB() ? 1 : 0;
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    const VorlaDisplaySurfaceBase* surface = main != nullptr ? main->GetSurface() : nullptr;
    const bool current =
        surface != nullptr && !view._recreateView && surface->targetW == static_cast<uint32_t>(width) &&
        surface->targetH == static_cast<uint32_t>(height) &&
        surface->disableDepthAndStencil == (ShellGetDisableDepthAndStencil() ? 1 : 0) &&
        (!GetGLESSurfaceSupport().multisample || surface->msaaSamples == samples) && surface->srgb == srgb;
    if (!current)
        ObjCSend(self, "recreateGLESSurface");
    return current ? 0 : 1;
}

intptr_t RecreateGLESSurface(NSObject* self, void*)
{
    VorlaView& view = *AsView(self);
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    if (gRenderingInited && main != nullptr) {
        int width = 0, height = 0;
        GetRequestedRenderingResolution(&width, &height);
        RenderingSurfaceParams params{
            SampleCount(), width, height, ShellUseSRGB() ? 1 : 0, ShellGetDisableDepthAndStencil() ? 1 : 0, 0};
        VorlaAppController* controller = GetVorlaAppController();
        NSObject* delegate = controller != nullptr ? controller->_renderDelegate : nullptr;
        if (ObjCRespondsToSelector(delegate, "onBeforeMainDisplaySurfaceRecreate:"))
            ObjCSend(delegate, "onBeforeMainDisplaySurfaceRecreate:", &params);
        main->RecreateSurface(params);
        if (VorlaDisplaySurfaceBase* surface = main->GetSurface()) {
            ShellSetBackBufferSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
            ShellSetScreenSize(static_cast<int>(surface->targetW), static_cast<int>(surface->targetH));
        }
        if (ObjCRespondsToSelector(delegate, "onAfterMainDisplaySurfaceRecreate"))
            ObjCSend(delegate, "onAfterMainDisplaySurfaceRecreate");
        if (gEngineReady) {
            gSkipPresent = true;
            if (!ShellIsPaused())
                ShellFrameStep();
            gSkipPresent = false;
        }
    }
    view._recreateView = false;
    return 0;
}

// The four touch handlers: the changed touches and the event's allTouches to the touch input.
intptr_t TouchesChanged(NSObject*, void* argument)
{
    const auto& call = *static_cast<const UITouchesCall*>(argument);
    static const std::vector<UITouch*> kNone;
    ShellProcessTouches(call.touches, call.event != nullptr ? call.event->allTouches : kNone);
    return 0;
}

intptr_t ContentOrientation(NSObject* self, void*)
{
    return AsView(self)->_curOrientation;
}
} // namespace

void RegisterVorlaViewClasses()
{
    if (ObjCGetClass("VorlaView") != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    for (const char* layer : {"CALayer", "CAEAGLLayer", "CAMetalLayer"})
        ObjCRegisterClass(layer, "NSObject");
    ObjCClass* uiView = ObjCRegisterClass("UIView", "NSObject");
    ObjCClassReplaceClassMethod(uiView, "layerClass", &PlainLayerClass, "#16@0:8");
    ObjCClass* rendering = ObjCRegisterClass("VorlaRenderingView", "UIView");
    ObjCClassReplaceClassMethod(rendering, "layerClass", &NoLayerClass, "#16@0:8");
    ObjCClassReplaceClassMethod(rendering, "InitializeForAPI:", &InitializeForAPI, "v20@0:8i16");
    ObjCClass* cls = ObjCRegisterClass("VorlaView", "VorlaRenderingView", &AllocateView);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"initWithFrame:", &InitWithFrame, "@48@0:8{CGRect=dddd}16"},
        {"initWithFrame:scaleFactor:", &InitWithFrameScale, "@56@0:8{CGRect=dddd}16d48"},
        {"initFromMainScreen", &InitFromMainScreen, "@16@0:8"},
        {"onUpdateSurfaceSize:", &OnUpdateSurfaceSize, "v32@0:8{CGSize=dd}16"},
        {"layoutSubviews", &LayoutSubviews, "v16@0:8"},
        {"willRotateToOrientation:fromOrientation:", &WillRotate, "v32@0:8q16q24"},
        {"didRotate", &DidRotate, "v16@0:8"},
        {"recreateGLESSurfaceIfNeeded", &RecreateGLESSurfaceIfNeeded, "v16@0:8"},
        {"recreateGLESSurface", &RecreateGLESSurface, "v16@0:8"},
        {"contentOrientation", &ContentOrientation, "q16@0:8"},
        {"touchesBegan:withEvent:", &TouchesChanged, "v32@0:8@16@24"},
        {"touchesMoved:withEvent:", &TouchesChanged, "v32@0:8@16@24"},
        {"touchesEnded:withEvent:", &TouchesChanged, "v32@0:8@16@24"},
        {"touchesCancelled:withEvent:", &TouchesChanged, "v32@0:8@16@24"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
}

VorlaView* CreateVorlaViewFromMainScreen()
{
    RegisterVorlaViewClasses();
    NSObject* view = ObjCCreateInstance(ObjCGetClass("VorlaView"));
    ObjCSend(view, "initFromMainScreen");
    return AsView(view);
}

VorlaView* ShellGetVorlaView()
{
    VorlaAppController* controller = GetVorlaAppController();
    return controller != nullptr ? static_cast<VorlaView*>(controller->_vorlaView) : nullptr;
}

NSObject* ShellGetRootViewController()
{
    VorlaAppController* controller = GetVorlaAppController();
    return controller != nullptr ? controller->_rootController : nullptr;
}

int GetContentOrientation()
{
    VorlaView* view = ShellGetVorlaView();
    return view != nullptr ? view->_curOrientation : 0;
}

void ShellPostViewControllerNotification(const char* name)
{
    NSNotificationCenter::Default().Post(name, ShellGetRootViewController());
}
