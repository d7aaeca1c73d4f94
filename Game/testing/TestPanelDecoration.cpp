#include "Game/testing/TestPanelDecoration.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(GameTests::TestPanelDecoration, "GameTests", "TestPanelDecoration", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GameTests::TestPanelDecoration, Game::UI::IPanelDecoration);
})
