#include "Scripting/VorlaEngine/IMGUI/TextEditingState.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"

namespace VorlaEngine {

TextEditingState::TextEditingState()
{
    style = GUIStyle::get_none();
    scrollOffset = Vector2(0.0f, 0.0f);
    content = TarnicNew<GUIContent>();
    m_Index = -1;
}

} // namespace VorlaEngine

using VorlaEngine::TextEditingState;

TARNIC_DEFINE_CLASS(VorlaEngine::TextEditingState, "VorlaEngine", "TextEditingState", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, TextEditingState, style);
    TARNIC_FIELD(b, TextEditingState, scrollOffset);
    TARNIC_FIELD(b, TextEditingState, content);
    TARNIC_FIELD(b, TextEditingState, m_Index, kTarnicFieldPrivate);
})
