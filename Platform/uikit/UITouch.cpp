#include "Platform/uikit/UITouch.h"

#include <algorithm>

CGRect CGRectMake(double x, double y, double width, double height)
{
    CGRect rect;
    rect.origin = {x, y};
    rect.size = {width, height};
    return rect;
}

CGRect CGRectUnion(const CGRect& a, const CGRect& b)
{
    const double left = std::min(a.origin.x, b.origin.x);
    const double top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return CGRectMake(left, top, right - left, bottom - top);
}

bool CGRectContainsPoint(const CGRect& rect, CGPoint point)
{
    return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
           point.y < rect.origin.y + rect.size.height;
}

UITouch* UITouch::Create()
{
    static ObjCClass* cls = (ObjCRegisterClass("NSObject", nullptr), ObjCRegisterClass("UITouch", "NSObject"));
    UITouch* touch = new UITouch();
    touch->isa = cls;
    return touch;
}

void UITouch::Release()
{
    if (--m_References == 0)
        delete this;
}

const char* UITouchHandlerSelector(int phase)
{
    switch (phase) {
    case UITouchPhaseBegan:
        return "touchesBegan:withEvent:";
    case UITouchPhaseMoved:
    case UITouchPhaseStationary:
        return "touchesMoved:withEvent:";
    case UITouchPhaseCancelled:
        return "touchesCancelled:withEvent:";
    default:
        return "touchesEnded:withEvent:";
    }
}

namespace {
// The parent that stands for the main view.
NSObject& MainViewStandIn()
{
    static NSObject view;
    return view;
}
} // namespace

void UIKitViewAddSubview(UIKitView* parent, UIKitView* child)
{
    UIViewAddSubview(parent, child);
}

void UIKitViewRemoveFromSuperview(UIKitView* view)
{
    view->removeFromSuperview();
}

std::vector<UIKitView*> UIMainViewSubviews()
{
    return UIViewSubviews(&MainViewStandIn());
}

void UIMainViewAddSubview(UIKitView* view)
{
    UIViewAddSubview(&MainViewStandIn(), view);
}

UIKitView* UIMainViewHitTest(CGPoint point)
{
    const std::vector<UIKitView*> views = UIMainViewSubviews();
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if (!(*it)->hidden && CGRectContainsPoint((*it)->frame, point))
            return *it;
    }
    return nullptr;
}
