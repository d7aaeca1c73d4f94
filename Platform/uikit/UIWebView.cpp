#include "Platform/uikit/UIWebView.h"

void UIWebView::loadRequest(const std::shared_ptr<NSURL>& url)
{
    ++loadCount;
    if (!url) {
        NSError error;
        error.code = -1002;
        error.localizedDescription = "unsupported URL";
        if (delegate)
            delegate->webViewDidFailLoadWithError(this, error);
        return;
    }
    loadedURL = url->absoluteString();
    loadedHTML.clear();
    if (delegate) {
        delegate->webViewDidStartLoad(this);
        delegate->webViewDidFinishLoad(this);
    }
}

void UIWebView::loadHTMLString(const std::string& html)
{
    ++loadCount;
    loadedHTML = html;
    loadedURL.clear();
}
