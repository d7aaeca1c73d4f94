#include "Classes/Vorla/DeferredEvents.h"

#include "Classes/Vorla/DisplayManager.h"
#include "Runtime/player/loop/PlayerLoopCallbacks.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
bool s_DisplaysUpdated = false;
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

ShellDisplayMethodCaller s_Caller = &InvokeManagedDisplayMethod;
} // namespace

void ShellNotifyDisplaysUpdated()
{
    s_DisplaysUpdated = true;
}

void ShellDispatchDeferredEvents()
{
    if (s_DisplaysUpdated) {
        s_DisplaysUpdated = false;
        s_Caller("FireDisplaysUpdated", nullptr);
    }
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
