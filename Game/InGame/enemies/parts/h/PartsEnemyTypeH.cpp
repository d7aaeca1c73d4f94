#include "Game/InGame/enemies/parts/h/PartsEnemyTypeH.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour028.h"
#include "Game/InGame/enemies/parts/h/EnemyBehaviour029.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PartsEnemyTypeH::Statics& PartsEnemyTypeH::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeH::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.BurstOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.BurstOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(15, 0, 0);
    s.CoreOffset = Vector3(0, 0, -40);
}

PartsEnemyTypeH::PartsEnemyTypeH()
    : DeathPhase(0), Timer(0), Mode(kModeA), TypeHitPoints(1), TypeScore(0), BurstCount(0)
{
}

void PartsEnemyTypeH::OnInit()
{
    SetupParts();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    InWorldView = true;
    GunsA = GetComponentsInChildren<EnemyBehaviour028>(true);
    GunsB = GetComponentsInChildren<EnemyBehaviour029>(true);
}

bool PartsEnemyTypeH::HasGuns() const
{
    return GunsA && GunsA->GetLength() >= 2 && GunsB && GunsB->GetLength() >= 2;
}

void PartsEnemyTypeH::OnActivate(int32_t)
{
    Reset();
    SetHitPoints(TypeHitPoints);
    Score = TypeScore;
    StateFlags |= kFlags;
    if (CorePart) {
        CorePart->Begin();
        CorePart->AddState(EnemyPart::kDeferDestroy);
        CorePart->EnableCollision(true, 1.0f);
    }
    Mode = kModeA;
    DeathPhase = 0;
    Timer = 0;
    if (HasGuns()) {
        GunsA[0]->Begin(0, kOpeningDelayA);
        GunsA[1]->Begin(0, kOpeningDelayB);
    }
    VorlaEngine::QualitySettings::set_shadowDistance(kShadowDistance);
}

bool PartsEnemyTypeH::OnUpdate(int32_t, float dt)
{
    if (Mode == kModeDying) {
        if (!DeathSequence(dt))
            Mode = kModeIdle;
        return UpdateParts(dt);
    }
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    if (stage && stage->loopCounter > kRetireCounter)
        return false;
    if (HasGuns()) {
        if (Mode == kModeA && !GunsA[1]->get_IsBusy()) {
            Timer += dt;
            if (Timer >= kPause) {
                GunsB[0]->Begin(0, 0);
                GunsB[1]->Begin(0, kSecondGunDelayB);
                Timer = 0;
                Mode = kModeB;
            }
        } else if (Mode == kModeB && !GunsB[1]->get_IsBusy()) {
            Timer += dt;
            if (Timer >= kPause) {
                GunsA[0]->Begin(0, 0);
                GunsA[1]->Begin(0, kSecondGunDelayA);
                Mode = kModeIdle;
            }
        }
    }
    return UpdateParts(dt);
}

void PartsEnemyTypeH::OnDestroyed(int32_t)
{
    Mode = kModeDying;
    const Vector3 c = Centre();
    PlayDestroyEffect(true, true, c.x, c.y, c.z, 0.4f);
}

Vector3 PartsEnemyTypeH::Centre()
{
    if (!CorePart)
        return m_Position;
    Ref<VorlaEngine::Transform> core = CorePart->get_transform();
    return core->get_position() + core->get_rotation() * GetStatics().CoreOffset;
}

void PartsEnemyTypeH::Burst(Vector3 field)
{
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const Vector3 drift = (stage ? stage->frameDisplacement : Vector3(0, 0, 0)) * -6.0f;
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 j = VorlaEngine::Random::get_insideUnitCircle() * 6.0f;
        const Vector3 offset = s.BurstOffsets[VorlaEngine::Random::Range(0, 5)];
        const int32_t kind = VorlaEngine::Random::Range(0, 3) == 0 ? kLargeFlash : kSmallFlash;
        const Vector3 at = field + offset + Vector3(j.x, 0, j.y);
        Ref<Actor> flash;
        if (!pool || !pool->m_ActiveList || kind >= pool->m_RowCount || !pool->Spawn(kind, flash, at.x, at.y, at.z))
            continue;
        if (Ref<ParticleEffect> effect = TarnicIsInst<ParticleEffect>(flash.Get()))
            effect->SetVelocity(drift);
        Ref<Actor> spark;
        if (k == 0 && kSpark < pool->m_RowCount && pool->Spawn(kSpark, spark, field.x, field.y, field.z))
            if (Ref<ParticleBurst> burst = TarnicIsInst<ParticleBurst>(spark.Get())) {
                burst->Emit(0, 1, 3, 1);
                burst->SetVelocity(drift);
            }
    }
    PlayRandomSound();
    ++BurstCount;
}

bool PartsEnemyTypeH::DeathSequence(float dt)
{
    const Vector3 centre = Centre();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const Vector3 field = control ? control->WorldToViewport(centre) : centre;
    for (;;) {
        if (DeathPhase == 0) {
            const VorlaEngine::Color death = DirectionTable::GetStatics().brown;
            SetPartsColor(0, death.r, death.g, death.b, death.a);
            Timer = 0;
            BurstCount = 0;
            DeathPhase = 1;
            if (!(dt > kMinimumStep))
                return true;
        } else if (DeathPhase == 1) {
            Timer -= dt;
            if (Timer > kMinimumStep)
                return true;
            Burst(field);
            if (BurstCount < kBursts) {
                Timer += kBurstInterval;
                return true;
            }
            const float left = -Timer;
            Timer = kFinalWait;
            DeathPhase = 2;
            if (!(left > kMinimumStep))
                return true;
            dt = left;
        } else {
            Timer -= dt;
            if (Timer > kMinimumStep)
                return true;
            if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
                time->SetSlowMotion(nullptr, 0.5f, 0.6f, 0.6f);
            PlayExplosion(true, true, centre.x, centre.y, centre.z, 0.6f);
            if (HasGuns())
                GunsA[0]->AimDefault();
            if (CorePart)
                CorePart->Destroy(true, 0);
            return false;
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeH, "Game.InGame", "PartsEnemyTypeH", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeH C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IPlacedEnemy);
    b.Statics<C::Statics>();
    TARNIC_STATIC_FIELD(b, C::Statics, BurstOffsets);
    TARNIC_STATIC_FIELD(b, C::Statics, CoreOffset);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("DeathPhase", &C::DeathPhase, kTarnicFieldPrivate);
    b.Field("Timer", &C::Timer, kTarnicFieldPrivate);
    b.Field("Mode", &C::Mode, kTarnicFieldPrivate);
    b.Field("TypeHitPoints", &C::TypeHitPoints);
    b.Field("TypeScore", &C::TypeScore);
    b.Field("GunsA", &C::GunsA, kTarnicFieldPrivate);
    b.Field("GunsB", &C::GunsB, kTarnicFieldPrivate);
    b.Field("BurstCount", &C::BurstCount, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, DeathSequence);
    TARNIC_METHOD(b, C, ApplyEntry);
    TARNIC_METHOD(b, C, StartMovement);
    TARNIC_METHOD(b, C, SetupGun);
})
