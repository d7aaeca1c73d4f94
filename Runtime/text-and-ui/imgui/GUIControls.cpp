#include "Runtime/text-and-ui/imgui/GUIControls.h"

#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"

namespace GUI {

void DoLabel(GUIState& state, const Rectf& rect, const NativeGUIContent& content, GUIStyle& style)
{
    if (state.currentEvent->type == kInputEventRepaint)
        GUIStyle::DrawInternal(style, state, rect, content, false, false, false, false);
}

bool DoButton(GUIState& state, const Rectf& rect, const NativeGUIContent& content, GUIStyle& style)
{
    const int32_t id = GetControlID(state, kButtonHint, kGUIFocusNone);
    InputEvent& event = *state.currentEvent;
    const int32_t type = GetEventTypeForControl(state, event, id);
    const float x = event.position[0], y = event.position[1];
    const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
    int32_t& hot = state.shared->hotControl;
    switch (type) {
    case kInputEventMouseDown:
        if (inside) {
            hot = id;
            event.type = kInputEventUsed;
        }
        return false;
    case kInputEventMouseUp:
        if (hot != id)
            return false;
        hot = 0;
        event.type = kInputEventUsed;
        if (!inside)
            return false;
        state.changed = 1;
        return true;
    case kInputEventMouseDrag:
        if (hot == id)
            event.type = kInputEventUsed;
        return false;
    case kInputEventKeyDown:
        if (event.character != 32 || state.keyboardControl != id)
            return false;
        event.type = kInputEventUsed;
        state.changed = 1;
        return true;
    case kInputEventRepaint:
        GUIStyle::Draw(style, state, rect, content, id, false);
        return false;
    default:
        return false;
    }
}

} // namespace GUI
