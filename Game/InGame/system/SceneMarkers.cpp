#include "Game/InGame/system/SceneMarkers.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(Game::InGame::SceneMarkerA, "Game.InGame", "SceneMarkerA", TarnicNoMembers)
TARNIC_DEFINE_CLASS(Game::InGame::SceneMarkerB, "Game.InGame", "SceneMarkerB", TarnicNoMembers)
TARNIC_DEFINE_CLASS(Game::InGame::SceneMarkerC, "Game.InGame", "SceneMarkerC", [](TarnicClassBuilder& b) {
    b.Field("value", &Game::InGame::SceneMarkerC::m_Value);
    TarnicAddConstructor<Game::InGame::SceneMarkerC>(b);
})
