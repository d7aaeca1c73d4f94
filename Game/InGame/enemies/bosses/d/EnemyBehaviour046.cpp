#include "Game/InGame/enemies/bosses/d/EnemyBehaviour046.h"

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

void EnemyBehaviour046::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour046::UpdateSideShot>(this);
}

void EnemyBehaviour046::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Mirrored = false;
    m_Angle = 90;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        FireVolley(elapsed);
}

void EnemyBehaviour046::Update(float dt)
{
    if (m_Busy)
        FireVolley(dt);
}

void EnemyBehaviour046::FireVolley(float dt)
{
    m_Timer -= dt;
    if (m_Timer > PatternFire::kMinimumStep)
        return;
    const float o = -m_Timer;
    m_Timer = kInterval;
    AimAtAngle(false, true, m_Mirrored ? 180 - m_Angle : m_Angle);
    m_Mirrored = !m_Mirrored;
    if (m_Mirrored)
        m_Angle += 15;

    const Vector3 p = m_GunPortScreenPositions[0];
    Vector3 d = m_GunPortDirections[0];
    const Vector3 v = PatternFire::Turned(-75, d);
    for (int32_t side = 0; side < 2; ++side) {
        if (side == 1)
            d = Vector3(-d.x, -d.y, d.z);
        Shot* shot = PatternFire::TakeShot(p);
        if (shot == nullptr)
            continue;
        shot->SetHandlers(m_ShotMover, nullptr);
        shot->m_ScratchVector = v;
        (*shot->m_ScratchFloats)[0] = 0;
        shot->Init(m_Enemy, kSideRow, d, 240, 0, o);
        shot->SetValue(3000, false);
    }
    PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);

    if (m_VolleyCount % 2 == 0) {
        const Quaternion step = PatternFire::Turn(40);
        Vector3 r = PatternFire::Turned(-160, d);
        for (int32_t k = 0; k < 8; ++k) {
            if (Shot* shot = PatternFire::TakeShot(p)) {
                shot->Init(m_Enemy, kRingRow, r, 150, 0, o);
                shot->SetValue(2000, true);
            }
            r = step * r;
        }
        if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool)
            effects->SpawnAt(kRingEffect, p.x, p.y, p.z);
    }
    m_VolleyCount += 1;
}

void EnemyBehaviour046::UpdateSideShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    for (;;) {
        f[0] -= dt;
        if (f[0] > PatternFire::kMinimumStep)
            return;
        const float o = -f[0];
        f[0] = kSprayInterval;
        Vector3 at = s.m_FieldPosition;
        Vector3 a = s.m_ScratchVector;
        Vector3 b(-a.x, -a.y, 0);
        ShotUtil::FireOne(m_Enemy, kSprayRow, at, a, nullptr, 240, 0, o);
        ShotUtil::FireOne(m_Enemy, kSprayRow, at, b, nullptr, 240, 0, o);
        if (!(o > PatternFire::kMinimumStep))
            return;
        dt = o;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour046, "Game.InGame", "EnemyBehaviour046", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour046;
    TarnicAddConstructor<EnemyBehaviour046>(b);
    b.Field("timer", &EnemyBehaviour046::m_Timer);
    b.Field("shotMover", &EnemyBehaviour046::m_ShotMover, kTarnicFieldPrivate);
    b.Field("angle", &EnemyBehaviour046::m_Angle);
    b.Field("mirrored", &EnemyBehaviour046::m_Mirrored);
    b.Field("volleyCount", &EnemyBehaviour046::m_VolleyCount);
    TARNIC_METHOD(b, EnemyBehaviour046, UpdateSideShot);
})
