#include "Game/app/DebugGuiHelper.h"

#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"

namespace Game {

bool DebugGuiHelper::LoadFirstCueSheet()
{
    return GameManager::LoadCueSheet(0);
}

void DebugGuiHelper::EndLayoutGroup()
{
    VorlaEngine::GUILayout::EndArea();
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::DebugGuiHelper, "Game", "DebugGuiHelper", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::DebugGuiHelper, LoadFirstCueSheet);
    TARNIC_METHOD(b, Game::DebugGuiHelper, EndLayoutGroup);
})
