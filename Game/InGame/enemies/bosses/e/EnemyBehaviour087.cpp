#include "Game/InGame/enemies/bosses/e/EnemyBehaviour087.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour087::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_BurstCount = 0;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour087::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount < kVolleys)
            return kInterval;
        m_VolleyCount = 0;
        if (++m_BurstCount >= kBursts)
            m_Busy = false;
        return kBurstPause;
    });
}

void EnemyBehaviour087::FireVolley(float advance)
{
    const int32_t n = m_VolleyCount;
    // The first fan of a burst aims; the others keep that aim.
    if (n == 0)
        AimAtPlayer(false, true);
    if (!CanFire())
        return;
    const Vector3 at = m_GunPortScreenPositions[0];
    Vector3 d = PatternFire::Turned(-static_cast<float>(n + 6) * 6.0f, m_GunPortDirections[0]);
    for (int32_t i = 0; i < n + 7; ++i) {
        Shot* shot = PatternFire::TakeShot(at);
        if (shot == nullptr)
            return; // an exhausted pool ends the fan, without its sound
        shot->Init(m_Enemy, kRow, d, kSpeed, 0, advance);
        d = PatternFire::Turned(kFanTurn, d);
    }
    PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour087, "Game.InGame", "EnemyBehaviour087", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour087;
    TarnicAddConstructor<EnemyBehaviour087>(b);
    b.Field("timer", &EnemyBehaviour087::m_Timer);
    b.Field("burstCount", &EnemyBehaviour087::m_BurstCount);
    b.Field("volleyCount", &EnemyBehaviour087::m_VolleyCount);
})
