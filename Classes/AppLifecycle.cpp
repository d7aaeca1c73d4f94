#include "Classes/AppLifecycle.h"

#include <cstdio>
#include <vector>

#include "Classes/Notifications.h"
#include "Classes/ShellFlags.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/Vorla/DeferredEvents.h"
#include "Classes/VorlaAppController.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Platform/uikit/NotificationCenter.h"
#include "Platform/uikit/PropertyList.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UILocalNotification.h"
#include "Platform/uikit/UIView.h"
#include "Runtime/objects/gameobject/GameObjectSearch.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/player/PlayerPause.h"
#include "Runtime/settings/PlayerSettings.h"

const char* const kVorlaDidReceiveLocalNotification = "kVorlaDidReceiveLocalNotification";
const char* const kVorlaDidReceiveRemoteNotification = "kVorlaDidReceiveRemoteNotification";
const char* const kVorlaDidRegisterForRemoteNotificationsWithDeviceToken =
    "kVorlaDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kVorlaDidFailToRegisterForRemoteNotificationsWithError =
    "kVorlaDidFailToRegisterForRemoteNotificationsWithError";
const char* const kVorlaOnOpenURL = "kVorlaOnOpenURL";

namespace {
bool s_SuppressPauseMessage = false;

VorlaAppController* Self(NSObject* object)
{
    return static_cast<VorlaAppController*>(object);
}

void Print(const char* line)
{
    std::puts(line);
    std::fflush(stdout);
}

NSObject* AllocateSnapshot(ObjCClass*)
{
    return new VorlaSnapshotView();
}

int BackgroundBehavior()
{
    const PlayerSettings* settings = GetPlayerSettingsIfAvailable();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

intptr_t CreateSnapshotView(NSObject* self, void*)
{
    if (!gIOS80OrNewer)
        return 0;
    VorlaAppController& controller = *Self(self);
    auto* snapshot = static_cast<VorlaSnapshotView*>(ObjCCreateInstance(ObjCGetClass("VorlaSnapshotView")));
    if (controller._mainView != nullptr) {
        if (const CAEAGLLayer* layer = controller._mainView->GetEAGLLayer()) {
            snapshot->pixels = layer->presentedFrame;
            snapshot->width = layer->presentedWidth;
            snapshot->height = layer->presentedHeight;
        }
    }
    return reinterpret_cast<intptr_t>(snapshot);
}

// Queued by the resign: runs after the delegate method returned, and only while the
// application is still inactive.
intptr_t AddSnapshotViewIfResigned(NSObject* self, void*)
{
    VorlaAppController& controller = *Self(self);
    if (!gDidResignActive)
        return 0;
    NSObject* snapshot = reinterpret_cast<NSObject*>(ObjCSend(self, "createSnapshotView"));
    if (snapshot == nullptr)
        return 0;
    if (controller._snapshotView != nullptr) {
        if (controller._window != nullptr)
            controller._window->RemoveSubview(controller._snapshotView);
        delete controller._snapshotView;
    }
    controller._snapshotView = snapshot;
    if (controller._window != nullptr)
        controller._window->AddSubview(snapshot);
    return 0;
}

intptr_t DropSnapshotView(NSObject* self, void*)
{
    VorlaAppController& controller = *Self(self);
    if (controller._snapshotView == nullptr)
        return 0;
    if (controller._window != nullptr)
        controller._window->RemoveSubview(controller._snapshotView);
    delete controller._snapshotView;
    controller._snapshotView = nullptr;
    return 0;
}

intptr_t RemoveSnapshotView(NSObject* self, void*)
{
    NSRunLoop::Main().PerformSelector(self, "dropSnapshotView", nullptr, 0.0);
    return 0;
}

intptr_t WillResignActive(NSObject* self, void*)
{
    Print("-> applicationWillResignActive()");
    if (gEngineReady) {
        ShellSetApplicationFocus(false);
        gPausedWhenResigned = ShellIsPaused();
        const int behavior = BackgroundBehavior();
        if (!gPausedWhenResigned && (behavior == 0 || behavior == 1)) {
            ShellNotifyWillResignActive();
            // One more frame: its player loop delivers OnApplicationPause(true).
            ObjCSend(self, "repaint");
            ShellSetPaused(1);
            NSRunLoop::Main().PerformSelector(self, "addSnapshotViewIfResigned", nullptr, 0.0);
        }
    }
    gDidResignActive = true;
    return 0;
}

intptr_t DidBecomeActive(NSObject* self, void*)
{
    Print("-> applicationDidBecomeActive()");
    ObjCSend(self, "removeSnapshotView");
    VorlaAppController& controller = *Self(self);
    if (gEngineReady) {
        if (ShellIsPaused() && !gPausedWhenResigned) {
            ShellNotifyDidBecomeActive();
            ShellSetPaused(0);
        }
        ShellSetApplicationFocus(true);
    } else if (!controller._startScheduled) {
        controller._startScheduled = true;
        NSRunLoop::Main().PerformSelector(self, "startVorla:", &UIApplication::Shared(), 0.0);
    }
    gDidResignActive = false;
    return 0;
}

intptr_t WillEnterForeground(NSObject* self, void*)
{
    Print("-> applicationWillEnterForeground()");
    NSObject* view = Self(self)->_vorlaView;
    if (gEngineReady && view != nullptr)
        ObjCSend(view, "recreateGLESSurfaceIfNeeded");
    return 0;
}

intptr_t DidEnterBackground(NSObject*, void*)
{
    Print("-> applicationDidEnterBackground()");
    return 0;
}

intptr_t DidReceiveMemoryWarning(NSObject*, void*)
{
    Print("WARNING -> applicationDidReceiveMemoryWarning()");
    return 0;
}

intptr_t Paused(NSObject*, void*)
{
    return ShellIsPaused() ? 1 : 0;
}

intptr_t SetPausedMethod(NSObject*, void* argument)
{
    ShellSetPaused(reinterpret_cast<intptr_t>(argument) != 0 ? 1 : 0);
    return 0;
}

// The single-argument forms of the notification callbacks: the argument is the value
// handed on (the notification, the user info, the token or the error).
intptr_t DidReceiveLocalNotification(NSObject*, void* notification)
{
    ShellPostNotification(kVorlaDidReceiveLocalNotification, notification);
    AddReceivedLocalNotification(dynamic_cast<UILocalNotification*>(static_cast<NSObject*>(notification)));
    return 0;
}

intptr_t DidReceiveRemoteNotification(NSObject*, void* userInfo)
{
    ShellPostNotification(kVorlaDidReceiveRemoteNotification, userInfo);
    AddReceivedRemoteNotification(PropertyListCast<NSDictionary>(static_cast<NSObject*>(userInfo)));
    return 0;
}

intptr_t DidReceiveRemoteNotificationWithHandler(NSObject*, void* argument)
{
    const auto* call = static_cast<const VorlaRemoteNotificationCall*>(argument);
    ShellPostNotification(kVorlaDidReceiveRemoteNotification, call->userInfo);
    AddReceivedRemoteNotification(PropertyListCast<NSDictionary>(call->userInfo));
    // UIBackgroundFetchResultNoData.
    if (call->completionHandler)
        call->completionHandler(1);
    return 0;
}

intptr_t DidRegisterForRemoteNotifications(NSObject*, void* token)
{
    ShellPostNotification(kVorlaDidRegisterForRemoteNotificationsWithDeviceToken, token);
    SetRemoteNotificationDeviceToken(PropertyListCast<NSData>(static_cast<NSObject*>(token)));
    return 0;
}

intptr_t DidFailToRegisterForRemoteNotifications(NSObject*, void* error)
{
    ShellPostNotification(kVorlaDidFailToRegisterForRemoteNotificationsWithError, error);
    // The error arrives as its description here.
    const NSString* description = PropertyListCast<NSString>(static_cast<NSObject*>(error));
    SetRemoteNotificationRegistrationError(description != nullptr ? description->value.c_str() : nullptr);
    return 0;
}

intptr_t OpenURL(NSObject*, void* argument)
{
    const auto* call = static_cast<const VorlaOpenURLCall*>(argument);
    NSMutableDictionary values;
    if (call->url != nullptr)
        values.Refer("url", call->url);
    if (call->sourceApplication != nullptr)
        values.Refer("sourceApplication", call->sourceApplication);
    if (call->annotation != nullptr)
        values.Refer("annotation", call->annotation);
    ShellPostNotification(kVorlaOnOpenURL, &values);
    return 1;
}

intptr_t SupportedInterfaceOrientations(NSObject*, void*)
{
    return 30;
}
} // namespace

void ShellSendApplicationPause(bool paused)
{
    MessagePayload payload;
    payload.type = kOnApplicationPause.parameterClassID;
    payload.boolValue = paused;
    SendMessageToAllActiveGameObjects(kOnApplicationPause, &payload);
}

void ShellSetPaused(int paused)
{
    if (!s_SuppressPauseMessage)
        ShellSendApplicationPause(paused == 1);
    s_SuppressPauseMessage = false;
    SetPlayerPause(paused != 0 ? kPlayerPaused : kPlayerRunning, true);
    // The user preferences are synchronised here once they have a store.
}

void ShellSetApplicationFocus(bool focus)
{
    SendApplicationFocus(focus);
}

void ShellNotifyWillResignActive()
{
    s_SuppressPauseMessage = true;
    ShellRaiseDeferredEvent(kDeferredPausePending);
}

void ShellNotifyDidBecomeActive()
{
    s_SuppressPauseMessage = true;
    ShellRaiseDeferredEvent(kDeferredResumePending);
}

void ShellPostNotification(const char* name, void* argument)
{
    NSNotificationCenter::Default().Post(name, GetVorlaAppController(), argument);
}

void ShellHandleWindowEvent(VorlaAppController* delegate, int event, int width, int height)
{
    UIApplication& application = UIApplication::Shared();
    switch (event) {
    case kEAGLWindowFocusLost:
        ObjCSend(delegate, "applicationWillResignActive:", &application);
        break;
    case kEAGLWindowFocusGained:
        ObjCSend(delegate, "applicationDidBecomeActive:", &application);
        break;
    case kEAGLWindowMinimized:
        ObjCSend(delegate, "applicationDidEnterBackground:", &application);
        break;
    case kEAGLWindowRestored:
        ObjCSend(delegate, "applicationWillEnterForeground:", &application);
        break;
    case kEAGLWindowResized: {
        auto* view = static_cast<VorlaView*>(delegate->_vorlaView);
        if (view == nullptr || width <= 0 || height <= 0)
            break;
        const double scale = view->view->GetContentScaleFactor();
        view->view->SetBounds({width / scale, height / scale});
        ObjCSend(view, "layoutSubviews");
        break;
    }
    default:
        break;
    }
}

void RegisterLifecycleMethods(ObjCClass* cls)
{
    ObjCRegisterClass("VorlaSnapshotView", "NSObject", &AllocateSnapshot);
    const struct
    {
        const char* selector;
        IMP implementation;
        const char* types;
    } methods[] = {
        {"applicationWillResignActive:", &WillResignActive, "v24@0:8@16"},
        {"applicationDidBecomeActive:", &DidBecomeActive, "v24@0:8@16"},
        {"applicationWillEnterForeground:", &WillEnterForeground, "v24@0:8@16"},
        {"applicationDidEnterBackground:", &DidEnterBackground, "v24@0:8@16"},
        {"applicationDidReceiveMemoryWarning:", &DidReceiveMemoryWarning, "v24@0:8@16"},
        {"createSnapshotView", &CreateSnapshotView, "@16@0:8"},
        {"removeSnapshotView", &RemoveSnapshotView, "v16@0:8"},
        {"addSnapshotViewIfResigned", &AddSnapshotViewIfResigned, "v16@0:8"},
        {"dropSnapshotView", &DropSnapshotView, "v16@0:8"},
        {"paused", &Paused, "B16@0:8"},
        {"setPaused:", &SetPausedMethod, "v20@0:8B16"},
        {"application:didReceiveLocalNotification:", &DidReceiveLocalNotification, "v32@0:8@16@24"},
        {"application:didReceiveRemoteNotification:", &DidReceiveRemoteNotification, "v32@0:8@16@24"},
        {"application:didReceiveRemoteNotification:fetchCompletionHandler:", &DidReceiveRemoteNotificationWithHandler,
         "v40@0:8@16@24@?32"},
        {"application:didRegisterForRemoteNotificationsWithDeviceToken:", &DidRegisterForRemoteNotifications,
         "v32@0:8@16@24"},
        {"application:didFailToRegisterForRemoteNotificationsWithError:", &DidFailToRegisterForRemoteNotifications,
         "v32@0:8@16@24"},
        {"application:openURL:sourceApplication:annotation:", &OpenURL, "B48@0:8@16@24@32@40"},
        {"application:supportedInterfaceOrientationsForWindow:", &SupportedInterfaceOrientations, "Q32@0:8@16@24"},
    };
    for (const auto& method : methods)
        ObjCClassAddMethod(cls, method.selector, method.implementation, method.types);
}
