#include "Classes/WebViewController.h"

#include "Classes/VorlaAppController.h"
#include "Runtime/player/PlayerPause.h"

namespace {
ObjCClass* ControllerClass()
{
    static ObjCClass* s_Class = [] {
        RegisterUIViewController();
        ObjCClass* cls = ObjCRegisterClass("WebViewController", "UIViewController");
        ObjCClassAddMethod(
            cls, "action:",
            [](NSObject* self, void*) -> intptr_t {
                static_cast<WebViewController*>(self)->action();
                return 0;
            },
            "v24@0:8@16");
        return cls;
    }();
    return s_Class;
}

std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

UIWindow* KeyWindow()
{
    VorlaAppController* delegate = GetVorlaAppController();
    return delegate != nullptr ? delegate->_window : nullptr;
}
} // namespace

std::string WebViewErrorPage(const std::string& description)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(description) +
           "</font></center></html>";
}

WebViewController::WebViewController()
{
    isa = ControllerClass();
    m_webView = new UIWebView();
    m_webView->frame = CGRectMake(0.0, 16.0, 320.0, 432.0);
    m_webView->backgroundColor = UIColor::whiteColor();
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton = new UIButton();
    m_closeButton->buttonType = 1;
    m_closeButton->frame = CGRectMake(0.0, 448.0, 320.0, 32.0);
    m_closeButton->normalTitle = "Close";
    m_closeButton->backgroundColor = UIColor::clearColor();
    m_closeButton->target = this;
    m_closeButton->action = "action:";
    m_closeButton->controlEvents = 64;
}

WebViewController::~WebViewController()
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    delete m_webView;
    delete m_closeButton;
}

void WebViewController::load(const std::string& url, UIWindow* keyWindow)
{
    UIWindow* window = keyWindow != nullptr ? keyWindow : KeyWindow();
    UIWindowAddSubview(window, m_webView);
    UIWindowAddSubview(window, m_closeButton);
    UIApplication::Shared().statusBarHidden = false;
    // Pages only: a URL of another scheme (javascript:, file:, data:) fails as a load.
    std::shared_ptr<NSURL> parsed = NSURL::URLWithString(url);
    if (parsed && parsed->scheme() != "http" && parsed->scheme() != "https") {
        NSError error;
        error.code = -1002;
        error.localizedDescription = "Only http and https pages are shown.";
        webViewDidFailLoadWithError(m_webView, error);
        return;
    }
    m_webView->loadRequest(parsed);
}

void WebViewController::action()
{
    m_webView->removeFromSuperview();
    m_closeButton->removeFromSuperview();
    UIApplication::Shared().statusBarHidden = true;
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::webViewDidFailLoadWithError(UIWebView* view, const NSError& error)
{
    view->loadHTMLString(WebViewErrorPage(error.localizedDescription));
}
