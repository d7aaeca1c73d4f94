#include "Classes/AdBanner.h"

#include <cstdio>

#include "Classes/AppLifecycle.h"
#include "Classes/ShellViews.h"
#include "Classes/TouchInput.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/Vorla/ViewControllerListener.h"
#include "Platform/uikit/RunLoop.h"

namespace {
template <class T> T* Self(NSObject* object)
{
    return static_cast<T*>(object);
}

ObjCClass* BannerClass()
{
    static ObjCClass* s_Class = [] {
        ObjCClass* cls = ObjCRegisterClass("VorlaADBanner", "NSObject");
        ObjCClassAddMethod(
            cls, "interfaceWillChangeOrientation:",
            [](NSObject* self, void*) -> intptr_t {
                Self<VorlaADBanner>(self)->interfaceWillChangeOrientation();
                return 0;
            },
            "v24@0:8@16");
        ObjCClassAddMethod(
            cls, "interfaceDidChangeOrientation:",
            [](NSObject* self, void*) -> intptr_t {
                Self<VorlaADBanner>(self)->interfaceDidChangeOrientation();
                return 0;
            },
            "v24@0:8@16");
        return cls;
    }();
    return s_Class;
}

ObjCClass* InterstitialClass()
{
    static ObjCClass* s_Class = [] {
        ObjCClass* cls = ObjCRegisterClass("VorlaInterstitialAd", "NSObject");
        ObjCClassAddMethod(
            cls, "viewDidDisappear:",
            [](NSObject* self, void*) -> intptr_t {
                Self<VorlaInterstitialAd>(self)->viewDidDisappear();
                return 0;
            },
            "v24@0:8@16");
        ObjCClassAddMethod(
            cls, "viewWillAppear:",
            [](NSObject* self, void*) -> intptr_t {
                Self<VorlaInterstitialAd>(self)->viewWillAppear();
                return 0;
            },
            "v24@0:8@16");
        ObjCClassAddMethod(
            cls, "_handleReloadAD",
            [](NSObject* self, void*) -> intptr_t {
                Self<VorlaInterstitialAd>(self)->handleReloadAD();
                return 0;
            },
            "v16@0:8");
        return cls;
    }();
    return s_Class;
}
} // namespace

// ---- banners ----------------------------------------------------------------------------

VorlaADBanner::VorlaADBanner(NSObject* parent, int layout, int type)
{
    isa = BannerClass();
    AddViewControllerListener(this);
    _view = new ADBannerView(type);
    _view->contentScaleFactor = UIScreen::Main().scale;
    const CGSize bounds = ShellViewBoundsSize(parent);
    _view->frame = CGRectMake(0.0, 0.0, bounds.width, bounds.height);
    // Flexible width and height.
    _view->autoresizingMask = 18;
    _view->delegate = this;
    _bannerLayout = layout;
    _showingBanner = false;
    UIViewAddSubview(parent, _view);
    layoutBannerImpl();
    // The banner's touches reach the engine in the main view's coordinates.
    SetViewTouchMode(_view, 1);
}

VorlaADBanner::~VorlaADBanner()
{
    RemoveViewControllerListener(this);
    ClearViewTouchMode(_view);
    _view->delegate = nullptr;
    _view->removeFromSuperview();
    delete _view;
}

void VorlaADBanner::layoutBanner(int layout)
{
    _bannerLayout = layout;
    layoutBannerImpl();
}

void VorlaADBanner::positionForUserLayout(double x, double y)
{
    _userLayoutCenter[0] = x;
    _userLayoutCenter[1] = y;
    layoutBannerImpl();
}

void VorlaADBanner::showBanner(bool show)
{
    _view->hidden = false;
    _showingBanner = show;
    layoutBannerImpl();
}

void VorlaADBanner::interfaceWillChangeOrientation()
{
    _view->hidden = true;
}

void VorlaADBanner::interfaceDidChangeOrientation()
{
    if (_showingBanner)
        _view->hidden = false;
    layoutBannerImpl();
}

void VorlaADBanner::layoutBannerImpl()
{
    NSObject* parent = _view->superview;
    if (parent == nullptr)
        return;
    const float x = layoutXImpl(parent);
    const float y = layoutYImpl(parent);
    const CGSize size = _view->sizeThatFits(ShellViewBoundsSize(parent));
    _view->frame.size.width = size.width;
    _view->frame.size.height = size.height;
    _view->setCenter(x, y);
    if (auto* kit = dynamic_cast<UIKitView*>(parent))
        ++kit->layoutCount;
    else if (ObjCRespondsToSelector(parent, "layoutSubviews"))
        ObjCSend(parent, "layoutSubviews");
}

float VorlaADBanner::layoutXImpl(NSObject* parent) const
{
    const double parentWidth = ShellViewBoundsSize(parent).width;
    const double bannerWidth = _view->sizeThatFits(ShellViewBoundsSize(parent)).width;
    const bool rectangle = _view->adType == 1;
    if (_bannerLayout == kBannerLayoutUser)
        return static_cast<float>(rectangle ? _userLayoutCenter[0] : parentWidth * 0.5);
    if (!rectangle)
        return static_cast<float>(parentWidth * 0.5);
    switch ((_bannerLayout >> 2) & 3) {
    case 0:
        return static_cast<float>(bannerWidth * 0.5);
    case 1:
        return static_cast<float>(parentWidth - bannerWidth * 0.5);
    case 2:
        return static_cast<float>(parentWidth * 0.5);
    default:
        return static_cast<float>(_userLayoutCenter[0]);
    }
}

float VorlaADBanner::layoutYImpl(NSObject* parent) const
{
    const double parentHeight = ShellViewBoundsSize(parent).height;
    const double bannerHeight = _view->sizeThatFits(ShellViewBoundsSize(parent)).height;
    if (!_showingBanner)
        return static_cast<float>(parentHeight + bannerHeight);
    if (_bannerLayout == kBannerLayoutUser)
        return static_cast<float>(_userLayoutCenter[1]);
    const int vertical = _view->adType == 1 ? (_bannerLayout & 3) : (_bannerLayout & 1);
    switch (vertical) {
    case 0:
        return static_cast<float>(bannerHeight * 0.5);
    case 1:
        return static_cast<float>(parentHeight - bannerHeight * 0.5);
    case 2:
        return static_cast<float>(parentHeight * 0.5);
    default:
        return static_cast<float>(_userLayoutCenter[1]);
    }
}

bool VorlaADBanner::bannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication)
{
    if (!willLeaveApplication)
        ShellSetPaused(1);
    return true;
}

void VorlaADBanner::bannerViewActionDidFinish(ADBannerView*)
{
    ShellSetPaused(0);
    ShellNotifyBannerWasClicked();
}

void VorlaADBanner::bannerViewDidLoadAd(ADBannerView*)
{
    ShellNotifyBannerWasLoaded();
}

void VorlaADBanner::bannerViewDidFailToReceiveAd(ADBannerView*, const NSError& error)
{
    std::printf("ADBannerView error: %s\n", error.localizedDescription.c_str());
    _showingBanner = false;
    ShellNotifyBannerFailedToLoad();
    layoutBannerImpl();
}

// ---- interstitials ----------------------------------------------------------------------

VorlaInterstitialAd::VorlaInterstitialAd(NSObject* controller, bool autoReload)
    : _presentController(controller), _autoReload(autoReload)
{
    isa = InterstitialClass();
    loadAD();
}

VorlaInterstitialAd::~VorlaInterstitialAd()
{
    RemoveViewControllerListener(this);
    unloadAD();
}

void VorlaInterstitialAd::loadAD()
{
    unloadAD();
    _interstitial = new ADInterstitialAd();
    _interstitial->delegate = this;
}

void VorlaInterstitialAd::unloadAD()
{
    if (_interstitial != nullptr)
        _interstitial->delegate = nullptr;
    delete _interstitial;
    _interstitial = nullptr;
}

void VorlaInterstitialAd::handleReloadAD()
{
    unloadAD();
    if (_autoReload)
        loadAD();
}

void VorlaInterstitialAd::reloadAD()
{
    unloadAD();
    loadAD();
}

void VorlaInterstitialAd::show()
{
    AddViewControllerListener(this);
    _didShowAd = true;
    if (_interstitial != nullptr)
        _interstitial->presentFromViewController(_presentController);
}

void VorlaInterstitialAd::viewDidDisappear()
{
    ShellSetPaused(1);
}

void VorlaInterstitialAd::viewWillAppear()
{
    ShellSetPaused(0);
    RemoveViewControllerListener(this);
}

bool VorlaInterstitialAd::interstitialAdActionShouldBegin(ADInterstitialAd*, bool)
{
    ShellNotifyInterstitialWasViewed();
    return true;
}

void VorlaInterstitialAd::interstitialAdDidFail(ADInterstitialAd*, const NSError& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
    // Failures always reload.
    reloadAD();
}

void VorlaInterstitialAd::interstitialAdDidLoad(ADInterstitialAd*)
{
    ShellNotifyInterstitialWasLoaded();
}

void VorlaInterstitialAd::interstitialAdDidUnload(ADInterstitialAd*)
{
    handleReloadAD();
}

void VorlaInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd*)
{
    if (_didShowAd) {
        _didShowAd = false;
        NSRunLoop::Main().PerformSelector(this, "_handleReloadAD", nullptr, 0.0);
    }
}

// ---- release for scripts ----------------------------------------------------------------

void ADBannerViewDestroyBanner(VorlaADBanner* banner)
{
    delete banner;
}

void ADInterstitialAdDestroyInterstitial(VorlaInterstitialAd* interstitial)
{
    delete interstitial;
}
