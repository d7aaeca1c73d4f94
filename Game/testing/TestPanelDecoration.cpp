#include "Game/testing/TestPanelDecoration.h"

#include "Game/testing/TestBlinkGroup.h"
#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_CLASS(GameTests::TestPanelDecoration, "GameTests", "TestPanelDecoration", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GameTests::TestPanelDecoration, Game::UI::IPanelDecoration);
})
TARNIC_DEFINE_CLASS(GameTests::TestBlinkGroup, "GameTests", "TestBlinkGroup", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, GameTests::TestBlinkGroup, Game::UI::IBlinkGroup);
})
