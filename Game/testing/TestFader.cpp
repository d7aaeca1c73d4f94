#include "Game/testing/TestFader.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(GameTests::TestFader, "GameTests", "TestFader",
                    [](TarnicClassBuilder& b) { TARNIC_IMPLEMENTS(b, GameTests::TestFader, Game::IGameState); })
