// The application's lifecycle as the engine sees it: the platform's activation, resign,
// background and foreground events turned into the player's pause state and the scripts'
// OnApplicationPause and OnApplicationFocus messages, the snapshot shown while the
// application is inactive, and the notifications and URLs handed to observers. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/uikit/ObjCRuntime.h"

// The snapshot shown over the root view while the application is inactive: the main
// view's last presented frame, RGBA8 rows bottom first.
struct VorlaSnapshotView : NSObject
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

// The names posted with the delegate as object.
extern const char* const kVorlaDidReceiveLocalNotification;
extern const char* const kVorlaDidReceiveRemoteNotification;
extern const char* const kVorlaDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kVorlaDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kVorlaOnOpenURL;

// Pauses (non-zero) or resumes the player: OnApplicationPause to every active GameObject
// unless a deferred message stands for it, then the pause state (2 or 0) with notification.
void ShellSetPaused(int paused);
// OnApplicationFocus to every active GameObject once build settings are loaded.
void ShellSetApplicationFocus(bool focus);
// The next pause change sends no message: the player loop delivers it as a deferred event.
void ShellNotifyWillResignActive();
void ShellNotifyDidBecomeActive();
// OnApplicationPause with the flag to every active GameObject.
void ShellSendApplicationPause(bool paused);
// Posts the notification with the delegate as object and the argument as user info.
void ShellPostNotification(const char* name, void* argument);

// The desktop window's events as the phone's: focus loss and gain resign and activate,
// minimise and restore go to the background and back, and a new size in pixels becomes the
// main view's bounds in points (pixels / scale), which lays it out. `event` is an
// EAGLWindowEvent.
struct VorlaAppController;
void ShellHandleWindowEvent(VorlaAppController* delegate, int event, int width, int height);

// Adds the lifecycle methods to the delegate's class.
void RegisterLifecycleMethods(ObjCClass* cls);

// The arguments of the delegate's methods that take more than one (the object runtime
// passes one): application:openURL:sourceApplication:annotation: (nil values are null)
// and application:didReceiveRemoteNotification:fetchCompletionHandler:.
struct VorlaOpenURLCall
{
    NSObject* url = nullptr;
    NSObject* sourceApplication = nullptr;
    NSObject* annotation = nullptr;
};
struct VorlaRemoteNotificationCall
{
    NSObject* userInfo = nullptr;
    void (*completionHandler)(int result) = nullptr;
};
