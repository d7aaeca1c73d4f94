#include "Platform/iad/iAd.h"

namespace {
NSError AdError(const std::string& description)
{
    NSError error;
    error.code = 3;
    error.localizedDescription = description;
    return error;
}
} // namespace

CGSize ADBannerView::sizeThatFits(CGSize) const
{
    return adType == 1 ? CGSize{300.0, 250.0} : CGSize{320.0, 50.0};
}

void ADBannerView::SimulateLoad()
{
    bannerLoaded = true;
    if (delegate)
        delegate->bannerViewDidLoadAd(this);
}

void ADBannerView::SimulateFailure(const std::string& description)
{
    bannerLoaded = false;
    if (delegate)
        delegate->bannerViewDidFailToReceiveAd(this, AdError(description));
}

void ADBannerView::SimulateTap(bool leavesApplication)
{
    if (!bannerLoaded || actionInProgress || delegate == nullptr)
        return;
    if (!delegate->bannerViewActionShouldBegin(this, leavesApplication))
        return;
    if (leavesApplication)
        delegate->bannerViewActionDidFinish(this);
    else
        actionInProgress = true;
}

void ADBannerView::SimulateActionFinished()
{
    if (!actionInProgress)
        return;
    actionInProgress = false;
    if (delegate)
        delegate->bannerViewActionDidFinish(this);
}

bool ADInterstitialAd::presentFromViewController(NSObject* controller)
{
    if (!loaded || controller == nullptr)
        return false;
    presentingController = controller;
    return true;
}

void ADInterstitialAd::SimulateLoad()
{
    loaded = true;
    if (delegate)
        delegate->interstitialAdDidLoad(this);
}

void ADInterstitialAd::SimulateFailure(const std::string& description)
{
    loaded = false;
    if (delegate)
        delegate->interstitialAdDidFail(this, AdError(description));
}

void ADInterstitialAd::SimulateUnload()
{
    loaded = false;
    if (delegate)
        delegate->interstitialAdDidUnload(this);
}

void ADInterstitialAd::SimulateTap(bool leavesApplication)
{
    if (presentingController != nullptr && delegate)
        delegate->interstitialAdActionShouldBegin(this, leavesApplication);
}

void ADInterstitialAd::SimulateActionFinished()
{
    presentingController = nullptr;
    if (delegate)
        delegate->interstitialAdActionDidFinish(this);
}
