#include "Game/InGame/enemies/parts/d/PartsEnemyTypeD.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void PartsEnemyTypeD::OnActivate(int32_t)
{
    BeginStage(kStageBits, 0);
}

bool PartsEnemyTypeD::OnUpdate(int32_t, float dt)
{
    return engaged ? UpdateParts(dt) : true;
}

void PartsEnemyTypeD::Engage()
{
    if (engaged)
        return;
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        control->voiceBlocked = true;
    engaged = true;
    EnableAllCollision();
}

void PartsEnemyTypeD::OnDefeated(int32_t)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.stageEnvironment)
        s.stageEnvironment->Apply();
    if (s.control)
        s.control->voiceBlocked = false;
    FrameworkServices::PlaySound(0, kDefeatCue);
    if (s.control && s.effectPool && s.effectPool->m_ActiveList && kBlastKind < s.effectPool->m_RowCount) {
        const Vector3 p = s.control->WorldToViewport(MainPartPosition());
        Ref<Actor> blast;
        s.effectPool->Spawn(kBlastKind, blast, p.x, p.y, p.z - 7);
    }
    PlayEffect();
    engaged = false;
    m_Age = 0;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeD, "Game.InGame", "PartsEnemyTypeD", [](TarnicClassBuilder& b) {
    using Game::InGame::PartsEnemyTypeD;
    TarnicAddConstructor<PartsEnemyTypeD>(b);
    TARNIC_METHOD(b, PartsEnemyTypeD, Engage);
})
