#include "Game/InGame/enemies/base/StageEnemy.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace Game::InGame {

StageEnemy::StageEnemy() : durability(kDefaultDurability), engaged(false) {}

void StageEnemy::OnDefeated(int32_t) {}

void StageEnemy::OnDeactivate()
{
    DisableParts();
    StopEffect();
}

void StageEnemy::BeginStage(int32_t enemyFlags, int32_t partBits)
{
    Reset();
    SetHitPoints(durability);
    SetFlag(enemyFlags);
    engaged = false;
    for (int32_t i = 0; i < PartCount; ++i) {
        if (!Parts[i])
            continue;
        Parts[i]->Begin();
        Parts[i]->AddState(partBits);
    }
    StopEffect();
}

void StageEnemy::EnableAllCollision()
{
    for (int32_t i = 0; i < PartCount; ++i)
        if (Parts[i])
            Parts[i]->EnableCollision(true, 1);
}

bool StageEnemy::IsLowQuality()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    return control && control->lowQuality;
}

void StageEnemy::CheckVoiceHold()
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.settings && s.control && HitPoints < s.settings->voiceHoldHitPoints)
        s.control->voiceBlocked = true;
}

void StageEnemy::PlayEffect()
{
    Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
    if (play && VorlaEngine::Object::op_Implicit(effect))
        play->Invoke(effect);
}

void StageEnemy::StopEffect()
{
    Ref<GameCallback> stop = HxLib::HxUtility::GetStatics().StopParticle;
    if (stop && VorlaEngine::Object::op_Implicit(effect))
        stop->Invoke(effect);
}

VorlaEngine::Vector3 StageEnemy::MainPartPosition()
{
    if (CorePart)
        return CorePart->m_WorldPosition;
    return PartCount > 0 && Parts[0] ? Parts[0]->m_WorldPosition : get_transform()->get_position();
}

} // namespace Game::InGame

TARNIC_DEFINE_INTERFACE(Game::InGame::IStageCue, "Game.InGame", "IStageCue",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, Game::InGame::IStageCue, Engage); })
TARNIC_DEFINE_CLASS(Game::InGame::StageEnemy, "Game.InGame", "StageEnemy", [](TarnicClassBuilder& b) {
    using Game::InGame::StageEnemy;
    TARNIC_IMPLEMENTS(b, StageEnemy, Game::InGame::IStageCue);
    b.Field("durability", &StageEnemy::durability);
    b.Field("effect", &StageEnemy::effect);
    b.Field("engaged", &StageEnemy::engaged, kTarnicFieldPrivate);
    TARNIC_METHOD(b, StageEnemy, get_Engaged);
})
