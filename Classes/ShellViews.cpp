#include "Classes/ShellViews.h"

#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppController.h"
#include "Platform/uikit/UIKitViews.h"

CGSize ShellViewBoundsSize(const NSObject* view)
{
    if (const auto* kit = dynamic_cast<const UIKitView*>(view))
        return kit->boundsSize();
    if (const auto* main = dynamic_cast<const VorlaView*>(view))
        return main->view ? main->view->GetBounds() : CGSize();
    return CGSize();
}

NSObject* ShellRootView()
{
    VorlaAppController* delegate = GetVorlaAppController();
    return delegate != nullptr ? delegate->_rootView : nullptr;
}

CGSize ShellRootViewBoundsSize()
{
    NSObject* root = ShellRootView();
    return root != nullptr ? ShellViewBoundsSize(root) : UIScreen::Main().bounds;
}

NSObject* ShellTopMostController()
{
    VorlaAppController* delegate = GetVorlaAppController();
    if (delegate == nullptr || !ObjCRespondsToSelector(delegate, "topMostController"))
        return nullptr;
    return reinterpret_cast<NSObject*>(ObjCSend(delegate, "topMostController"));
}
