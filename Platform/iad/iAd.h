// The phone's ad kit, a stand-in with no ad network: banner views of two sizes (type 0 a
// 320 x 50 banner, type 1 a 300 x 250 medium rectangle) and full-screen interstitials,
// whose loads, failures, taps and unloads are driven from outside (tests) and reported to
// their delegates as the kit reports them. Main thread only.
#pragma once

#include <string>

#include "Platform/uikit/UIKitViews.h"
#include "Platform/urlconnection/URLConnection.h"

struct ADBannerView;
class ADInterstitialAd;

class ADBannerViewDelegate
{
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
    virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(ADBannerView* banner, const NSError& error) = 0;
};

struct ADBannerView : UIKitView
{
    // initWithAdType:
    explicit ADBannerView(int type) : adType(type) {}
    // The ad's own size whatever the size offered.
    CGSize sizeThatFits(CGSize) const;
    int adType = 0;
    ADBannerViewDelegate* delegate = nullptr;
    bool bannerLoaded = false;
    // An action is showing (a tap that stayed in the application).
    bool actionInProgress = false;

    // The kit's events.
    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    // A tap: the delegate decides whether the action begins; one that leaves the
    // application ends at once.
    void SimulateTap(bool leavesApplication);
    void SimulateActionFinished();
};

class ADInterstitialAdDelegate
{
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdDidFail(ADInterstitialAd* ad, const NSError& error) = 0;
    virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
};

class ADInterstitialAd
{
public:
    ADInterstitialAdDelegate* delegate = nullptr;
    bool loaded = false;
    // The controller it was presented from (null while not shown).
    NSObject* presentingController = nullptr;
    // presentFromViewController: the controller shows the ad (false when none is loaded).
    bool presentFromViewController(NSObject* controller);

    void SimulateLoad();
    void SimulateFailure(const std::string& description);
    void SimulateUnload();
    void SimulateTap(bool leavesApplication);
    // The user closes the ad.
    void SimulateActionFinished();
};
