#include "Game/InGame/enemies/bosses/e/EnemyBehaviour091.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour091::Begin(float elapsed, float delay)
{
    m_Busy = true;
    const float t = delay + 0.016667f;
    m_VolleyTimer = t;
    m_CycleCount = 0;
    m_VolleyCount = 0;
    m_FanTimer = t;
    m_FanCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour091::Update(float dt)
{
    if (!m_Busy)
        return;
    FireVolleys(dt);
    FireFans(dt);
    if (m_CycleCount >= kCycles)
        m_Busy = false;
}

void EnemyBehaviour091::FireVolleys(float dt)
{
    PatternFire::Countdown(m_VolleyTimer, dt, m_Busy, [this](float advance) {
        if (m_VolleyCount == 0)
            AimAtPlayer(false, true);
        else
            AimAtTarget(false, true);
        const bool armsCycle = m_CycleCount % 2 == (m_Mirrored ? 1 : 0);
        if (armsCycle && CanFire()) {
            const float v = static_cast<float>(m_VolleyCount) * 2.0f;
            Vector3 b = PatternFire::Turned(m_Mirrored ? v : -v, m_GunPortDirections[0]);
            const float s = m_Mirrored ? -10.0f : 10.0f;
            for (int32_t arm = 0; arm < 3; ++arm) {
                Vector3 d = b;
                for (int32_t i = 0; i < 5; ++i) {
                    if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
                        bullet->Init(m_Enemy, kBulletRow, d, true, true, 200.0f, 0, advance);
                    d = PatternFire::Turned(s, d);
                }
                b = PatternFire::Turned(120.0f, b);
            }
        }
        if (++m_VolleyCount < 7)
            return kInterval;
        m_VolleyCount = 0;
        m_FanTimer = kCyclePause;
        m_FanCount = 0;
        ++m_CycleCount;
        return kCyclePause;
    });
}

void EnemyBehaviour091::FireFans(float dt)
{
    bool firing = m_FanCount <= 4;
    PatternFire::Countdown(m_FanTimer, dt, firing, [this, &firing](float advance) {
        const bool fanCycle = m_CycleCount % 2 == (m_Mirrored ? 0 : 1);
        if (fanCycle && CanFire()) {
            const int32_t n = m_FanCount + 3;
            Vector3 d = PatternFire::Turned(-static_cast<float>(n - 1) * 8.0f, m_GunPortDirections[0]);
            for (int32_t i = 0; i < n; ++i) {
                if (Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[0]))
                    if (shot->Init(m_Enemy, kShotRow, d, 300.0f, 0, advance))
                        shot->SetValue(3200, true);
                d = PatternFire::Turned(16.0f, d);
            }
            PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
        }
        ++m_FanCount;
        firing = m_FanCount <= 4;
        return kInterval;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour091, "Game.InGame", "EnemyBehaviour091", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour091;
    TarnicAddConstructor<EnemyBehaviour091>(b);
    b.Field("mirrored", &EnemyBehaviour091::m_Mirrored);
    b.Field("volleyTimer", &EnemyBehaviour091::m_VolleyTimer);
    b.Field("cycleCount", &EnemyBehaviour091::m_CycleCount);
    b.Field("volleyCount", &EnemyBehaviour091::m_VolleyCount);
    b.Field("fanTimer", &EnemyBehaviour091::m_FanTimer);
    b.Field("fanCount", &EnemyBehaviour091::m_FanCount);
})
