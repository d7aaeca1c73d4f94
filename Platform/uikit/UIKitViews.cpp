#include "Platform/uikit/UIKitViews.h"

#include <algorithm>
#include <map>

namespace {
std::map<const NSObject*, std::vector<UIKitView*>>& Children()
{
    static std::map<const NSObject*, std::vector<UIKitView*>> s_Children;
    return s_Children;
}
} // namespace

UIKitView::~UIKitView()
{
    removeFromSuperview();
    for (UIKitView* child : UIViewSubviews(this))
        child->superview = nullptr;
    Children().erase(this);
}

void UIKitView::removeFromSuperview()
{
    if (window != nullptr) {
        window->RemoveSubview(this);
        window = nullptr;
    }
    if (superview != nullptr) {
        auto found = Children().find(superview);
        if (found != Children().end()) {
            auto& list = found->second;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
            if (list.empty())
                Children().erase(found);
        }
        superview = nullptr;
    }
}

void UIViewAddSubview(NSObject* parent, UIKitView* view)
{
    if (parent == nullptr || view == nullptr)
        return;
    view->removeFromSuperview();
    view->superview = parent;
    Children()[parent].push_back(view);
}

void UIWindowAddSubview(UIWindow* window, UIKitView* view)
{
    if (window == nullptr || view == nullptr)
        return;
    view->removeFromSuperview();
    view->window = window;
    window->AddSubview(view);
}

std::vector<UIKitView*> UIViewSubviews(const NSObject* parent)
{
    auto found = Children().find(parent);
    return found != Children().end() ? found->second : std::vector<UIKitView*>();
}

void UIButton::sendTouchUpInside()
{
    if ((controlEvents & 64u) != 0 && target != nullptr && action != nullptr)
        ObjCSend(target, action, this);
}
