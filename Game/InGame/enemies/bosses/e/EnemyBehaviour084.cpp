#include "Game/InGame/enemies/bosses/e/EnemyBehaviour084.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour084::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Particles = GetComponent<VorlaEngine::ParticleSystem>();
    m_TurnSmoothTime = 0.1f;
}

bool EnemyBehaviour084::GlowActive()
{
    return m_Glow && m_Glow->IsActive();
}

void EnemyBehaviour084::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    AimAt(false, true, m_FrontDirection);
    m_Glow = nullptr;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Actor> item;
    if (CanFire() && effects && kGlowKind < effects->m_RowCount) {
        const Vector3 at = m_GunPortScreenPositions[0];
        if (effects->Spawn(kGlowKind, item, at.x, at.y, at.z))
            m_Glow = Ref<RingPulseEffect>(TarnicIsInst<RingPulseEffect>(item.Get()));
    }
    // Grows from 40 to 100 over 0.4 s.
    if (m_Glow)
        m_Glow->Setup(0.4f, 100, 0.85f, GlowColor());
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (m_Particles && !(control && control->lowQuality))
        m_Particles->Play();
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour084::Update(float dt)
{
    if (!m_Busy)
        return;
    AimAtPlayer(false, true);
    const bool glowUp = GlowActive();
    if (glowUp && CanFire())
        m_Glow->SetPosition(m_GunPortScreenPositions[0].x, m_GunPortScreenPositions[0].y,
                            m_GunPortScreenPositions[0].z);
    // The volley timer runs once the glow stands; a missing glow counts as grown.
    if (glowUp && m_Glow->IsGrowing())
        return;
    if (m_VolleyCount < 4) {
        PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float) {
            FireVolley();
            if (++m_VolleyCount >= 4) {
                if (GlowActive())
                    m_Glow->Collapse();
                if (m_Particles)
                    m_Particles->Stop();
                // No more volleys: the timer stays far off.
                return 1e9f;
            }
            return kInterval;
        });
    }
    if (m_VolleyCount >= 4 && !GlowActive())
        m_Busy = false;
}

void EnemyBehaviour084::FireVolley()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    if (!control || !pool || !CanFire())
        return;
    const Vector3 f = control->WorldToViewport(GetPosition());
    Ref<Actor> charge;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (effects && kChargeKind < effects->m_RowCount && effects->Spawn(kChargeKind, charge, 10 * f.x, 10 * f.z, 0))
        charge->SetLocalScale(200, 200, 1);
    else
        charge = nullptr;
    Vector3 d = PatternFire::Turned(-42.5f, m_GunPortDirections[0]);
    const VorlaEngine::Quaternion turn = PatternFire::Turn(42.5f);
    for (int32_t i = 0; i < 3; ++i, d = turn * d) {
        Ref<Actor> item;
        if (!pool->Spawn(kBombKind, item, f.x, f.y, f.z))
            return; // an empty pool ends the volley
        EffectActor* bomb = TarnicIsInst<EffectActor>(item.Get());
        if (bomb == nullptr)
            tarnic_codegen_raise_null_reference_exception();
        VorlaEngine::Vector2 flat(d.x, d.y);
        bomb->SetupHostile(m_Enemy, flat, charge);
    }
}

Vector3 EnemyBehaviour084::GetPosition()
{
    return m_OwnTransform->get_position();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour084, "Game.InGame", "EnemyBehaviour084", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour084;
    TarnicAddConstructor<EnemyBehaviour084>(b);
    b.Field("timer", &EnemyBehaviour084::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour084::m_VolleyCount);
    b.Field("glow", &EnemyBehaviour084::m_Glow, kTarnicFieldPrivate);
    b.Field("particles", &EnemyBehaviour084::m_Particles, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour084, GetPosition);
})
