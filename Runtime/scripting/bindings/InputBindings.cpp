// Internal calls of VorlaEngine.Input: key, mouse and axis state from the input manager,
// touches and mouse presence from the shell's touch table.
#include <cstring>

#include "Classes/TouchInput.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

constexpr int32_t kMouseButtonKeyCode = 323;
constexpr uint32_t kMouseButtonCount = 7;

// The key code of mouse button 0-6; anything else (negatives too) throws.
int32_t MouseButtonKey(int32_t button)
{
    if (static_cast<uint32_t>(button) >= kMouseButtonCount)
        ThrowManagedArgumentException("Invalid mouse button index.");
    return kMouseButtonKeyCode + button;
}

float Input_GetAxisRaw(ScriptingStringPtr axisName)
{
    return GetInputManager().GetAxis(ManagedStringToUtf8(axisName).c_str());
}

int32_t Input_GetButtonDown(ScriptingStringPtr buttonName)
{
    return GetInputManager().GetButton(ManagedStringToUtf8(buttonName).c_str()) ? 1 : 0;
}

int32_t Input_GetMouseButton(int32_t button)
{
    const int32_t key = MouseButtonKey(button);
    const InputManager& input = GetInputManager();
    return input.GetKey(key) || input.GetKeyDown(key) ? 1 : 0;
}

int32_t Input_GetMouseButtonDown(int32_t button)
{
    return GetInputManager().GetKeyDown(MouseButtonKey(button)) ? 1 : 0;
}

int32_t Input_GetMouseButtonUp(int32_t button)
{
    return GetInputManager().GetKeyUp(MouseButtonKey(button)) ? 1 : 0;
}

void Input_INTERNAL_get_mousePosition(float* value)
{
    const float* position = GetInputManager().GetMousePosition();
    value[0] = position[0];
    value[1] = position[1];
    value[2] = 0.0f;
}

void Input_INTERNAL_get_mouseScrollDelta(float* value)
{
    const float* delta = GetInputManager().GetScrollDelta();
    value[0] = delta[0];
    value[1] = delta[1];
}

int32_t Input_get_mousePresent()
{
    return InputGetMousePresent() ? 1 : 0;
}

void Input_INTERNAL_CALL_GetTouch(int32_t index, Touch* touch)
{
    if (index < 0 || static_cast<uint32_t>(index) >= GetTouchCount())
        ThrowManagedArgumentException("Index out of bounds.");
    Touch local;
    std::memset(&local, 0, sizeof(local));
    if (!GetTouch(static_cast<uint32_t>(index), local))
        ThrowVorlaException("Internal error.");
    std::memcpy(touch, &local, sizeof(local));
}

int32_t Input_get_touchCount()
{
    return static_cast<int32_t>(GetTouchCount());
}

int32_t Input_get_touchSupported()
{
    return 1;
}

void Input_set_multiTouchEnabled(int32_t value)
{
    InputSetMultiTouchEnabled(ManagedBoolean(value));
}

void Input_set_imeCompositionMode(int32_t mode)
{
    GetInputManager().m_IMECompositionMode = mode;
}

ScriptingStringPtr Input_get_compositionString()
{
    const EngineString& text = GetInputManager().m_CompositionString;
    return ManagedStringFromUtf8Bytes(text.c_str(), text.size());
}

void Input_INTERNAL_set_compositionCursorPos(const float* position)
{
    InputManager& input = GetInputManager();
    input.m_CompositionCursor[0] = position[0];
    input.m_CompositionCursor[1] = position[1];
}

} // namespace

void RegisterInputBindings()
{
    RegisterBinding("VorlaEngine.Input::GetAxisRaw", &Input_GetAxisRaw);
    RegisterBinding("VorlaEngine.Input::GetButtonDown", &Input_GetButtonDown);
    RegisterBinding("VorlaEngine.Input::GetMouseButton", &Input_GetMouseButton);
    RegisterBinding("VorlaEngine.Input::GetMouseButtonDown", &Input_GetMouseButtonDown);
    RegisterBinding("VorlaEngine.Input::GetMouseButtonUp", &Input_GetMouseButtonUp);
    RegisterBinding("VorlaEngine.Input::INTERNAL_get_mousePosition", &Input_INTERNAL_get_mousePosition);
    RegisterBinding("VorlaEngine.Input::INTERNAL_get_mouseScrollDelta", &Input_INTERNAL_get_mouseScrollDelta);
    RegisterBinding("VorlaEngine.Input::get_mousePresent", &Input_get_mousePresent);
    RegisterBinding("VorlaEngine.Input::INTERNAL_CALL_GetTouch", &Input_INTERNAL_CALL_GetTouch);
    RegisterBinding("VorlaEngine.Input::get_touchCount", &Input_get_touchCount);
    RegisterBinding("VorlaEngine.Input::get_touchSupported", &Input_get_touchSupported);
    RegisterBinding("VorlaEngine.Input::set_multiTouchEnabled", &Input_set_multiTouchEnabled);
    RegisterBinding("VorlaEngine.Input::set_imeCompositionMode", &Input_set_imeCompositionMode);
    RegisterBinding("VorlaEngine.Input::get_compositionString", &Input_get_compositionString);
    RegisterBinding("VorlaEngine.Input::INTERNAL_set_compositionCursorPos", &Input_INTERNAL_set_compositionCursorPos);
}
