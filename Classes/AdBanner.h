// Ads over the ad kit: VorlaADBanner places a banner in a parent view at a layout position
// and slides it in and out; VorlaInterstitialAd loads a full-screen ad, presents it and
// reloads it. Both report to the shell's deferred events and pause the player while an ad
// covers the game. Main thread only.
#pragma once

#include "Platform/iad/iAd.h"
#include "Platform/uikit/ObjCRuntime.h"

// Layout -1: the banner's centre is the user's point (its x only for the medium rectangle).
constexpr int kBannerLayoutUser = -1;

struct VorlaADBanner : NSObject, ADBannerViewDelegate
{
    // initWithParent:layout:type: (type 0 banner, 1 medium rectangle).
    VorlaADBanner(NSObject* parent, int layout, int type = 0);
    ~VorlaADBanner() override;

    ADBannerView* view() const { return _view; }
    bool adVisible() const { return _showingBanner; }
    void layoutBanner(int layout);
    void positionForUserLayout(double x, double y);
    void showBanner(bool show);
    void interfaceWillChangeOrientation();
    void interfaceDidChangeOrientation();

    bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView* banner) override;
    void bannerViewDidLoadAd(ADBannerView* banner) override;
    void bannerViewDidFailToReceiveAd(ADBannerView* banner, const NSError& error) override;

private:
    void layoutBannerImpl();
    float layoutXImpl(NSObject* parent) const;
    float layoutYImpl(NSObject* parent) const;

    ADBannerView* _view;
    double _userLayoutCenter[2] = {0.0, 0.0};
    int _bannerLayout = 0;
    bool _showingBanner = false;
};

struct VorlaInterstitialAd : NSObject, ADInterstitialAdDelegate
{
    // initWithController:autoReload:
    VorlaInterstitialAd(NSObject* controller, bool autoReload);
    ~VorlaInterstitialAd() override;

    ADInterstitialAd* interstitial() const { return _interstitial; }
    void reloadAD();
    void show();
    void viewDidDisappear();
    void viewWillAppear();

    bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdDidFail(ADInterstitialAd* ad, const NSError& error) override;
    void interstitialAdDidLoad(ADInterstitialAd* ad) override;
    void interstitialAdDidUnload(ADInterstitialAd* ad) override;
    void interstitialAdActionDidFinish(ADInterstitialAd* ad) override;

    // _handleReloadAD, also performed later on the main run loop.
    void handleReloadAD();

private:
    void loadAD();
    void unloadAD();

    ADInterstitialAd* _interstitial = nullptr;
    NSObject* _presentController;
    bool _autoReload;
    bool _didShowAd = false;
};

// Release a banner or interstitial a script made (its platform object with it); null does
// nothing.
void ADBannerViewDestroyBanner(VorlaADBanner* banner);
void ADInterstitialAdDestroyInterstitial(VorlaInterstitialAd* interstitial);
