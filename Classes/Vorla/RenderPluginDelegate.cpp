#include "Classes/Vorla/RenderPluginDelegate.h"

#include "Platform/uikit/NotificationCenter.h"

const char* const kUIApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kUIApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kUIApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kUIApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kUIApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kUIApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";

namespace {
struct LifecycleSelector
{
    const char* selector;
    const char* const* notification;
};
const LifecycleSelector kLifecycle[] = {
    {"didFinishLaunching:", &kUIApplicationDidFinishLaunchingNotification},
    {"didBecomeActive:", &kUIApplicationDidBecomeActiveNotification},
    {"willResignActive:", &kUIApplicationWillResignActiveNotification},
    {"didEnterBackground:", &kUIApplicationDidEnterBackgroundNotification},
    {"willEnterForeground:", &kUIApplicationWillEnterForegroundNotification},
    {"willTerminate:", &kUIApplicationWillTerminateNotification},
};

ObjCClass* s_BaseClass = nullptr;
ObjCClass* s_ArrayClass = nullptr;

NSObject* AllocateDelegate(ObjCClass*)
{
    return new RenderPluginDelegate();
}

NSObject* AllocateArrayDelegate(ObjCClass*)
{
    return new RenderPluginArrayDelegate();
}

intptr_t MainDisplayInited(NSObject* self, void* surface)
{
    static_cast<RenderPluginDelegate*>(self)->mainDisplaySurface = static_cast<VorlaDisplaySurfaceBase*>(surface);
    AddAppLifecycleListener(self);
    return 0;
}

void Forward(NSObject* self, const char* selector, void* argument)
{
    for (NSObject* member : static_cast<RenderPluginArrayDelegate*>(self)->delegateArray) {
        if (ObjCRespondsToSelector(member, selector))
            ObjCSend(member, selector, argument);
    }
}

intptr_t ArrayMainDisplayInited(NSObject* self, void* surface)
{
    ObjCSendSuper(self, s_ArrayClass, "mainDisplayInited:", surface);
    Forward(self, "mainDisplayInited:", surface);
    return 0;
}

#define VORLA_FORWARDER(Name, selector)                                                                                \
    intptr_t Name(NSObject* self, void* argument)                                                                      \
    {                                                                                                                  \
        Forward(self, selector, argument);                                                                             \
        return 0;                                                                                                      \
    }
VORLA_FORWARDER(ForwardBeforeRecreate, "onBeforeMainDisplaySurfaceRecreate:")
VORLA_FORWARDER(ForwardAfterRecreate, "onAfterMainDisplaySurfaceRecreate")
VORLA_FORWARDER(ForwardFrameResolved, "onFrameResolved")
VORLA_FORWARDER(ForwardDidBecomeActive, "didBecomeActive:")
VORLA_FORWARDER(ForwardWillResignActive, "willResignActive:")
VORLA_FORWARDER(ForwardDidEnterBackground, "didEnterBackground:")
VORLA_FORWARDER(ForwardWillEnterForeground, "willEnterForeground:")
VORLA_FORWARDER(ForwardWillTerminate, "willTerminate:")
#undef VORLA_FORWARDER
} // namespace

void RegisterRenderPluginDelegates()
{
    if (s_BaseClass != nullptr)
        return;
    ObjCRegisterClass("NSObject", nullptr);
    s_BaseClass = ObjCRegisterClass("RenderPluginDelegate", "NSObject", &AllocateDelegate);
    ObjCClassAddMethod(s_BaseClass, "mainDisplayInited:", &MainDisplayInited, "v24@0:8^v16");
    s_ArrayClass = ObjCRegisterClass("RenderPluginArrayDelegate", "RenderPluginDelegate", &AllocateArrayDelegate);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"mainDisplayInited:", &ArrayMainDisplayInited, "v24@0:8^v16"},
        {"onBeforeMainDisplaySurfaceRecreate:", &ForwardBeforeRecreate, "v24@0:8^v16"},
        {"onAfterMainDisplaySurfaceRecreate", &ForwardAfterRecreate, "v16@0:8"},
        {"onFrameResolved", &ForwardFrameResolved, "v16@0:8"},
        {"didBecomeActive:", &ForwardDidBecomeActive, "v24@0:8@16"},
        {"willResignActive:", &ForwardWillResignActive, "v24@0:8@16"},
        {"didEnterBackground:", &ForwardDidEnterBackground, "v24@0:8@16"},
        {"willEnterForeground:", &ForwardWillEnterForeground, "v24@0:8@16"},
        {"willTerminate:", &ForwardWillTerminate, "v24@0:8@16"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(s_ArrayClass, method.selector, method.implementation, method.types);
}

void AddAppLifecycleListener(NSObject* object)
{
    NSNotificationCenter& center = NSNotificationCenter::Default();
    for (const LifecycleSelector& entry : kLifecycle) {
        if (!ObjCRespondsToSelector(object, entry.selector))
            continue;
        const char* selector = entry.selector;
        center.AddObserver(object, *entry.notification,
                           [object, selector](void* sender) { ObjCSend(object, selector, sender); });
    }
}
