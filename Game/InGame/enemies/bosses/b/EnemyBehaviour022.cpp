#include "Game/InGame/enemies/bosses/b/EnemyBehaviour022.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour022::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_TurnSmoothTime = 0.8f;
}

void EnemyBehaviour022::Setup(float start, float end)
{
    m_Angle = start;
    m_Limit = end;
    // The first sweep takes 2 s.
    m_SweepSpeed = (end - start) * 0.5f;
}

void EnemyBehaviour022::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + BossBFire::kFirstWait;
    m_BounceCount = 0;
    AimAtPlayer(false, true);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour022::Update(float dt)
{
    while (m_Busy) {
        TurnTowardPlayer(false, true, dt);
        m_Timer -= dt;
        if (m_Timer > BossBFire::kMinimumStep) {
            Sweep(dt);
            return;
        }
        const float over = -m_Timer;
        Sweep(dt - over);
        m_Timer = 0.066668f;
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(m_Angle, m_GunPortDirections[0]);
            ShotUtil::FireOne(m_Enemy, 24, m_GunPortScreenPositions[0], d, nullptr, 500, 0, over);
        }
        if (!(over > BossBFire::kMinimumStep))
            return;
        dt = over;
    }
}

void EnemyBehaviour022::Sweep(float t)
{
    m_Angle += m_SweepSpeed * t;
    bool bounced = false;
    if (m_SweepSpeed > 0 && m_Angle > m_Limit) {
        m_Angle = 2 * m_Limit - m_Angle;
        m_Limit -= 120;
        m_SweepSpeed = -80;
        bounced = true;
    } else if (m_SweepSpeed < 0 && m_Angle < m_Limit) {
        m_Angle = 2 * m_Limit - m_Angle;
        m_Limit += 120;
        m_SweepSpeed = 80;
        bounced = true;
    }
    if (bounced && ++m_BounceCount >= 5)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour022, "Game.InGame", "EnemyBehaviour022", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour022;
    TarnicAddConstructor<EnemyBehaviour022>(b);
    b.Field("timer", &EnemyBehaviour022::m_Timer);
    b.Field("bounceCount", &EnemyBehaviour022::m_BounceCount);
    b.Field("angle", &EnemyBehaviour022::m_Angle);
    b.Field("sweepSpeed", &EnemyBehaviour022::m_SweepSpeed);
    b.Field("limit", &EnemyBehaviour022::m_Limit);
    TARNIC_METHOD(b, EnemyBehaviour022, Setup);
})
