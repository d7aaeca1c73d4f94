// Internal calls of VorlaEngine.iOS.ADBannerView and ADInterstitialAd: the release of the
// shell's banner or interstitial a script holds by pointer. A zero pointer does nothing.
#include <cstdint>

#include "Classes/AdBanner.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void ADBannerView_Native_DestroyBanner(intptr_t banner)
{
    ADBannerViewDestroyBanner(reinterpret_cast<VorlaADBanner*>(banner));
}

void ADInterstitialAd_Native_DestroyInterstitial(intptr_t interstitial)
{
    ADInterstitialAdDestroyInterstitial(reinterpret_cast<VorlaInterstitialAd*>(interstitial));
}

} // namespace

void RegisterADBannerViewBindings()
{
    RegisterBinding("VorlaEngine.iOS.ADBannerView::Native_DestroyBanner", &ADBannerView_Native_DestroyBanner);
    RegisterBinding("VorlaEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
                    &ADInterstitialAd_Native_DestroyInterstitial);
}
