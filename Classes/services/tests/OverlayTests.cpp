// The overlays scripts may show: banner layout and taps, interstitials and the pause they
// hold, and the web view with its close button.
#include <gtest/gtest.h>

#include <string>

#include "Classes/AdBanner.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Classes/VorlaAppController.h"
#include "Classes/WebViewController.h"
#include "Runtime/player/PlayerPause.h"

namespace {

class Overlays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPlayerPause(kPlayerRunning, false);
        m_Parent.frame = CGRectMake(0.0, 0.0, 568.0, 320.0);
    }
    void TearDown() override { SetPlayerPause(kPlayerRunning, false); }
    UIKitView m_Parent;
};

TEST_F(Overlays, BannerLayoutPositions)
{
    struct Case
    {
        const char* name;
        int layout, type;
        double userX, userY;
        double x, y, width, height;
    };
    const Case cases[] = {
        {"layout 1, banner: bottom centre", 1, 0, 0, 0, 284, 295, 320, 50},
        {"layout 0, banner: top centre", 0, 0, 0, 0, 284, 25, 320, 50},
        {"layout 4, rectangle: top right", 4, 1, 0, 0, 418, 125, 300, 250},
        {"layout 2, rectangle: centre left", 2, 1, 0, 0, 150, 160, 300, 250},
        {"layout -1, banner: the user's y, centred", -1, 0, 100, 200, 284, 200, 320, 50},
        {"layout -1, rectangle: the user's point", -1, 1, 100, 200, 100, 200, 300, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VorlaADBanner banner(&m_Parent, c.layout, c.type);
        EXPECT_EQ(&m_Parent, banner.view()->superview);
        // Hidden below the parent until shown.
        EXPECT_FALSE(banner.adVisible());
        EXPECT_DOUBLE_EQ(320.0 + c.height, banner.view()->centerY());
        banner.positionForUserLayout(c.userX, c.userY);
        banner.showBanner(true);
        EXPECT_DOUBLE_EQ(c.x, banner.view()->centerX());
        EXPECT_DOUBLE_EQ(c.y, banner.view()->centerY());
        EXPECT_DOUBLE_EQ(c.width, banner.view()->frame.size.width);
        EXPECT_DOUBLE_EQ(c.height, banner.view()->frame.size.height);
    }
    EXPECT_TRUE(UIViewSubviews(&m_Parent).empty());
}

TEST_F(Overlays, BannerTapInsideTheApplicationPausesUntilItsActionEnds)
{
    VorlaADBanner banner(&m_Parent, 1, 0);
    banner.showBanner(true);
    banner.view()->SimulateLoad();
    banner.view()->SimulateTap(true);
    EXPECT_FALSE(ShellIsPaused());
    banner.view()->SimulateTap(false);
    EXPECT_TRUE(ShellIsPaused());
    banner.view()->SimulateActionFinished();
    EXPECT_FALSE(ShellIsPaused());

    // Rotation hides it for its duration.
    ShellPostViewControllerNotification(kVorlaInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden);
    ShellPostViewControllerNotification(kVorlaInterfaceDidChangeOrientation);
    EXPECT_FALSE(banner.view()->hidden);

    // A failed load moves it out of sight.
    testing::internal::CaptureStdout();
    banner.view()->SimulateFailure("no ad inventory");
    EXPECT_EQ("ADBannerView error: no ad inventory\n", testing::internal::GetCapturedStdout());
    EXPECT_FALSE(banner.adVisible());
    EXPECT_DOUBLE_EQ(370.0, banner.view()->centerY());
}

TEST_F(Overlays, InterstitialPausesWhileShownAndReloads)
{
    RegisterUIViewController();
    UIViewController controller;
    VorlaInterstitialAd ad(&controller, true);
    ADInterstitialAd* first = ad.interstitial();
    ASSERT_NE(nullptr, first);
    first->SimulateLoad();
    ad.show();
    EXPECT_EQ(&controller, first->presentingController);
    ShellPostViewControllerNotification(kVorlaViewDidDisappear);
    EXPECT_TRUE(ShellIsPaused());
    ShellPostViewControllerNotification(kVorlaViewWillAppear);
    EXPECT_FALSE(ShellIsPaused());
    // No longer listening: the game's own view changes do not pause it.
    ShellPostViewControllerNotification(kVorlaViewDidDisappear);
    EXPECT_FALSE(ShellIsPaused());

    // A failure reloads at once, whatever the auto-reload flag.
    VorlaInterstitialAd once(&controller, false);
    testing::internal::CaptureStdout();
    once.interstitial()->SimulateFailure("offline");
    EXPECT_EQ("ADInterstitialAd error: offline\n", testing::internal::GetCapturedStdout());
    ASSERT_NE(nullptr, once.interstitial());
    // An unload without auto-reload leaves none.
    once.interstitial()->SimulateUnload();
    EXPECT_EQ(nullptr, once.interstitial());
    ad.interstitial()->SimulateUnload();
    EXPECT_NE(nullptr, ad.interstitial());
}

TEST_F(Overlays, WebViewShowsPagesAndClosesTwice)
{
    UIWindow window(CGSize{568.0, 320.0});
    UIApplication::Shared().statusBarHidden = true;
    {
        WebViewController web;
        EXPECT_DOUBLE_EQ(432.0, web.m_webView->frame.size.height);
        EXPECT_DOUBLE_EQ(448.0, web.m_closeButton->frame.origin.y);
        EXPECT_EQ("Close", web.m_closeButton->normalTitle);
        web.load("https://vorla.invalid/help.html", &window);
        EXPECT_EQ(2u, window.GetSubviews().size());
        EXPECT_FALSE(UIApplication::Shared().statusBarHidden);
        EXPECT_EQ("https://vorla.invalid/help.html", web.m_webView->loadedURL);
        // The overlay covers the left 320 points only.
        EXPECT_DOUBLE_EQ(320.0, web.m_webView->frame.size.width);

        SetPlayerPause(kPlayerPaused, false);
        web.m_closeButton->sendTouchUpInside();
        EXPECT_TRUE(window.GetSubviews().empty());
        EXPECT_TRUE(UIApplication::Shared().statusBarHidden);
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
        SetPlayerPause(kPlayerPaused, false);
        UIApplication::Shared().statusBarHidden = false;
        web.action();
        EXPECT_TRUE(UIApplication::Shared().statusBarHidden);
        EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    }
    EXPECT_TRUE(window.GetSubviews().empty());
}

TEST_F(Overlays, WebViewRefusesOtherSchemesAndEscapesTheErrorText)
{
    UIWindow window(CGSize{320.0, 480.0});
    WebViewController web;
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "data:text/html,hi"}) {
        SCOPED_TRACE(url);
        web.load(url, &window);
        EXPECT_EQ("", web.m_webView->loadedURL);
        EXPECT_NE(std::string::npos, web.m_webView->loadedHTML.find("An error occurred:<br>"));
    }
    // Not a URL at all: the kit's own load failure.
    web.load("not a url", &window);
    EXPECT_NE(std::string::npos, web.m_webView->loadedHTML.find("unsupported URL"));

    NSError error;
    error.localizedDescription = "<b>bad</b> & 'worse'";
    web.webViewDidFailLoadWithError(web.m_webView, error);
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>&lt;b&gt;bad&lt;/b&gt; &amp; "
              "&#39;worse&#39;</font></center></html>",
              web.m_webView->loadedHTML);
}

} // namespace
