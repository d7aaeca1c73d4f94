#include "Scripting/VorlaEngine/IMGUI/GUISettings.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

GUISettings::GUISettings()
{
    m_EditFlag1 = true;
    m_EditFlag2 = true;
    m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    m_CursorFlashSpeed = -1.0f;
    m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
}

float GUISettings::get_cursorFlashSpeed()
{
    return m_CursorFlashSpeed >= 0.0f ? m_CursorFlashSpeed : Internal_GetCursorFlashSpeed();
}

float GUISettings::Internal_GetCursorFlashSpeed()
{
    typedef float (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.GUISettings::Internal_GetCursorFlashSpeed()")();
}

} // namespace VorlaEngine

using VorlaEngine::GUISettings;

namespace {
const uint32_t kSerializable = 0x2000;
}

TARNIC_DEFINE_CLASS(VorlaEngine::GUISettings, "VorlaEngine", "GUISettings", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, GUISettings, m_EditFlag1);
    TARNIC_FIELD(b, GUISettings, m_EditFlag2);
    TARNIC_FIELD(b, GUISettings, m_CursorColor);
    TARNIC_FIELD(b, GUISettings, m_CursorFlashSpeed);
    TARNIC_FIELD(b, GUISettings, m_SelectionColor);
    TARNIC_METHOD(b, GUISettings, get_cursorColor);
    TARNIC_METHOD(b, GUISettings, get_cursorFlashSpeed);
    TARNIC_METHOD(b, GUISettings, get_selectionColor);
    TARNIC_METHOD(b, GUISettings, Internal_GetCursorFlashSpeed);
})
