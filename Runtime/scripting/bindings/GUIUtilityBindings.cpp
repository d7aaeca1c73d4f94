// Internal calls of VorlaEngine.GUIUtility and VorlaEngine.GUIClip over the GUI state of the
// current display: pixels per point, hot and keyboard control, OnGUI depth, the clip stack,
// the process-wide copy buffer and the engine's default skin.
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"

namespace {

float GUIUtility_Internal_GetPixelsPerPoint()
{
    return GetGUIState().pixelsPerPoint;
}

int32_t GUIUtility_Internal_GetHotControl()
{
    const GUIState& state = GetGUIState();
    return state.shared != nullptr ? state.shared->hotControl : 0;
}

int32_t GUIUtility_get_keyboardControl()
{
    return GetGUIState().keyboardControl;
}

ScriptingStringPtr GUIUtility_get_systemCopyBuffer()
{
    return ManagedStringFromUtf8(GetGUISystemCopyBuffer());
}

void GUIUtility_set_systemCopyBuffer(ScriptingStringPtr text)
{
    SetGUISystemCopyBuffer(ManagedStringToUtf8(text).c_str());
}

// The skin's own managed object; null (after the resource table's error) while the built-in
// skin is absent. The skin mode is not used.
ScriptingObjectPtr GUIUtility_Internal_GetDefaultSkin(int32_t)
{
    Object* skin = GetDefaultGUISkin();
    return skin != nullptr ? GetManagedWrapper(skin) : nullptr;
}

void GUIUtility_Internal_ExitGUI() {}

// How many OnGUI calls are running on the display: 0 outside them.
int32_t GUIUtility_Internal_GetGUIDepth()
{
    return GetGUIState().onGUIDepth;
}

// Outside a GUI event there is no current event; the pop then works on an empty one so the
// root is still reported instead of a null event being read.
void GUIClip_Pop()
{
    GUIState& state = GetGUIState();
    if (state.currentEvent != nullptr) {
        state.clipState.Pop(*state.currentEvent);
        return;
    }
    InputEvent scratch(GetCurrentGUIDisplay());
    state.clipState.Pop(scratch);
}

} // namespace

void RegisterGUIUtilityBindings()
{
    RegisterBinding("VorlaEngine.GUIUtility::Internal_GetPixelsPerPoint", &GUIUtility_Internal_GetPixelsPerPoint);
    RegisterBinding("VorlaEngine.GUIUtility::Internal_GetHotControl", &GUIUtility_Internal_GetHotControl);
    RegisterBinding("VorlaEngine.GUIUtility::get_keyboardControl", &GUIUtility_get_keyboardControl);
    RegisterBinding("VorlaEngine.GUIUtility::get_systemCopyBuffer", &GUIUtility_get_systemCopyBuffer);
    RegisterBinding("VorlaEngine.GUIUtility::set_systemCopyBuffer", &GUIUtility_set_systemCopyBuffer);
    RegisterBinding("VorlaEngine.GUIUtility::Internal_GetDefaultSkin", &GUIUtility_Internal_GetDefaultSkin);
    RegisterBinding("VorlaEngine.GUIUtility::Internal_ExitGUI", &GUIUtility_Internal_ExitGUI);
    RegisterBinding("VorlaEngine.GUIUtility::Internal_GetGUIDepth", &GUIUtility_Internal_GetGUIDepth);
    RegisterBinding("VorlaEngine.GUIClip::Pop", &GUIClip_Pop);
}
