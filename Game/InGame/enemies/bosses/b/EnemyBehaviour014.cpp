#include "Game/InGame/enemies/bosses/b/EnemyBehaviour014.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour014::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.066668f;
    m_Pause = 2.33338f;
    Ref<Array<Ref<BulletDef>>> rows = BulletTable::GetDefinitions();
    m_MuzzleDistance = rows && rows->GetLength() > 16 && rows[16] ? rows[16]->muzzleOffset : 0.0f;
}

void EnemyBehaviour014::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Accumulator = m_Interval - delay;
    m_ShotCount = 0;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour014::Update(float dt)
{
    while (m_Busy) {
        m_Accumulator += dt;
        if (m_Accumulator < m_Interval)
            return;
        const float leftover = m_Accumulator - m_Interval;
        // The last shot of a series counts the leftover into the pause itself.
        const bool last = Volley(leftover);
        if (!(leftover > BossBFire::kMinimumStep))
            return;
        dt = last ? 0.0f : leftover;
    }
}

bool EnemyBehaviour014::Volley(float leftover)
{
    if (m_ShotCount == 0) {
        m_Speed = 350;
        m_Spread = 15;
        AimAtPlayer(false, true);
    } else {
        AimAtTarget(false, true);
    }
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        const VorlaEngine::Quaternion turn = PatternFire::Turn(m_Spread);
        Vector3 d = PatternFire::Turned(-4 * m_Spread, m_GunPortDirections[0]);
        const int32_t row = m_ShotCount % 2 == 0 ? 16 : 6;
        for (int32_t k = 0; k < 9; ++k, d = turn * d) {
            Bullet* bullet = PatternFire::TakeBullet(gun + d * m_MuzzleDistance);
            if (bullet != nullptr && bullet->Init(m_Enemy, row, d, false, false, m_Speed, 0, leftover))
                PatternFire::Burst(kMuzzleBurst, gun, d);
        }
    }
    if (++m_ShotCount >= kShots) {
        // The pause counts from the moment the last shot was due.
        m_ShotCount = 0;
        m_Accumulator = leftover - m_Pause;
        return true;
    }
    m_Speed += 8;
    m_Spread -= 0.75f;
    m_Accumulator = 0;
    return false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour014, "Game.InGame", "EnemyBehaviour014", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour014;
    TarnicAddConstructor<EnemyBehaviour014>(b);
    b.Field("accumulator", &EnemyBehaviour014::m_Accumulator);
    b.Field("interval", &EnemyBehaviour014::m_Interval);
    b.Field("shotCount", &EnemyBehaviour014::m_ShotCount);
    b.Field("pause", &EnemyBehaviour014::m_Pause);
    b.Field("speed", &EnemyBehaviour014::m_Speed);
    b.Field("spread", &EnemyBehaviour014::m_Spread);
    b.Field("muzzleDistance", &EnemyBehaviour014::m_MuzzleDistance);
})
