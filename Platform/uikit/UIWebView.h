// The interface kit's web view, a stand-in without a browser engine: it keeps what it was
// asked to show (the request's URL, or an HTML string) and reports loads to its delegate at
// once: a null URL fails as the kit's own load failure, any other request starts and
// finishes. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/uikit/UIKitViews.h"
#include "Platform/urlconnection/URLConnection.h"

struct UIWebView;

class UIWebViewDelegate
{
public:
    virtual ~UIWebViewDelegate() = default;
    virtual void webViewDidStartLoad(UIWebView* view) = 0;
    virtual void webViewDidFinishLoad(UIWebView* view) = 0;
    virtual void webViewDidFailLoadWithError(UIWebView* view, const NSError& error) = 0;
};

struct UIWebView : UIKitView
{
    UIWebViewDelegate* delegate = nullptr;
    bool scalesPageToFit = false;
    // What it shows: the last request's URL, or the last HTML string.
    std::string loadedURL;
    std::string loadedHTML;
    int loadCount = 0;

    void loadRequest(const std::shared_ptr<NSURL>& url);
    void loadHTMLString(const std::string& html);
};
