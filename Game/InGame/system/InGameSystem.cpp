#include "Game/InGame/system/InGameSystem.h"

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

InGameSystem::Statics& InGameSystem::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InGameSystem::Initialize()
{
    GetStatics().initialized = true;
}

void InGameSystem::Shutdown()
{
    GetStatics().initialized = false;
}

bool InGameSystem::IsInitialized()
{
    return GetStatics().initialized;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::InGameSystem, "Game.InGame", "InGameSystem", [](TarnicClassBuilder& b) {
    typedef Game::InGame::InGameSystem::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, control);
    TARNIC_STATIC_FIELD(b, S, collisionSystem);
    TARNIC_STATIC_FIELD(b, S, playerManager);
    TARNIC_STATIC_FIELD(b, S, bulletPool);
    TARNIC_STATIC_FIELD(b, S, displayPool);
    TARNIC_STATIC_FIELD(b, S, hud);
    TARNIC_STATIC_FIELD(b, S, stageEnvironment);
    TARNIC_STATIC_FIELD(b, S, dialogue);
    TARNIC_STATIC_FIELD(b, S, initialized);
})
