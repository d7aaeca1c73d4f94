#include "Game/InGame/stage/StageEnvironment.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

using Game::InGame::StageEnvironment;

TARNIC_DEFINE_CLASS(Game::InGame::StageEnvironment, "Game.InGame", "StageEnvironment", [](TarnicClassBuilder& b) {
    b.Field("groundHeight", &StageEnvironment::m_GroundHeight);
    b.Field("progress", &StageEnvironment::m_Progress);
    b.Field("frameDisplacement", &StageEnvironment::frameDisplacement);
    TarnicAddConstructor<StageEnvironment>(b);
})
