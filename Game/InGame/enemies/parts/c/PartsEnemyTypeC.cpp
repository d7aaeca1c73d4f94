#include "Game/InGame/enemies/parts/c/PartsEnemyTypeC.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/SpriteChanger.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour064.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour065.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour066.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour067.h"
#include "Game/InGame/enemies/parts/c/EnemyBehaviour069.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PartsEnemyTypeC::PartsEnemyTypeC()
    : variant(false), awake(false), currentPart(0), homePosition(0, 0, 0), homeRotation(Quaternion::get_identity()),
      awayPosition(0, 0, 0), awayRotation(Quaternion::get_identity())
{
}

void PartsEnemyTypeC::OnInit()
{
    StageEnemy::OnInit();
    homePosition = get_transform()->get_localPosition();
    homeRotation = get_transform()->get_localRotation();
    awayPosition = homePosition + (variant ? Vector3(-1000, -1000, -2000) : Vector3(1000, -1000, -2000));
    awayRotation = homeRotation * Quaternion::Euler(0, 0, variant ? 30.0f : -30.0f);
    behaviour069 = GetComponentInChildren<EnemyBehaviour069>(true);
    behaviour067 = GetComponentInChildren<EnemyBehaviour067>(true);
    behaviours066 = GetComponentsInChildren<EnemyBehaviour066>(true);
    behaviours064 = GetComponentsInChildren<EnemyBehaviour064>(true);
    behaviours065 = GetComponentsInChildren<EnemyBehaviour065>(true);
}

VorlaEngine::Transform* PartsEnemyTypeC::HingeOf(int32_t i)
{
    if (!hinges || i < 0 || i >= hinges->GetLength() || !VorlaEngine::Object::op_Implicit(hinges[i]))
        return nullptr;
    return hinges[i].Get();
}

void PartsEnemyTypeC::StopPatterns()
{
    if (behaviour069)
        behaviour069->Stop();
    if (behaviour067)
        behaviour067->Stop();
    for (int32_t i = 0; behaviours066 && i < behaviours066->GetLength(); ++i)
        behaviours066[i]->Stop();
    for (int32_t i = 0; behaviours064 && i < behaviours064->GetLength(); ++i)
        behaviours064[i]->Stop();
    for (int32_t i = 0; behaviours065 && i < behaviours065->GetLength(); ++i)
        behaviours065[i]->Stop();
}

void PartsEnemyTypeC::OnActivate(int32_t)
{
    SetPosition(homePosition.x, homePosition.y, homePosition.z);
    SetLocalRotation(homeRotation);
    BeginStage(kStageBits, 0);
    // Beginning the parts begins every pattern below them; Engage starts them part by part.
    StopPatterns();
    awake = false;
    currentPart = 0;
    if (VorlaEngine::Object::op_Implicit(formB))
        formB->SetActive(false);
    if (VorlaEngine::Object::op_Implicit(formA))
        formA->SetActive(true);
    if (!variant) {
        hingeAngles = Array<float>::New(PartCount);
        hingeTimers = Array<float>::New(PartCount);
        for (int32_t i = 0; i < PartCount; ++i) {
            if (VorlaEngine::Transform* hinge = HingeOf(i))
                hinge->set_localEulerAngles(Vector3(0, 0, 90));
            hingeAngles[i] = 90;
        }
    }
    const HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    for (int32_t i = 0; !IsLowQuality() && hooks.PlayParticle && effects && i < effects->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(effects[i]))
            hooks.PlayParticle->Invoke(effects[i]);
}

void PartsEnemyTypeC::Engage()
{
    ClearFlag(1);
    if (currentPart < 0 || currentPart >= PartCount || !Parts[currentPart])
        return; // every part is gone: nothing left to make hittable
    EnemyPart& part = *Parts[currentPart];
    part.EnableCollision(true, 1.0f);
    part.SetColor(4, DirectionTable::GetStatics().white);
    if (currentPart == 0) {
        if (behaviour069)
            behaviour069->Begin(0, 0.50000995f);
    } else if (currentPart == 1) {
        if (behaviour067)
            behaviour067->Begin(0, 0.75001496f);
        for (int32_t i = 0; behaviours066 && i < behaviours066->GetLength(); ++i)
            behaviours066[i]->Begin(0, 0.50000995f);
    } else if (currentPart == 2) {
        for (int32_t i = 0; behaviours064 && i < behaviours064->GetLength(); ++i)
            behaviours064[i]->Begin(0, 0.50000995f);
        for (int32_t i = 0; behaviours065 && i < behaviours065->GetLength(); ++i)
            behaviours065[i]->Begin(0, 1.7500349f);
    }
}

bool PartsEnemyTypeC::get_Engaged()
{
    return currentPart >= 0 && currentPart < PartCount && Parts[currentPart] &&
           Parts[currentPart]->IsCollisionEnabled();
}

void PartsEnemyTypeC::SwitchForm()
{
    if (!VorlaEngine::Object::op_Implicit(formA) || !formA->get_activeSelf())
        return;
    awake = true;
    formA->SetActive(false);
    if (VorlaEngine::Object::op_Implicit(formB))
        formB->SetActive(true);
    if (variant)
        return;
    if (behaviour069)
        behaviour069->StartSpin();
    if (behaviour067)
        behaviour067->StartSpin();
    if (behaviours064 && behaviours064->GetLength() > 0)
        behaviours064[0]->StartSpin();
}

void PartsEnemyTypeC::OnPartDestroyed(Ref<EnemyPart> part)
{
    InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (!variant && part) {
        const Vector3 world = part->m_WorldPosition;
        if (s.control && s.effectPool && s.effectPool->m_ActiveList) {
            const Vector3 field = s.control->WorldToViewport(world);
            Ref<Actor> flash;
            if (s.effectPool->m_RowCount > 0 && s.effectPool->Spawn(0, flash, field.x, field.y, field.z))
                if (Ref<SpriteChanger> changer = TarnicIsInst<SpriteChanger>(flash.Get()))
                    changer->SetSpriteAt(1, 2.0f);
            if (s.control->flashEffect && VorlaEngine::Object::op_Implicit(ViewCamera))
                s.control->StartScreenEffect(ViewCamera->WorldToViewportPoint(world));
            if (s.projectilePool)
                s.control->ClearBullets(0, 1);
            Ref<Actor> blast;
            if (6 < s.effectPool->m_RowCount && s.effectPool->Spawn(6, blast, world.x, world.y, world.z))
                if (Ref<ParticleEffect> particles = TarnicIsInst<ParticleEffect>(blast.Get())) {
                    particles->SetLayer(1.0f);
                    particles->SetLocalRotation(part->GetRotation());
                }
        }
        FrameworkServices::PlaySound(0, currentPart + 1 == PartCount ? kLastPartCue : kPartCue);
        if (hingeTimers && currentPart < hingeTimers->GetLength())
            hingeTimers[currentPart] = 0;
    }
    if (s.stageEnvironment)
        s.stageEnvironment->Apply();
    currentPart += 1;
    if (currentPart == PartCount) {
        if (variant)
            awake = true;
        else if (s.dialogue)
            s.dialogue->TriggerNextSection();
        SetFlag(1);
        return;
    }
    if (currentPart == PartCount - 1 && !variant && behaviours064) {
        for (int32_t i = 0; i < behaviours064->GetLength(); ++i)
            behaviours064[i]->AimDefault();
        if (behaviours064->GetLength() > 0)
            behaviours064[0]->StartSpin();
    }
}

bool PartsEnemyTypeC::OnUpdate(int32_t, float dt)
{
    if (!awake)
        return true;
    if (currentPart == PartCount) {
        const float t = m_Age / kWithdrawTime;
        if (t < 1) {
            const Vector3 p = Easing::EvaluateVector3(1, homePosition, awayPosition, t);
            SetPosition(p.x, p.y, p.z);
            SetLocalRotation(Quaternion::Slerp(homeRotation, awayRotation, Easing::OutQuad(0, 1, t)));
        } else {
            SetPosition(awayPosition.x, awayPosition.y, awayPosition.z);
            SetLocalRotation(awayRotation);
            awake = false;
            get_gameObject()->SetActive(false);
            SetFlag(kDestroyed);
        }
    }
    if (!variant)
        for (int32_t i = 0; i < PartCount && hingeTimers && i < hingeTimers->GetLength(); ++i) {
            EnemyPart* part = Parts[i].Get();
            if (part == nullptr || !part->HasFlag(EnemyPart::kStopped) || part->HasFlag(kHingeDone))
                continue;
            hingeTimers[i] += dt;
            if (hingeTimers[i] < 0.5f) {
                hingeAngles[i] = Easing::OutCubic(90, 80, hingeTimers[i] * 2);
            } else {
                hingeAngles[i] = 80;
                part->AddState(kHingeDone);
            }
            if (VorlaEngine::Transform* hinge = HingeOf(i))
                hinge->set_localRotation(Quaternion::AngleAxis(hingeAngles[i], Vector3(0, 0, 1)));
        }
    return UpdateParts(dt);
}

void PartsEnemyTypeC::OnDefeated(int32_t)
{
    m_Age = 0;
    const HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    for (int32_t i = 0; hooks.StopParticle && effects && i < effects->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(effects[i]))
            hooks.StopParticle->Invoke(effects[i]);
    // The wing variant's blast at its third part and the enemy it hands over to come with the
    // enemy kinds they need.
    const VorlaEngine::Color grey = DirectionTable::GetStatics().grey;
    SetPartsColor(1, grey.r, grey.g, grey.b, grey.a);
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
        control->voiceBlocked = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeC, "Game.InGame", "PartsEnemyTypeC", [](TarnicClassBuilder& b) {
    using Game::InGame::PartsEnemyTypeC;
    TarnicAddConstructor<PartsEnemyTypeC>(b);
    b.Field("effects", &PartsEnemyTypeC::effects);
    b.Field("variant", &PartsEnemyTypeC::variant);
    b.Field("formA", &PartsEnemyTypeC::formA);
    b.Field("formB", &PartsEnemyTypeC::formB);
    b.Field("hinges", &PartsEnemyTypeC::hinges);
    b.Field("awake", &PartsEnemyTypeC::awake, kTarnicFieldPrivate);
    b.Field("currentPart", &PartsEnemyTypeC::currentPart, kTarnicFieldPrivate);
    b.Field("homePosition", &PartsEnemyTypeC::homePosition, kTarnicFieldPrivate);
    b.Field("homeRotation", &PartsEnemyTypeC::homeRotation, kTarnicFieldPrivate);
    b.Field("awayPosition", &PartsEnemyTypeC::awayPosition, kTarnicFieldPrivate);
    b.Field("awayRotation", &PartsEnemyTypeC::awayRotation, kTarnicFieldPrivate);
    b.Field("hingeAngles", &PartsEnemyTypeC::hingeAngles, kTarnicFieldPrivate);
    b.Field("hingeTimers", &PartsEnemyTypeC::hingeTimers, kTarnicFieldPrivate);
    b.Field("behaviour069", &PartsEnemyTypeC::behaviour069, kTarnicFieldPrivate);
    b.Field("behaviour067", &PartsEnemyTypeC::behaviour067, kTarnicFieldPrivate);
    b.Field("behaviours066", &PartsEnemyTypeC::behaviours066, kTarnicFieldPrivate);
    b.Field("behaviours064", &PartsEnemyTypeC::behaviours064, kTarnicFieldPrivate);
    b.Field("behaviours065", &PartsEnemyTypeC::behaviours065, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemyTypeC, Engage);
    TARNIC_METHOD(b, PartsEnemyTypeC, SwitchForm);
    TARNIC_METHOD(b, PartsEnemyTypeC, get_Awake);
})
