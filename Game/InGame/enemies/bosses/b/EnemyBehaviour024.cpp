#include "Game/InGame/enemies/bosses/b/EnemyBehaviour024.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour024::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.050000995f;
    m_TurnSmoothTime = 1.5f;
    m_SortMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour024::Sort>(this);
}

void EnemyBehaviour024::Begin(float elapsed, float)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Speed = 440;
    m_Accumulator = 0;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour024::Update(float dt)
{
    while (m_Busy) {
        TurnTowardPlayer(false, true, dt);
        m_Accumulator += dt;
        if (m_Accumulator < m_Interval)
            return;
        const float advance = m_Accumulator - m_Interval;
        m_Accumulator = 0;
        Volley(advance);
        if (!(advance > BossBFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour024::Volley(float advance)
{
    if (CanFire()) {
        const Vector3 o = PatternFire::Turned(170, m_DownDirection) * 20;
        for (int32_t k = -1; k <= 1; ++k) {
            Vector3 at = m_GunPortScreenPositions[0] + o * static_cast<float>(k);
            ShotUtil::FireFan(m_Enemy, k == 0 ? 17 : 16, at, m_GunPortDirections[0], 15, m_SortMover, m_Speed, 0, 24,
                              advance);
        }
    }
    m_Speed += 40;
    if (++m_VolleyCount >= 17)
        m_Busy = false;
}

void EnemyBehaviour024::Sort(Ref<Bullet> bullet, float)
{
    BossBFire::SortOnce(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour024, "Game.InGame", "EnemyBehaviour024", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour024;
    TarnicAddConstructor<EnemyBehaviour024>(b);
    b.Field("volleyCount", &EnemyBehaviour024::m_VolleyCount);
    b.Field("speed", &EnemyBehaviour024::m_Speed);
    b.Field("accumulator", &EnemyBehaviour024::m_Accumulator);
    b.Field("interval", &EnemyBehaviour024::m_Interval);
    b.Field("sortMover", &EnemyBehaviour024::m_SortMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour024, Sort);
})
