// VorlaEngine.TextEditingState: the state of one text being edited by a GUI control: the
// style it is drawn with, its scroll offset, its content and a character index (-1: none).
#pragma once

#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {

class GUIContent;
class GUIStyle;

class TextEditingState final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(TextEditingState, System::Object)
    // The shared empty style, no scroll, a new empty content, no index.
    TextEditingState();

    Ref<GUIStyle> style;
    Vector2 scrollOffset;
    Ref<GUIContent> content;
    int32_t m_Index;
};

} // namespace VorlaEngine
