// Internal calls of VorlaEngine.GUI, VorlaEngine.GUILayoutUtility and VorlaEngine.GUISettings:
// the flags of the current display's GUI state, the two engine controls, the window rects
// and the cursor flash speed. The controls take a raw style record pointer; null throws
// System.NullReferenceException "GetRef" instead of being read through.
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/NativeHandleSlot.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/imgui/GUIContent.h"
#include "Runtime/text-and-ui/imgui/GUIControls.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"

namespace {

// The text cursor blinks twice a second whatever the settings say.
const float kCursorFlashSpeed = 2.0f;

void GUI_set_changed(int32_t changed)
{
    GetGUIState().changed = ManagedBoolean(changed) ? 1 : 0;
}

void GUI_set_enabled(int32_t enabled)
{
    GetGUIState().enabled = ManagedBoolean(enabled) ? 1 : 0;
}

void GUI_INTERNAL_CALL_DoLabel(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    GUI::DoLabel(GetGUIState(), *position, ScriptingGUIContentToTemporaryNative(content), record);
}

int32_t GUI_INTERNAL_CALL_DoButton(const Rectf* position, ScriptingObjectPtr content, void* style)
{
    GUIStyle& record = NativeRecordOrThrow<GUIStyle>(style);
    return GUI::DoButton(GetGUIState(), *position, ScriptingGUIContentToTemporaryNative(content), record) ? 1 : 0;
}

void GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect(int32_t windowID, Rectf* result)
{
    *result = GetGUIWindowRect(windowID);
}

// The GUI states hold no windows, so there is nothing to move.
void GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(int32_t, const Rectf*) {}

float GUISettings_Internal_GetCursorFlashSpeed()
{
    return kCursorFlashSpeed;
}

} // namespace

void RegisterGUIBindings()
{
    RegisterBinding("VorlaEngine.GUI::set_changed", &GUI_set_changed);
    RegisterBinding("VorlaEngine.GUI::set_enabled", &GUI_set_enabled);
    RegisterBinding("VorlaEngine.GUI::INTERNAL_CALL_DoLabel", &GUI_INTERNAL_CALL_DoLabel);
    RegisterBinding("VorlaEngine.GUI::INTERNAL_CALL_DoButton", &GUI_INTERNAL_CALL_DoButton);
    RegisterBinding("VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_GetWindowRect",
                    &GUILayoutUtility_INTERNAL_CALL_Internal_GetWindowRect);
    RegisterBinding("VorlaEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow",
                    &GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow);
    RegisterBinding("VorlaEngine.GUISettings::Internal_GetCursorFlashSpeed", &GUISettings_Internal_GetCursorFlashSpeed);
}
