#include "Classes/Vorla/DeferredEvents.h"

#include "Classes/AppLifecycle.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
bool s_Raised[kDeferredEventCount] = {};
VorlaDisplayInfo s_DisplayInfo[8];
constexpr int kDisplayInfoCount = 8;

void InvokeManagedDisplayMethod(const char* method, const std::vector<void*>* screens)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return;
    ScriptingMethodPtr target =
        ScriptingInvocation::ForNamedMethod("VorlaEngine.dll", "VorlaEngine", "Display", method);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target);
    if (screens != nullptr) {
        ScriptingArrayPtr array =
            ManagedArrayNew(manager->GetCommonClasses().intPtr, static_cast<int32_t>(screens->size()));
        if (array == nullptr)
            return;
        for (size_t i = 0; i < screens->size(); ++i)
            *static_cast<void**>(ManagedArrayElementAddress(array, static_cast<int32_t>(i), sizeof(void*))) =
                (*screens)[i];
        invocation.m_Arguments.PushArray(array);
    }
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

void InvokeManagedAdMethod(const char* className, const char* method)
{
    if (GetScriptingManager() == nullptr)
        return;
    ScriptingMethodPtr target =
        ScriptingInvocation::ForNamedMethod("VorlaEngine.dll", "VorlaEngine.iOS", className, method);
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target);
    ScriptingObjectPtr exception = nullptr;
    invocation.Call(&exception);
}

ShellDisplayMethodCaller s_Caller = &InvokeManagedDisplayMethod;
ShellAdMethodCaller s_AdCaller = &InvokeManagedAdMethod;

// Clears the flag before the dispatch so that a handler may raise it again for the next pass.
bool Take(ShellDeferredEvent event)
{
    const bool raised = s_Raised[event];
    s_Raised[event] = false;
    return raised;
}
} // namespace

void ShellRaiseDeferredEvent(ShellDeferredEvent event)
{
    if (event >= 0 && event < kDeferredEventCount)
        s_Raised[event] = true;
}

void ShellNotifyDisplaysUpdated()
{
    ShellRaiseDeferredEvent(kDeferredDisplaysUpdated);
}

void ShellNotifyBannerWasClicked()
{
    ShellRaiseDeferredEvent(kDeferredBannerClicked);
}

void ShellNotifyBannerWasLoaded()
{
    ShellRaiseDeferredEvent(kDeferredBannerLoaded);
}

void ShellNotifyBannerFailedToLoad()
{
    ShellRaiseDeferredEvent(kDeferredBannerFailed);
}

void ShellNotifyInterstitialWasLoaded()
{
    ShellRaiseDeferredEvent(kDeferredInterstitialLoaded);
}

void ShellNotifyInterstitialWasViewed()
{
    ShellRaiseDeferredEvent(kDeferredInterstitialViewed);
}

void ShellDispatchDeferredEvents()
{
    if (Take(kDeferredDisplaysUpdated))
        s_Caller("FireDisplaysUpdated", nullptr);
    if (Take(kDeferredBannerClicked))
        s_AdCaller("ADBannerView", "FireBannerWasClicked");
    if (Take(kDeferredBannerLoaded))
        s_AdCaller("ADBannerView", "FireBannerWasLoaded");
    if (Take(kDeferredBannerFailed))
        s_AdCaller("ADBannerView", "FireBannerFailedToLoad");
    if (Take(kDeferredInterstitialLoaded))
        s_AdCaller("ADInterstitialAd", "FireInterstitialWasLoaded");
    if (Take(kDeferredInterstitialViewed))
        s_AdCaller("ADInterstitialAd", "FireInterstitialWasViewed");
    if (Take(kDeferredPausePending))
        ShellSendApplicationPause(true);
    if (Take(kDeferredResumePending))
        ShellSendApplicationPause(false);
}

void ShellInstallDeferredEventsHook()
{
    GetPlayerLoopCallbacks().slots[7] = &ShellDispatchDeferredEvents;
}

void ShellUpdateDisplayList()
{
    ShellNotifyDisplaysUpdated();
    std::vector<void*> screens;
    for (UIScreen* screen : UIScreen::Screens()) {
        if (ShellIsDisplayAvailable(screen))
            screens.push_back(screen);
    }
    s_Caller("RecreateDisplayList", &screens);
}

VorlaDisplayInfo* ShellGetDisplayInfo(int displayIndex)
{
    const std::vector<UIScreen*>& screens = UIScreen::Screens();
    if (displayIndex < 0 || displayIndex >= kDisplayInfoCount || displayIndex >= static_cast<int>(screens.size()))
        return nullptr;
    VorlaDisplayInfo& info = s_DisplayInfo[displayIndex];
    DisplayGetRenderingExtImpl(screens[static_cast<size_t>(displayIndex)], &info.renderingWidth, &info.renderingHeight);
    return &info;
}

void ShellSetDisplayMethodCaller(ShellDisplayMethodCaller caller)
{
    s_Caller = caller != nullptr ? caller : &InvokeManagedDisplayMethod;
}

void ShellSetAdMethodCaller(ShellAdMethodCaller caller)
{
    s_AdCaller = caller != nullptr ? caller : &InvokeManagedAdMethod;
}
