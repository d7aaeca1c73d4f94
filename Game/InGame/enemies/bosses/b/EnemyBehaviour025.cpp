#include "Game/InGame/enemies/bosses/b/EnemyBehaviour025.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour025::EnemyBehaviour025()
{
    m_LeftSide = true;
}

void EnemyBehaviour025::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_TurnSmoothTime = 1.0f;
    m_LeftSide = m_OwnTransform->get_position().x <= m_EnemyTransform->get_position().x;
    m_SortMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour025::Sort>(this);
}

void EnemyBehaviour025::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Speed = 440;
    m_Timer = delay + BossBFire::kFirstWait;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour025::Update(float dt)
{
    while (m_Busy) {
        TurnTowardPlayer(false, true, dt);
        m_Timer -= dt;
        if (m_Timer > BossBFire::kMinimumStep)
            return;
        const float advance = -m_Timer;
        m_Timer = 0.050000995f;
        Volley(advance);
        if (!(advance > BossBFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour025::Volley(float advance)
{
    if (CanFire()) {
        const Vector3 o = PatternFire::Turned(m_LeftSide ? -130.0f : 130.0f, m_DownDirection) * 20;
        for (int32_t k = -2; k <= 0; ++k) {
            Vector3 at = m_GunPortScreenPositions[0] + o * static_cast<float>(k);
            ShotUtil::FireFan(m_Enemy, k == -1 ? 25 : 17, at, m_GunPortDirections[0], 15, m_SortMover, m_Speed, 0, 24,
                              advance);
        }
    }
    m_Speed += 40;
    if (++m_VolleyCount >= 15)
        m_Busy = false;
}

void EnemyBehaviour025::Sort(Ref<Bullet> bullet, float)
{
    BossBFire::SortOnce(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour025, "Game.InGame", "EnemyBehaviour025", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour025;
    TarnicAddConstructor<EnemyBehaviour025>(b);
    b.Field("volleyCount", &EnemyBehaviour025::m_VolleyCount);
    b.Field("speed", &EnemyBehaviour025::m_Speed);
    b.Field("timer", &EnemyBehaviour025::m_Timer);
    b.Field("leftSide", &EnemyBehaviour025::m_LeftSide);
    b.Field("sortMover", &EnemyBehaviour025::m_SortMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour025, Sort);
})
