#include "Game/framework/boot/DebugGuiHelper.h"

#include "Game/framework/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

bool DebugGuiHelper::LoadFirstCueSheet()
{
    return GameManager::LoadCueSheet(0);
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::DebugGuiHelper, "Game", "DebugGuiHelper", [](TarnicClassBuilder&) {})
