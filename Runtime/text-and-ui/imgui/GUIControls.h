// The two controls whose logic lives in the engine: the label (draw only) and the button.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Rect.h"

class GUIStyle;
struct GUIState;
struct NativeGUIContent;

const int32_t kButtonHint = 2001146706;

namespace GUI {
// Draws on repaint only; never takes a control id.
void DoLabel(GUIState& state, const Rectf& rect, const NativeGUIContent& content, GUIStyle& style);
// Whether the button was clicked by this event.
bool DoButton(GUIState& state, const Rectf& rect, const NativeGUIContent& content, GUIStyle& style);
} // namespace GUI
