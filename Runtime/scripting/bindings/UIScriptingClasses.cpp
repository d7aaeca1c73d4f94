// The canvas manager's will-render event goes to the managed Canvas's static
// "SendWillRenderCanvases"; without that method the event does nothing.
#include "Runtime/scripting/bindings/UIScriptingClasses.h"

#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"

namespace {

UIModuleScriptingClasses gUIClasses;
bool gUIClassesRegistered = false;

void FillUIModuleScriptingClasses()
{
    ScriptingMethodPtr method =
        FindManagedMethodByName("VorlaEngine.dll", "VorlaEngine", "Canvas", "SendWillRenderCanvases");
    gUIClasses.sendWillRenderCanvases = ManagedMethodHasCode(method) ? method : nullptr;
}

void ReleaseUIModuleScriptingClasses()
{
    gUIClasses = UIModuleScriptingClasses();
}

void SendWillRenderCanvases()
{
    ScriptingMethodPtr method = GetUIModuleScriptingClasses().sendWillRenderCanvases;
    if (method == nullptr)
        return;
    // The invocation logs a handler's exception and keeps it from leaving the call.
    ScriptingInvocation invocation(method);
    invocation.Call(nullptr);
}

[[maybe_unused]] const bool kWillRenderCanvasesHookSet =
    (UI::SetWillRenderCanvasesFunction(&SendWillRenderCanvases), true);

} // namespace

const UIModuleScriptingClasses& GetUIModuleScriptingClasses()
{
    if (!gUIClassesRegistered) {
        gUIClassesRegistered = true;
        FillUIModuleScriptingClasses();
        RegisterScriptingClassTableCallbacks(&FillUIModuleScriptingClasses, &ReleaseUIModuleScriptingClasses);
    }
    return gUIClasses;
}
