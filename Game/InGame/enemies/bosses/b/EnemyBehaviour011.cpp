#include "Game/InGame/enemies/bosses/b/EnemyBehaviour011.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour011::EnemyBehaviour011()
{
    m_Interval = 0.033334f;
}

void EnemyBehaviour011::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_SortMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour011::Sort>(this);
}

void EnemyBehaviour011::Setup(int32_t volleys, int32_t fan)
{
    m_VolleyLimit = volleys;
    m_FanCount = fan;
}

void EnemyBehaviour011::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Timer = delay + BossBFire::kFirstWait;
    m_Speed = 450;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour011::Update(float dt)
{
    // The threshold of one frame lets a volley fire up to a frame early, with no advance.
    BossBFire::Countdown(m_Timer, dt, m_Interval, BossBFire::kFirstWait, m_Busy, [this](float advance) {
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 9, m_GunPortScreenPositions[0], m_GunPortDirections[0], m_FanCount, m_SortMover,
                              m_Speed, 0, 18, advance);
        m_Speed += 35;
        if (++m_VolleyCount >= m_VolleyLimit)
            m_Busy = false;
    });
}

void EnemyBehaviour011::Sort(Ref<Bullet> bullet, float)
{
    BossBFire::SortOnce(*bullet);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour011, "Game.InGame", "EnemyBehaviour011", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour011;
    TarnicAddConstructor<EnemyBehaviour011>(b);
    b.Field("fanCount", &EnemyBehaviour011::m_FanCount);
    b.Field("volleyCount", &EnemyBehaviour011::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour011::m_VolleyLimit);
    b.Field("speed", &EnemyBehaviour011::m_Speed);
    b.Field("timer", &EnemyBehaviour011::m_Timer);
    b.Field("interval", &EnemyBehaviour011::m_Interval);
    b.Field("sortMover", &EnemyBehaviour011::m_SortMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour011, Setup);
    TARNIC_METHOD(b, EnemyBehaviour011, Sort);
})
