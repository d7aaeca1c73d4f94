#include "Game/InGame/enemies/parts/i/PartsEnemyTypeI.h"

#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

PartsEnemyTypeI::PartsEnemyTypeI() : Phase(0) {}

void PartsEnemyTypeI::OnInit()
{
    SetupParts();
}

void PartsEnemyTypeI::OnActivate(int32_t)
{
    Reset();
    SetPosition(4283, -533, 5000);
    StateFlags |= kFlags;
    const Vector3 scale = GetLocalScale();
    SetLocalScale(scale.x * 0.5f, scale.y * 0.5f, scale.z * 0.5f);
    if (VorlaEngine::Object::op_Implicit(Visual))
        Visual->SetActive(true);
    if (VorlaEngine::Object::op_Implicit(FlyerA))
        FlyerA->set_localPosition(Vector3(0, 0, 0));
    if (VorlaEngine::Object::op_Implicit(FlyerB))
        FlyerB->set_localPosition(Vector3(kFlyerBOffset, 0, 0));
    Effects = VorlaEngine::Object::op_Implicit(EffectRoot)
                  ? EffectRoot->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true)
                  : Array<Ref<VorlaEngine::ParticleSystem>>::New(0);
    Phase = 0;
    VorlaEngine::QualitySettings::set_shadowDistance(kShadowDistance);
}

bool PartsEnemyTypeI::EffectsAlive()
{
    const Ref<GameCallback> alive = HxLib::HxUtility::GetStatics().IsParticleAlive;
    bool any = false;
    for (int32_t i = 0; alive && Effects && i < Effects->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(Effects[i]))
            any = alive->Invoke(Effects[i]) || any;
    return any;
}

bool PartsEnemyTypeI::OnUpdate(int32_t, float dt)
{
    if (Phase == 0) {
        const bool flying = VorlaEngine::Object::op_Implicit(FlyerA);
        if (flying)
            FlyerA->set_localPosition(FlyerA->get_localPosition() + Vector3(0, 0, kSpeedA * dt));
        if (VorlaEngine::Object::op_Implicit(FlyerB))
            FlyerB->set_localPosition(FlyerB->get_localPosition() + Vector3(0, 0, kSpeedB * dt));
        if (!flying || FlyerA->get_localPosition().z >= kTriggerDepth) {
            FrameworkServices::PlaySound(0, kCue);
            const Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
            for (int32_t i = 0; play && Effects && i < Effects->GetLength(); ++i)
                if (VorlaEngine::Object::op_Implicit(Effects[i]))
                    play->Invoke(Effects[i]);
            // The stage's first scenery area, where the scenery has one.
            Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
            if (stage && stage->scenery && stage->scenery->areas && stage->scenery->areas->GetLength() > 0)
                stage->SetAreaEffects(0, true);
            if (VorlaEngine::Object::op_Implicit(Visual))
                Visual->SetActive(false);
            Phase = 1;
        }
        UpdateParts(dt);
        return true;
    }
    if (Phase == 1) {
        const bool alive = EffectsAlive();
        UpdateParts(dt);
        return alive;
    }
    UpdateParts(dt);
    return false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeI, "Game.InGame", "PartsEnemyTypeI", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeI C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IPlacedEnemy);
    b.Field("Visual", &C::Visual);
    b.Field("FlyerA", &C::FlyerA);
    b.Field("FlyerB", &C::FlyerB);
    b.Field("EffectRoot", &C::EffectRoot);
    b.Field("Phase", &C::Phase, kTarnicFieldPrivate);
    b.Field("Effects", &C::Effects, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, ApplyEntry);
    TARNIC_METHOD(b, C, StartMovement);
    TARNIC_METHOD(b, C, SetupGun);
})
