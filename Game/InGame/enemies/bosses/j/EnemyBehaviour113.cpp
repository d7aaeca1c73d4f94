#include "Game/InGame/enemies/bosses/j/EnemyBehaviour113.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour113::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    shotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour113::FallShot>(this);
}

void EnemyBehaviour113::Begin(float elapsed, float delay)
{
    m_Busy = true;
    stepCount = 0;
    timer = delay + 0.016667f;
    if (elapsed > 1e-5f)
        SpiralStep(elapsed);
}

void EnemyBehaviour113::Update(float dt)
{
    if (m_Busy)
        SpiralStep(dt);
}

void EnemyBehaviour113::SpiralStep(float dt)
{
    PatternFire::Countdown(timer, dt, m_Busy, [this](float advance) {
        RefreshGunPorts(false, true);
        if (CanFire()) {
            const Vector3 from = m_GunPortScreenPositions[0];
            const VorlaEngine::Quaternion step = PatternFire::Turn(kArmStep);
            Vector3 d;
            for (int32_t ring = 0; ring < 2; ++ring) {
                const float turn = (ring == 0 ? kSpiralTurn : -kSpiralTurn) * stepCount;
                d = (PatternFire::Turn(turn) * PatternFire::Turn(kArmStart)) * m_GunPortDirections[0];
                for (int32_t i = 0; i < 8; ++i) {
                    BossJPieces::Fire(m_Enemy, kRingRow, from, d, kRingSpeed, advance, false, true);
                    d = step * d;
                }
            }
            if (stepCount % 2 == 0) {
                for (const Vector3& along : {d, Vector3(-d.x, -d.y, d.z)})
                    if (Shot* shot =
                            BossJPieces::FireShot(m_Enemy, kFallRow, from, along, kFallSpeed, advance, shotMover)) {
                        shot->SetSortingLayer(kFallLayer);
                        shot->SetValue(2000, false);
                    }
                BossJPieces::PlayShotSound();
            }
        }
        if (++stepCount >= kSteps)
            m_Busy = false;
        return kInterval;
    });
}

void EnemyBehaviour113::FallShot(Ref<Shot> shot, float dt)
{
    Vector3 v = shot->m_Direction * shot->m_Speed;
    v.y += dt * kPull;
    shot->m_Speed = MathUtil::NormalizeXY(v);
    shot->m_Direction = v;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour113, "Game.InGame", "EnemyBehaviour113", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour113;
    TarnicAddConstructor<EnemyBehaviour113>(b);
    b.Field("stepCount", &EnemyBehaviour113::stepCount);
    b.Field("timer", &EnemyBehaviour113::timer);
    b.Field("shotMover", &EnemyBehaviour113::shotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour113, FallShot);
})
