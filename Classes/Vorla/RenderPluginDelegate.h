// Render delegates for native plug-ins that draw with the engine's graphics API: the base a
// plug-in derives from (it keeps the main display surface and hears the application's
// life-cycle notifications for the selectors it answers), and the array delegate that
// forwards every call to the members that answer it, in order. Main thread only.
#pragma once

#include <vector>

#include "Platform/uikit/ObjCRuntime.h"

struct VorlaDisplaySurfaceBase;

extern const char* const kUIApplicationDidFinishLaunchingNotification;
extern const char* const kUIApplicationDidBecomeActiveNotification;
extern const char* const kUIApplicationWillResignActiveNotification;
extern const char* const kUIApplicationDidEnterBackgroundNotification;
extern const char* const kUIApplicationWillEnterForegroundNotification;
extern const char* const kUIApplicationWillTerminateNotification;

struct RenderPluginDelegate : NSObject
{
    // Not owned.
    VorlaDisplaySurfaceBase* mainDisplaySurface = nullptr;
};

struct RenderPluginArrayDelegate : RenderPluginDelegate
{
    // The members; the array must not change while a call is forwarded.
    std::vector<NSObject*> delegateArray;
};

// Registers "RenderPluginDelegate" and "RenderPluginArrayDelegate"; once.
void RegisterRenderPluginDelegates();
// Subscribes the object, for any sender, to the life-cycle notification of each of
// didFinishLaunching:, didBecomeActive:, willResignActive:, didEnterBackground:,
// willEnterForeground: and willTerminate: it answers.
void AddAppLifecycleListener(NSObject* object);
