// Platform events that reach scripts inside the player loop instead of at the moment they
// happen: one flag per event, raised by the platform callbacks and dispatched once per
// player-loop pass after the time update. Also the engine's list of displays, rebuilt when
// screens come and go. Main thread only.
#pragma once

#include <vector>

struct VorlaDisplayInfo
{
    int renderingWidth = 0;
    int renderingHeight = 0;
};

// The deferred events in the order of their dispatch.
enum ShellDeferredEvent
{
    kDeferredDisplaysUpdated,
    kDeferredBannerClicked,
    kDeferredBannerLoaded,
    kDeferredBannerFailed,
    kDeferredInterstitialLoaded,
    kDeferredInterstitialViewed,
    // OnApplicationPause with true, then with false, to every active GameObject.
    kDeferredPausePending,
    kDeferredResumePending,
    kDeferredEventCount
};
// Raises the event; raising it again before the next dispatch changes nothing.
void ShellRaiseDeferredEvent(ShellDeferredEvent event);
void ShellNotifyBannerWasClicked();
void ShellNotifyBannerWasLoaded();
void ShellNotifyBannerFailedToLoad();
void ShellNotifyInterstitialWasLoaded();
void ShellNotifyInterstitialWasViewed();

// Raises the "displays updated" event: VorlaEngine.Display.FireDisplaysUpdated runs in the
// next player loop. Raising it twice before then dispatches it once.
void ShellNotifyDisplaysUpdated();
// Dispatches and clears every raised event, in a fixed order.
void ShellDispatchDeferredEvents();
// Puts ShellDispatchDeferredEvents into the player loop after the time update.
void ShellInstallDeferredEventsHook();

// Raises "displays updated", then passes the addresses of the screens the display manager
// knows (in the order of the screen list) to VorlaEngine.Display.RecreateDisplayList.
void ShellUpdateDisplayList();
// Null for an index above 7 or not below the number of screens; else the record with the
// display's rendering size refreshed.
VorlaDisplayInfo* ShellGetDisplayInfo(int displayIndex);

// How the shell calls the static methods of VorlaEngine.Display: the method name and, for
// RecreateDisplayList, the screen addresses (null for methods without arguments). The
// default invokes the managed method; a managed exception is logged.
typedef void (*ShellDisplayMethodCaller)(const char* method, const std::vector<void*>* screens);
void ShellSetDisplayMethodCaller(ShellDisplayMethodCaller caller);
// How the shell calls the static methods of the ad classes of VorlaEngine.iOS
// ("ADBannerView", "ADInterstitialAd"); the default invokes the managed method.
typedef void (*ShellAdMethodCaller)(const char* className, const char* method);
void ShellSetAdMethodCaller(ShellAdMethodCaller caller);
