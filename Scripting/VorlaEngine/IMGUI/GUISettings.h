// VorlaEngine.GUISettings: the text-editing settings of a skin (cursor colour and blink rate,
// selection colour), stored with the skin.
#pragma once

#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {

class GUISettings final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(GUISettings, System::Object)
    GUISettings();

    Color get_cursorColor() { return m_CursorColor; }
    // The stored rate when it is 0 or more; a negative one means the platform's rate.
    float get_cursorFlashSpeed();
    Color get_selectionColor() { return m_SelectionColor; }

    static float Internal_GetCursorFlashSpeed();

    // Editing flags that nothing here reads.
    bool m_EditFlag1;
    bool m_EditFlag2;
    Color m_CursorColor;
    float m_CursorFlashSpeed;
    Color m_SelectionColor;
};

} // namespace VorlaEngine
