#include "Classes/Vorla/ViewControllerListener.h"

#include "Classes/UI/VorlaViewControllerBaseiOS.h"
#include "Platform/uikit/NotificationCenter.h"

namespace {
struct Subscription
{
    const char* const* name;
    const char* selector;
};

const Subscription kSubscriptions[] = {
    {&kVorlaViewDidLayoutSubviews, "viewDidLayoutSubviews:"},
    {&kVorlaViewDidDisappear, "viewDidDisappear:"},
    {&kVorlaViewWillDisappear, "viewWillDisappear:"},
    {&kVorlaViewDidAppear, "viewDidAppear:"},
    {&kVorlaViewWillAppear, "viewWillAppear:"},
    {&kVorlaInterfaceWillChangeOrientation, "interfaceWillChangeOrientation:"},
    {&kVorlaInterfaceDidChangeOrientation, "interfaceDidChangeOrientation:"},
};
} // namespace

void AddViewControllerListener(NSObject* observer)
{
    if (observer == nullptr)
        return;
    for (const Subscription& s : kSubscriptions) {
        if (!ObjCRespondsToSelector(observer, s.selector))
            continue;
        const char* selector = s.selector;
        NSNotificationCenter::Default().AddObserver(
            observer, *s.name, [observer, selector](void* object) { ObjCSend(observer, selector, object); });
    }
}

void RemoveViewControllerListener(NSObject* observer)
{
    for (const Subscription& s : kSubscriptions)
        NSNotificationCenter::Default().RemoveObserver(observer, *s.name);
}
