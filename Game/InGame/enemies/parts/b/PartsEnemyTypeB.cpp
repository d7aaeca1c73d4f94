#include "Game/InGame/enemies/parts/b/PartsEnemyTypeB.h"

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PartsEnemyTypeB::Statics& PartsEnemyTypeB::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeB::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.blastOffsets = Array<Vector3>::New(5);
    const float turns[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.blastOffsets[i] = Quaternion::Euler(0, turns[i], 0) * Vector3(80, 0, 0);
}

PartsEnemyTypeB::PartsEnemyTypeB()
    : angle(0), restAngle(0), angularSpeed(0), blastTimer(0), delayTimer(0), delayPending(true)
{
}

void PartsEnemyTypeB::OnInit()
{
    StageEnemy::OnInit();
    if (!VorlaEngine::Object::op_Implicit(spinner))
        return;
    // The pitch as stored (0-360) read signed, then a negative one two turns on.
    float x = spinner->get_localEulerAngles().x;
    if (x > 180)
        x -= 360;
    restAngle = x < 0 ? x + 720 : x;
}

void PartsEnemyTypeB::OnActivate(int32_t)
{
    BeginStage(0, kStageBits);
    delayTimer = 0;
    delayPending = true;
}

void PartsEnemyTypeB::Engage()
{
    if (engaged)
        return;
    engaged = true;
    EnableAllCollision();
}

void PartsEnemyTypeB::OnDefeated(int32_t)
{
    // The scroll resumes: a wait for this enemy ends.
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        stage->Apply();
    engaged = false;
    if (!IsLowQuality())
        PlayEffect();
    angularSpeed = kSpinSpeed;
    angle = 0;
    blastTimer = 0.016667f;
}

bool PartsEnemyTypeB::OnUpdate(int32_t, float dt)
{
    const bool hasSpinner = VorlaEngine::Object::op_Implicit(spinner);
    if (!HasFlag(kDestroyed)) {
        if (hasSpinner)
            spinner->Rotate(Vector3(dt * kSpinSpeed, 0, 0));
        return UpdateParts(dt);
    }
    if (delayPending) {
        delayTimer += dt;
        if (delayTimer < kDefeatDelay)
            return UpdateParts(dt);
        delayPending = false;
        dt = (delayTimer - kDefeatDelay) + dt;
        delayTimer = 0;
    }
    if (restAngle - angle <= 0.05f) {
        if (hasSpinner)
            spinner->set_localRotation(Quaternion::AngleAxis(restAngle, Vector3(1, 0, 0)));
        return false;
    }
    MathUtil::SmoothDamp(angle, angularSpeed, restAngle, 1, dt, kSpinSpeed);
    if (hasSpinner)
        spinner->set_localRotation(Quaternion::AngleAxis(angle, Vector3(1, 0, 0)));
    blastTimer -= dt;
    if (blastTimer < 1e-5f) {
        Blast();
        blastTimer += kBlastInterval;
    }
    return UpdateParts(dt);
}

void PartsEnemyTypeB::Blast()
{
    const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 110.0f;
    const Vector3 offset = GetStatics().blastOffsets[VorlaEngine::Random::Range(0, 5)];
    const Vector3 p = (Vector3(c.x, 0, c.y * 1.2f) + offset) * 1.4f + MainPartPosition();
    if (Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool) {
        Ref<Actor> spark;
        if (pool->m_ActiveList && kSparkKind < pool->m_RowCount && pool->Spawn(kSparkKind, spark, p.x, p.y, p.z))
            if (Ref<ParticleBurst> burst = TarnicIsInst<ParticleBurst>(spark.Get()))
                burst->Emit(0, 1, 3.0f, 1.0f);
        const int32_t kind = VorlaEngine::Random::Range(0, 3) == 0 ? kLargeBlastKind : kSmallBlastKind;
        Ref<Actor> blast;
        if (pool->m_ActiveList && kind < pool->m_RowCount)
            pool->Spawn(kind, blast, p.x, p.y, p.z);
    }
    PlayRandomSound();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeB, "Game.InGame", "PartsEnemyTypeB", [](TarnicClassBuilder& b) {
    using Game::InGame::PartsEnemyTypeB;
    TarnicAddConstructor<PartsEnemyTypeB>(b);
    b.Statics<PartsEnemyTypeB::Statics>();
    TARNIC_STATIC_FIELD(b, PartsEnemyTypeB::Statics, blastOffsets);
    b.StaticConstructor(&PartsEnemyTypeB::StaticConstructor);
    b.Field("spinner", &PartsEnemyTypeB::spinner);
    b.Field("angle", &PartsEnemyTypeB::angle, kTarnicFieldPrivate);
    b.Field("restAngle", &PartsEnemyTypeB::restAngle, kTarnicFieldPrivate);
    b.Field("angularSpeed", &PartsEnemyTypeB::angularSpeed, kTarnicFieldPrivate);
    b.Field("blastTimer", &PartsEnemyTypeB::blastTimer, kTarnicFieldPrivate);
    b.Field("delayTimer", &PartsEnemyTypeB::delayTimer, kTarnicFieldPrivate);
    b.Field("delayPending", &PartsEnemyTypeB::delayPending, kTarnicFieldPrivate);
    TARNIC_METHOD(b, PartsEnemyTypeB, Engage);
})
