// A web page over the game: the kit's web view with a "Close" button under it, both in the
// key window, with the status bar shown while the page is up. Only http and https pages
// load; a failed load shows an error page whose text is escaped. Main thread only.
#pragma once

#include <string>

#include "Platform/uikit/UIViewController.h"
#include "Platform/uikit/UIWebView.h"

struct WebViewController : UIViewController, UIWebViewDelegate
{
    // init: the web view (0, 16, 320 x 432) and the button (0, 448, 320 x 32).
    WebViewController();
    ~WebViewController() override;

    // load: shows both views in the key window (the window given, else the application's key
    // window) and loads the page.
    void load(const std::string& url, UIWindow* keyWindow);
    // action: (the close button) removes both views, hides the status bar and sets the player
    // running.
    void action();

    void webViewDidStartLoad(UIWebView*) override {}
    void webViewDidFinishLoad(UIWebView*) override {}
    void webViewDidFailLoadWithError(UIWebView* view, const NSError& error) override;

    UIWebView* m_webView;
    UIButton* m_closeButton;
};

// The error page for a failed load, the description escaped for HTML.
std::string WebViewErrorPage(const std::string& description);
