#include "Game/InGame/enemies/parts/h/EnemyBehaviour028.h"

#include "Game/InGame/enemies/base/PartsEnemy.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour028::EnemyBehaviour028()
{
    m_SeriesPause = 0.50000995f;
    m_ShotInterval = 0.16667f;
}

void EnemyBehaviour028::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_TurnSmoothTime = 1.0f;
    m_Tracking = m_GunPortCount > 0 && m_GunPortOffsets && m_GunPortOffsets[0].x < 0;
}

void EnemyBehaviour028::AimDefault()
{
    EnemyBehaviour::AimDefault();
    RefreshGunPorts(true, true);
}

void EnemyBehaviour028::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_SeriesCount = 0;
    m_Angle = 0;
    m_ShotsPerSeries = 5;
    m_ShotCount = 0;
    m_Timer = delay + 0.016667f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour028::Update(float dt)
{
    for (;;) {
        PartsEnemy* enemy = TarnicIsInst<PartsEnemy>(m_Enemy.Get());
        if (enemy != nullptr && enemy->HasFlag(PartsEnemy::kDestroyed))
            return;
        if (m_Tracking)
            TurnTowardPlayer(true, true, dt);
        if (!m_Busy)
            return;
        m_Timer -= dt;
        if (m_Timer > PatternFire::kMinimumStep)
            return;
        const float advance = -m_Timer;
        FireShot(advance);
        if (++m_ShotCount >= m_ShotsPerSeries) {
            m_ShotCount = 0;
            if (++m_SeriesCount >= kSeries) {
                m_Busy = false;
            } else {
                m_Timer = m_SeriesPause;
                if (m_SeriesCount == 3)
                    m_ShotsPerSeries = 8;
            }
        } else {
            m_Timer = m_ShotInterval;
        }
        if (!(advance > PatternFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour028::FireShot(float advance)
{
    if (!m_Tracking)
        RefreshGunPorts(false, true);
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        const Vector3 d = PatternFire::Turned(m_Angle, m_GunPortDirections[0]);
        if (Shot* first = PatternFire::TakeShot(gun))
            first->Init(m_Enemy, kRow, d, 280, 0, advance);
        if (Shot* second = PatternFire::TakeShot(gun)) {
            if (second->Init(m_Enemy, kRow, -d, 280, 0, advance))
                second->SetValue(kSecondOrbHitPoints, true);
        }
        PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
    }
    m_Angle += 25;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour028, "Game.InGame", "EnemyBehaviour028", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour028;
    TarnicAddConstructor<EnemyBehaviour028>(b);
    b.Field("seriesPause", &EnemyBehaviour028::m_SeriesPause);
    b.Field("shotInterval", &EnemyBehaviour028::m_ShotInterval);
    b.Field("seriesCount", &EnemyBehaviour028::m_SeriesCount);
    b.Field("angle", &EnemyBehaviour028::m_Angle);
    b.Field("shotsPerSeries", &EnemyBehaviour028::m_ShotsPerSeries);
    b.Field("shotCount", &EnemyBehaviour028::m_ShotCount);
    b.Field("timer", &EnemyBehaviour028::m_Timer);
    b.Field("tracking", &EnemyBehaviour028::m_Tracking);
})
